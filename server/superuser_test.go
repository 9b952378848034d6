package main

import (
	"bytes"
	"encoding/json"
	"net/http"
	"net/http/httptest"
	"os"
	"strings"
	"testing"

	"github.com/pocketbase/pocketbase/core"
)

// TestMain lets a test run this binary as the server itself (see
// runServerMain), so the command is also tried as a separate process with
// its own argument list and exit status.
func TestMain(m *testing.M) {
	if os.Getenv("FENVARO_TEST_RUN_SERVER_MAIN") == "1" {
		main()
		os.Exit(0)
	}
	os.Exit(m.Run())
}

// canSignInAsSuperuser tries the dashboard's sign-in with a password.
func canSignInAsSuperuser(t *testing.T, app core.App, email, password string) bool {
	t.Helper()
	mux := apiMux(t, app)
	payload, _ := json.Marshal(map[string]string{"identity": email, "password": password})
	body := bytes.NewReader(payload)
	req := httptest.NewRequest(http.MethodPost, "/api/collections/_superusers/auth-with-password", body)
	req.Header.Set("Content-Type", "application/json")
	rec := httptest.NewRecorder()
	mux.ServeHTTP(rec, req)
	switch rec.Code {
	case http.StatusOK:
		return true
	case http.StatusBadRequest:
		return false
	}
	t.Fatalf("sign-in answered %d: %s", rec.Code, rec.Body)
	return false
}

func addSuperuser(t *testing.T, app core.App, email, password string) {
	t.Helper()
	superusers, err := app.FindCollectionByNameOrId(core.CollectionNameSuperusers)
	if err != nil {
		t.Fatal(err)
	}
	rec := core.NewRecord(superusers)
	rec.SetEmail(email)
	rec.SetPassword(password)
	if err := app.Save(rec); err != nil {
		t.Fatal(err)
	}
}

func countSuperusers(t *testing.T, app core.App) int64 {
	t.Helper()
	n, err := app.CountRecords(core.CollectionNameSuperusers)
	if err != nil {
		t.Fatal(err)
	}
	return n
}

// runSuperuserPassword runs the command in this process with input as its
// standard input (not a terminal).
func runSuperuserPassword(app core.App, input string, args ...string) (string, error) {
	command := newSuperuserPasswordCommand(app)
	var out bytes.Buffer
	command.SetArgs(args)
	command.SetIn(strings.NewReader(input))
	command.SetOut(&out)
	command.SetErr(&out)
	err := command.Execute()
	return out.String(), err
}

func TestSuperuserPasswordFromStandardInput(t *testing.T) {
	const email = "admin@example.com"
	const oldPassword = "old-Password-0"
	cases := []struct {
		name     string
		existing bool // the superuser exists with oldPassword
		input    string
		args     []string
		want     string // the password that signs in afterwards; "" when refused
	}{
		{"creates the superuser", false, "first-Password-1\n", nil, "first-Password-1"},
		{"a last line without line end", false, "first-Password-1", nil, "first-Password-1"},
		{"a Windows line end", false, "first-Password-1\r\n", nil, "first-Password-1"},
		{"spaces are part of the password", false, " with spaces \n", nil, " with spaces "},
		{"changes an existing superuser's password", true, "second-Password-2\n", nil, "second-Password-2"},
		{"empty input", true, "", nil, ""},
		{"an empty line", true, "\n", nil, ""},
		{"shorter than PocketBase's minimum", true, "7-chars\n", nil, ""},
		{"the minimum length", false, "8-chars!\n", nil, "8-chars!"},
		{"longer than PocketBase's maximum", true, strings.Repeat("x", 72) + "\n", nil, ""},
		{"more than one line", true, "second-Password-2\nmore\n", nil, ""},
		{"far too much input", true, strings.Repeat("x", maxPasswordInput+10), nil, ""},
		{"a password given as an argument", true, "second-Password-2\n", []string{email, "second-Password-2"}, ""},
		{"no e-mail address", true, "second-Password-2\n", []string{}, ""},
		{"not an e-mail address", false, "second-Password-2\n", []string{"admin"}, ""},
	}
	for _, c := range cases {
		t.Run(c.name, func(t *testing.T) {
			app := newBootstrappedApp(t)
			if c.existing {
				addSuperuser(t, app, email, oldPassword)
			}
			args := c.args
			if args == nil {
				args = []string{email}
			}
			out, err := runSuperuserPassword(app, c.input, args...)

			if c.want == "" {
				if err == nil {
					t.Fatalf("accepted: %s", out)
				}
				if strings.Contains(err.Error(), "second-Password-2") {
					t.Errorf("the error shows the password: %v", err)
				}
				if c.existing && !canSignInAsSuperuser(t, app, email, oldPassword) {
					t.Error("the old password no longer signs in after a refusal")
				}
				if want := map[bool]int64{true: 1, false: 0}[c.existing]; countSuperusers(t, app) != want {
					t.Errorf("%d superusers after a refusal, want %d", countSuperusers(t, app), want)
				}
				return
			}
			if err != nil {
				t.Fatalf("refused: %v", err)
			}
			if !canSignInAsSuperuser(t, app, email, c.want) {
				t.Error("the new password does not sign in")
			}
			if c.existing && canSignInAsSuperuser(t, app, email, oldPassword) {
				t.Error("the old password still signs in")
			}
			if n := countSuperusers(t, app); n != 1 {
				t.Errorf("%d superusers, want 1", n)
			}
			if strings.Contains(out, c.want) {
				t.Errorf("the output shows the password: %s", out)
			}
		})
	}
}
