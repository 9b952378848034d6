package main

import (
	"net/http"
	"net/http/httptest"
	"strings"
	"testing"

	"github.com/pocketbase/pocketbase/apis"
	"github.com/pocketbase/pocketbase/core"
	"github.com/pocketbase/pocketbase/mails"
	"github.com/pocketbase/pocketbase/tools/mailer"
)

// newBootstrappedApp is a PocketBase app on a fresh data folder, with the
// system collections (users, superusers) in place. Nothing listens.
func newBootstrappedApp(t *testing.T) core.App {
	t.Helper()
	app := core.NewBaseApp(core.BaseAppConfig{DataDir: t.TempDir()})
	if err := app.Bootstrap(); err != nil {
		t.Fatal(err)
	}
	t.Cleanup(func() { _ = app.ResetBootstrapState() })
	return app
}

// apiMux is the app's HTTP API as the server would serve it, for requests
// made in the test without a listening socket.
func apiMux(t *testing.T, app core.App) http.Handler {
	t.Helper()
	r, err := apis.NewRouter(app)
	if err != nil {
		t.Fatal(err)
	}
	mux, err := r.BuildMux()
	if err != nil {
		t.Fatal(err)
	}
	return mux
}

// captureMails stops every verification and password-reset mail after the
// handlers bound before it, keeping the message as it would have been sent.
func captureMails(app core.App) *[]*mailer.Message {
	sent := []*mailer.Message{}
	keep := func(e *core.MailerRecordEvent) error {
		sent = append(sent, e.Message)
		return nil
	}
	app.OnMailerRecordVerificationSend().BindFunc(keep)
	app.OnMailerRecordPasswordResetSend().BindFunc(keep)
	return &sent
}

func TestServedAddressInMailLinks(t *testing.T) {
	cases := []struct {
		name   string
		addr   string
		appURL string // set in the settings before the mail; "" keeps PocketBase's default
		want   string
	}{
		{"loopback serves its own address", "127.0.0.1:41234", "", "http://127.0.0.1:41234/_/#/auth/"},
		{"IPv6 loopback", "[::1]:8090", "", "http://[::1]:8090/_/#/auth/"},
		{"LAN address keeps the default", "192.168.1.10:8090", "", pocketBaseDefaultAppURL + "/_/#/auth/"},
		{"public address keeps the default", "203.0.113.7:8090", "", pocketBaseDefaultAppURL + "/_/#/auth/"},
		{"a URL set after start wins", "127.0.0.1:8090", "https://api.example.com", "https://api.example.com/_/#/auth/"},
	}
	for _, c := range cases {
		t.Run(c.name, func(t *testing.T) {
			app := newBootstrappedApp(t)
			useServedAddressInLinks(app, c.addr, false)
			sent := captureMails(app)
			if c.appURL != "" {
				app.Settings().Meta.AppURL = c.appURL
				if err := app.Save(app.Settings()); err != nil {
					t.Fatal(err)
				}
			}

			users, err := app.FindCollectionByNameOrId("users")
			if err != nil {
				t.Fatal(err)
			}
			user := core.NewRecord(users)
			user.SetEmail("pengguna@test.local")
			user.SetPassword("rahasia-12345")
			if err := app.Save(user); err != nil {
				t.Fatal(err)
			}
			if err := mails.SendRecordVerification(app, user); err != nil {
				t.Fatal(err)
			}
			if err := mails.SendRecordPasswordReset(app, user); err != nil {
				t.Fatal(err)
			}
			if len(*sent) != 2 {
				t.Fatalf("%d mails reached the end of their hooks, want 2", len(*sent))
			}
			for _, msg := range *sent {
				if !strings.Contains(msg.HTML, `href="`+c.want) {
					t.Errorf("%q: the link does not start with %q:\n%s", msg.Subject, c.want, msg.HTML)
				}
			}
		})
	}
}

// A dashboard save of any other setting must not store the address that
// only holds for this start, and the settings must keep showing
// PocketBase's own value.
func TestSettingsSaveKeepsTheAppURL(t *testing.T) {
	app := newBootstrappedApp(t)
	useServedAddressInLinks(app, "127.0.0.1:8090", false)

	superusers, err := app.FindCollectionByNameOrId(core.CollectionNameSuperusers)
	if err != nil {
		t.Fatal(err)
	}
	admin := core.NewRecord(superusers)
	admin.SetEmail("admin@test.local")
	admin.SetPassword("rahasia-12345")
	if err := app.Save(admin); err != nil {
		t.Fatal(err)
	}
	token, err := admin.NewAuthToken()
	if err != nil {
		t.Fatal(err)
	}
	mux := apiMux(t, app)
	call := func(method, body string) string {
		req := httptest.NewRequest(method, "/api/settings", strings.NewReader(body))
		req.Header.Set("Content-Type", "application/json")
		req.Header.Set("Authorization", token)
		rec := httptest.NewRecorder()
		mux.ServeHTTP(rec, req)
		if rec.Code != http.StatusOK {
			t.Fatalf("%s /api/settings: %d %s", method, rec.Code, rec.Body.String())
		}
		return rec.Body.String()
	}

	if got := call(http.MethodGet, ""); !strings.Contains(got, `"appURL":"`+pocketBaseDefaultAppURL+`"`) {
		t.Errorf("settings read before a save: %s", got)
	}
	call(http.MethodPatch, `{"meta":{"appName":"Fenvaro Lokal"}}`)
	if err := app.ReloadSettings(); err != nil {
		t.Fatal(err)
	}
	if got := app.Settings().Meta.AppURL; got != pocketBaseDefaultAppURL {
		t.Errorf("stored application URL after saving the name: %q, want %q", got, pocketBaseDefaultAppURL)
	}
	if got := app.Settings().Meta.AppName; got != "Fenvaro Lokal" {
		t.Errorf("stored name: %q", got)
	}
}
