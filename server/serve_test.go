package main

import (
	"bytes"
	"net/http"
	"os"
	"path/filepath"
	"regexp"
	"strings"
	"testing"
	"time"

	"github.com/pocketbase/pocketbase/apis"
	"github.com/pocketbase/pocketbase/core"
)

// PocketBase's installer (a link for creating the first superuser) stays
// for deployments and is kept out of the local run command's console under
// --no-installer. The link is printed and never handed to a browser, whose
// argument list every local user can read.
func TestServeInstallerSwitch(t *testing.T) {
	cases := []struct {
		name string
		args []string
		kept bool
	}{
		{"PocketBase's installer by default", nil, true},
		{"kept out under --no-installer", []string{"--no-installer"}, false},
	}
	for _, c := range cases {
		t.Run(c.name, func(t *testing.T) {
			app := newBootstrappedApp(t)
			serve := newServeCommand(app)
			if err := serve.ParseFlags(c.args); err != nil {
				t.Fatal(err)
			}
			if err := serve.PreRunE(serve, nil); err != nil {
				t.Fatal(err)
			}
			r, err := apis.NewRouter(app)
			if err != nil {
				t.Fatal(err)
			}
			se := &core.ServeEvent{
				App:           app,
				Router:        r,
				Server:        &http.Server{Addr: "127.0.0.1:8090"},
				InstallerFunc: apis.DefaultInstallerFunc,
			}
			var out bytes.Buffer
			serve.SetOut(&out)
			var installer func(core.App, *core.Record, string) error
			err = app.OnServe().Trigger(se, func(e *core.ServeEvent) error {
				installer = e.InstallerFunc
				return nil
			})
			if err != nil {
				t.Fatal(err)
			}
			if kept := installer != nil; kept != c.kept {
				t.Fatalf("installer kept: %v, want %v", kept, c.kept)
			}
			if installer == nil {
				return
			}

			// A browser opener that notes what it was given.
			bin := t.TempDir()
			opened := filepath.Join(bin, "opened")
			opener := "#!/bin/sh\necho \"$@\" >" + opened + "\n"
			for _, name := range []string{"xdg-open", "open"} {
				if err := os.WriteFile(filepath.Join(bin, name), []byte(opener), 0o755); err != nil {
					t.Fatal(err)
				}
			}
			t.Setenv("PATH", bin+string(os.PathListSeparator)+os.Getenv("PATH"))
			superusers, err := app.FindCollectionByNameOrId(core.CollectionNameSuperusers)
			if err != nil {
				t.Fatal(err)
			}
			system := core.NewRecord(superusers)
			system.SetEmail(core.DefaultInstallerEmail)
			system.SetRandomPassword()
			if err := app.Save(system); err != nil {
				t.Fatal(err)
			}
			if err := installer(app, system, "http://127.0.0.1:8090/"); err != nil {
				t.Fatal(err)
			}
			time.Sleep(300 * time.Millisecond) // a browser is started, not waited for
			if given, err := os.ReadFile(opened); err == nil {
				t.Errorf("the installer link went to a browser's argument list: %s", given)
			}
			link := regexp.MustCompile(`http://127\.0\.0\.1:8090/_/#/pbinstall/(\S+)`).FindStringSubmatch(out.String())
			if link == nil {
				t.Fatalf("no installer link printed: %q", out.String())
			}
			if rec, err := app.FindAuthRecordByToken(link[1], core.TokenTypeAuth); err != nil || rec.Id != system.Id {
				t.Errorf("the printed link does not sign in as the installer: %v", err)
			}
			if !strings.Contains(out.String(), superuserPasswordCommandName+" EMAIL") {
				t.Errorf("the command making a superuser without a link is not shown: %q", out.String())
			}
		})
	}
}
