package main

import (
	"net/http"
	"testing"

	"github.com/pocketbase/pocketbase/apis"
	"github.com/pocketbase/pocketbase/core"
)

// PocketBase's installer (a one-time link for the first superuser, printed
// and opened in a browser) stays for deployments and is kept out of the
// local run command's console under --no-installer.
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
			kept := false
			err = app.OnServe().Trigger(se, func(e *core.ServeEvent) error {
				kept = e.InstallerFunc != nil
				return nil
			})
			if err != nil {
				t.Fatal(err)
			}
			if kept != c.kept {
				t.Errorf("installer kept: %v, want %v", kept, c.kept)
			}
		})
	}
}
