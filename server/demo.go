package main

import (
	"crypto/rand"
	"database/sql"
	"errors"
	"fmt"
	"io"

	"github.com/pocketbase/pocketbase/core"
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
		fmt.Fprintf(out, "Demo account %s exists (its password was printed at its first start).\n", demoEmail)
		return nil
	}
	if !errors.Is(err, sql.ErrNoRows) {
		return err
	}

	users, err := app.FindCollectionByNameOrId("users")
	if err != nil {
		return err
	}
	password := rand.Text()
	rec := core.NewRecord(users)
	rec.SetEmail(demoEmail)
	rec.SetPassword(password)
	rec.SetVerified(true)
	rec.Set("name", "Demo")
	if err := app.Save(rec); err != nil {
		return err
	}
	fmt.Fprintf(out, "Demo account created: e-mail %s password %s (shown only this once)\n", demoEmail, password)
	return nil
}
