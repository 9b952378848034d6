// Command fenvaro-server is Fenvaro's backend: PocketBase with the synced
// collections, the app-config route, an env-driven Google sign-in and three
// switches for running it locally.
package main

import (
	"fmt"
	"log"
	"os"

	"github.com/pocketbase/pocketbase"
	"github.com/pocketbase/pocketbase/cmd"
	"github.com/pocketbase/pocketbase/core"
	"github.com/spf13/cobra"

	_ "fenvaro/server/migrations"
)

func main() {
	// Not pocketbase.New(): it guesses dev mode from the binary living in a
	// temporary folder, which is where `go run` and test builds put it, and
	// dev mode prints every SQL statement.
	app := pocketbase.NewWithConfig(pocketbase.Config{})

	app.RootCmd.AddCommand(newServeCommand(app))
	app.RootCmd.AddCommand(cmd.NewSuperuserCommand(app))
	app.RootCmd.AddCommand(newDemoAccountCommand(app))
	app.RootCmd.AddCommand(newSuperuserPasswordCommand(app))

	// PocketBase v0.39 swallows command errors and exits 0; scripts and
	// tests need to see a refused flag or a failed upsert as a failure.
	var failed bool
	trackFailures(app.RootCmd, &failed)

	if err := refuseRenewWithoutData(app.RootCmd, os.Args[1:], app.DataDir()); err != nil {
		fmt.Fprintln(os.Stderr, "Error:", err)
		os.Exit(1)
	}
	err := app.Execute()
	// Execute also returns on an interrupt, without waiting for the command.
	if restoreEchoAfterInterrupt() {
		fmt.Fprintln(os.Stderr, "Interrupted; nothing was changed.")
		os.Exit(130)
	}
	if err != nil {
		log.Fatal(err)
	}
	if failed {
		os.Exit(1)
	}
}

// newServeCommand is PocketBase's serve with Fenvaro's switches, and binds
// what every start does: mail links, Google sign-in, the app-config route.
func newServeCommand(app core.App) *cobra.Command {
	var devMailLog, demoAccount, noInstaller bool
	serve := cmd.NewServeCommand(app, true)
	serve.PersistentFlags().BoolVar(&devMailLog, "dev-mail-log", false,
		"write outgoing mails (with their links and tokens) to the server log instead of sending them;\nonly allowed when the server listens on a loopback address")
	serve.PersistentFlags().BoolVar(&demoAccount, "demo-account", false,
		"on the first start create the verified user "+demoEmail+" with a random password and print it once")
	serve.PersistentFlags().BoolVar(&noInstaller, "no-installer", false,
		"while no superuser exists, do not open or print PocketBase's one-time link for creating the first one; the superuser command creates one")
	var servesTLS bool
	serve.PreRunE = func(c *cobra.Command, args []string) error {
		httpsAddr, _ := c.Flags().GetString("https")
		servesTLS = httpsAddr != "" || len(args) > 0
		if !devMailLog {
			return nil
		}
		return checkLoopbackOnly(c, args)
	}

	app.OnServe().BindFunc(func(se *core.ServeEvent) error {
		if noInstaller {
			se.InstallerFunc = nil
		} else if se.InstallerFunc != nil {
			se.InstallerFunc = installerLink(serve.OutOrStdout())
		}
		useServedAddressInLinks(se.App, se.Server.Addr, servesTLS)
		if err := applyGoogleProvider(se.App); err != nil {
			return fmt.Errorf("google sign-in settings: %w", err)
		}
		if devMailLog {
			enableDevMailLog(se.App)
		}
		if demoAccount {
			if err := ensureDemoAccount(se.App, os.Stdout); err != nil {
				return fmt.Errorf("demo account: %w", err)
			}
		}
		registerAppConfigRoute(se)
		return se.Next()
	})
	return serve
}

// trackFailures wraps every command's RunE and PreRunE so that an error
// returned by any of them is remembered for the exit code.
func trackFailures(c *cobra.Command, failed *bool) {
	wrap := func(f func(*cobra.Command, []string) error) func(*cobra.Command, []string) error {
		if f == nil {
			return nil
		}
		return func(c *cobra.Command, args []string) error {
			err := f(c, args)
			if err != nil {
				*failed = true
			}
			return err
		}
	}
	c.RunE = wrap(c.RunE)
	c.PreRunE = wrap(c.PreRunE)
	for _, sub := range c.Commands() {
		trackFailures(sub, failed)
	}
}
