package main

import (
	"crypto/rand"
	"database/sql"
	"errors"
	"fmt"
	"io"
	"os"
	"path/filepath"
	"regexp"
	"strings"

	"github.com/pocketbase/pocketbase/core"
	"github.com/spf13/cobra"
)

// The address must pass the sign-in form's check (2 to 4 characters after the
// last dot); ".test" is reserved, so it can never reach a real mailbox.
const demoEmail = "demo@fenvaro.test"

const demoCommandName = "demo-account"

// ensureDemoAccount creates the verified demo user once. Its password is
// random and shown only at that start; it is never stored anywhere but as
// PocketBase's own hash.
func ensureDemoAccount(app core.App, out io.Writer) error {
	existing, err := app.FindAuthRecordByEmail("users", demoEmail)
	if err == nil && existing != nil {
		fmt.Fprintf(out, "Demo account %s exists (its password was printed at its first start).\n"+
			"For a new password, run: %s\n", demoEmail, renewCommandLine(app.DataDir()))
		return nil
	}
	if !errors.Is(err, sql.ErrNoRows) {
		return err
	}

	users, err := app.FindCollectionByNameOrId("users")
	if err != nil {
		return err
	}
	rec := core.NewRecord(users)
	rec.SetEmail(demoEmail)
	rec.SetVerified(true)
	rec.Set("name", "Demo")
	return saveDemoPassword(app, rec, out, "Demo account created")
}

// renewDemoPassword gives the demo user a new random password, for whoever
// missed the one printed at its start. A folder without the demo user is
// most likely not the one the server serves, so nothing is made there.
func renewDemoPassword(app core.App, out io.Writer) error {
	existing, err := app.FindAuthRecordByEmail("users", demoEmail)
	if errors.Is(err, sql.ErrNoRows) {
		return fmt.Errorf("the data folder %s has no demo account %s; nothing was changed. "+
			"Name the folder the server serves with --dir (scripts/run.sh serves server/pb_data)", absPath(app.DataDir()), demoEmail)
	}
	if err != nil {
		return err
	}
	return saveDemoPassword(app, existing, out, "Demo account has a new password")
}

// refuseRenewWithoutData stops `demo-account --new-password` on a folder
// holding no server data before PocketBase opens it: opening creates the
// folder and empty databases, which would leave a second, unused data
// folder behind. args are the command line without the program name.
func refuseRenewWithoutData(root *cobra.Command, args []string, dataDir string) error {
	c, _, err := root.Find(args)
	if err != nil || c.Name() != demoCommandName || c.ParseFlags(args) != nil {
		return nil // not this command, or a mistake the command itself reports
	}
	if renew, _ := c.Flags().GetBool("new-password"); !renew {
		return nil
	}
	if _, err := os.Stat(filepath.Join(dataDir, "data.db")); err != nil {
		return fmt.Errorf("%s holds no server data (no data.db), so there is no demo account to give a new password; "+
			"nothing was created. Name the folder the server serves with --dir (scripts/run.sh serves server/pb_data)", absPath(dataDir))
	}
	return nil
}

// renewCommandLine is the command that gives the demo account of dataDir a
// new password, as it can be typed from any folder: this binary's full path,
// the full data path and, under sudo, sudo (the data then belongs to root).
func renewCommandLine(dataDir string) string {
	exe, err := os.Executable()
	if err != nil {
		exe = os.Args[0]
	}
	line := shellQuote(exe) + " " + demoCommandName + " --new-password " + shellQuote("--dir="+absPath(dataDir))
	if os.Geteuid() == 0 && os.Getenv("SUDO_USER") != "" {
		line = "sudo " + line
	}
	return line
}

func absPath(path string) string {
	if abs, err := filepath.Abs(path); err == nil {
		return abs
	}
	return path
}

var shellSafe = regexp.MustCompile(`^[A-Za-z0-9@%_+=:,./-]+$`)

// shellQuote makes one word of s for a POSIX shell.
func shellQuote(s string) string {
	if shellSafe.MatchString(s) {
		return s
	}
	return "'" + strings.ReplaceAll(s, "'", `'\''`) + "'"
}

func saveDemoPassword(app core.App, rec *core.Record, out io.Writer, what string) error {
	password := rand.Text()
	rec.SetPassword(password)
	if err := app.Save(rec); err != nil {
		return err
	}
	fmt.Fprintf(out, "%s: e-mail %s password %s (shown only this once)\n", what, demoEmail, password)
	return nil
}

// newDemoAccountCommand is `demo-account`: the serve flag's account creation
// on its own, with --new-password to replace a password nobody kept.
func newDemoAccountCommand(app core.App) *cobra.Command {
	var newPassword bool
	command := &cobra.Command{
		Use:          demoCommandName,
		Short:        "Creates the verified user " + demoEmail + " when missing and prints its password once",
		Example:      "demo-account --new-password --dir=pb_data",
		SilenceUsage: true,
		RunE: func(c *cobra.Command, args []string) error {
			if len(args) > 0 {
				return fmt.Errorf("demo-account takes no arguments, got %v", args)
			}
			if newPassword {
				return renewDemoPassword(app, c.OutOrStdout())
			}
			return ensureDemoAccount(app, c.OutOrStdout())
		},
	}
	command.Flags().BoolVar(&newPassword, "new-password", false,
		"give the existing demo account a new random password and print it (refused where it does not exist)")
	return command
}
