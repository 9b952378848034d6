package main

import (
	"log/slog"
	"os"
	"regexp"

	"github.com/pocketbase/pocketbase/core"
	"github.com/pocketbase/pocketbase/tools/hook"
	"github.com/pocketbase/pocketbase/tools/mailer"
)

// useServedAddressInLinks makes the links in outgoing mails name the
// loopback address this server serves while no application URL has been
// set (see servedAppURL). The settings themselves are never changed: the
// dashboard keeps showing PocketBase's own value, and a settings save
// cannot store an address that only holds for this start. The rule is
// checked again for every mail, so a URL set in the dashboard wins at once.
// When the rule does not apply and no URL is set, start-up says so.
func useServedAddressInLinks(app core.App, listenAddr string, tls bool) {
	current := app.Settings().Meta.AppURL
	if _, ok := servedAppURL(current, listenAddr, tls); !ok && current == pocketBaseDefaultAppURL {
		const msg = "no application URL is set: mail links (verification, password reset) name " +
			pocketBaseDefaultAppURL + "; set the URL clients reach this server at in the dashboard (Settings > Application URL)"
		slog.New(slog.NewTextHandler(os.Stderr, nil)).Warn(msg, "listen", listenAddr)
		app.Logger().Warn(msg, "listen", listenAddr)
	}

	rebase := func(app core.App, msg *mailer.Message) {
		if served, ok := servedAppURL(app.Settings().Meta.AppURL, listenAddr, tls); ok {
			msg.HTML = rebaseLinks(msg.HTML, served)
			msg.Text = rebaseLinks(msg.Text, served)
		}
	}
	// Runs before every other handler of these hooks, including the mail log
	// that never lets a mail go further.
	const first = -100
	for _, h := range []*hook.TaggedHook[*core.MailerRecordEvent]{
		app.OnMailerRecordVerificationSend(),
		app.OnMailerRecordPasswordResetSend(),
		app.OnMailerRecordEmailChangeSend(),
		app.OnMailerRecordAuthAlertSend(),
		app.OnMailerRecordOTPSend(),
	} {
		h.Bind(&hook.Handler[*core.MailerRecordEvent]{
			Priority: first,
			Func: func(e *core.MailerRecordEvent) error {
				rebase(e.App, e.Message)
				return e.Next()
			},
		})
	}
	app.OnMailerSend().Bind(&hook.Handler[*core.MailerEvent]{
		Priority: first,
		Func: func(e *core.MailerEvent) error {
			rebase(e.App, e.Message)
			return e.Next()
		},
	})
}

// defaultAppURLLink matches PocketBase's default application URL where it
// stands as a whole address (not as the start of a longer host or port).
var defaultAppURLLink = regexp.MustCompile(regexp.QuoteMeta(pocketBaseDefaultAppURL) + `([^0-9A-Za-z.:-]|$)`)

// rebaseLinks puts the base address to wherever the default application URL
// stands as a whole address in body.
func rebaseLinks(body, to string) string {
	return defaultAppURLLink.ReplaceAllStringFunc(body, func(m string) string {
		return to + m[len(pocketBaseDefaultAppURL):]
	})
}
