package main

import (
	"crypto/rand"
	"database/sql"
	"errors"
	"fmt"
	"io"

	"github.com/pocketbase/pocketbase/core"
	"github.com/spf13/cobra"
)

// The address must pass the sign-in form's check (2 to 4 characters after the
// last dot); ".test" is reserved, so it can never reach a real mailbox.
const demoEmail = "demo@fenvaro.test"

// ensureDemoAccount creates the verified demo user once. Its password is
// random and shown only at that start; it is never stored anywhere but as
// PocketBase's own hash.
func ensureDemoAccount(app core.App, out io.Writer) error {
	existing, err := app.FindAuthRecordByEmail("users", demoEmail)
	if err == nil && existing != nil {
		fmt.Fprintf(out, "Demo account %s exists (its password was printed at its first start; "+
			"`fenvaro-server demo-account --new-password` gives it a new one).\n", demoEmail)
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

// renewDemoPassword gives the demo user a new random password (creating the
// user when it is missing), for whoever missed the one printed at its start.
func renewDemoPassword(app core.App, out io.Writer) error {
	existing, err := app.FindAuthRecordByEmail("users", demoEmail)
	if errors.Is(err, sql.ErrNoRows) {
		return ensureDemoAccount(app, out)
	}
	if err != nil {
		return err
	}
	return saveDemoPassword(app, existing, out, "Demo account has a new password")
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
		Use:          "demo-account",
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
		"give the demo account a new random password and print it")
	return command
}
