package main

import (
	"log/slog"
	"os"
	"regexp"
	"strings"

	"github.com/pocketbase/pocketbase/core"
	"github.com/pocketbase/pocketbase/tools/mailer"
)

var hrefPattern = regexp.MustCompile(`href="([^"]+)"`)

// enableDevMailLog replaces mail delivery by a line on stderr, so a local
// user without a mail server can still verify an account or reset a
// password by following the logged link.
func enableDevMailLog(app core.App) {
	logger := slog.New(slog.NewTextHandler(os.Stderr, nil))
	logger.Warn("dev mail log is on: mails are written here and not sent")

	logRecordMail := func(kind string) func(e *core.MailerRecordEvent) error {
		return func(e *core.MailerRecordEvent) error {
			token, _ := e.Meta["token"].(string)
			logMail(logger, kind, e.Message, "token", token)
			return nil // not calling e.Next(): nothing is sent
		}
	}
	app.OnMailerRecordVerificationSend().BindFunc(logRecordMail("verification"))
	app.OnMailerRecordPasswordResetSend().BindFunc(logRecordMail("password-reset"))
	app.OnMailerRecordEmailChangeSend().BindFunc(logRecordMail("email-change"))
	// Everything else (login alerts, one-time codes) goes through the
	// generic hook.
	app.OnMailerSend().BindFunc(func(e *core.MailerEvent) error {
		logMail(logger, "mail", e.Message)
		return nil
	})
}

func logMail(logger *slog.Logger, kind string, msg *mailer.Message, extra ...any) {
	to := make([]string, 0, len(msg.To))
	for _, a := range msg.To {
		to = append(to, a.Address)
	}
	links := []string{}
	for _, m := range hrefPattern.FindAllStringSubmatch(msg.HTML, -1) {
		links = append(links, strings.ReplaceAll(m[1], "&amp;", "&"))
	}
	args := append([]any{"kind", kind, "to", strings.Join(to, ","), "subject", msg.Subject, "links", strings.Join(links, " ")}, extra...)
	logger.Info("outgoing mail (not sent)", args...)
}
