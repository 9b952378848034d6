package main

import (
	"bufio"
	"bytes"
	"database/sql"
	"errors"
	"fmt"
	"io"
	"os"
	"strings"
	"sync"
	"time"

	"github.com/pocketbase/ozzo-validation/v4/is"
	"github.com/pocketbase/pocketbase/core"
	"github.com/spf13/cobra"
	"golang.org/x/term"
)

const superuserPasswordCommandName = "superuser-password"

// maxPasswordInput bounds what is read from standard input: far more than
// any password PocketBase accepts, so that a wrong file is refused rather
// than read whole.
const maxPasswordInput = 4096

// newSuperuserPasswordCommand is `superuser-password EMAIL`: PocketBase's
// `superuser upsert` without the password argument, which every local user
// could read in the process list while the command runs (sudo's included).
// The password is asked twice on the terminal without echo, or read from
// standard input when that is not a terminal.
func newSuperuserPasswordCommand(app core.App) *cobra.Command {
	return &cobra.Command{
		Use:   superuserPasswordCommandName + " EMAIL",
		Short: "Creates the superuser EMAIL, or gives it a new password, reading the password from the terminal (without echo) or from standard input",
		Example: superuserPasswordCommandName + " you@example.com --dir=pb_data\n" +
			superuserPasswordCommandName + " you@example.com --dir=pb_data < password-file",
		SilenceUsage: true,
		RunE: func(c *cobra.Command, args []string) error {
			if len(args) != 1 {
				return fmt.Errorf("%s takes the e-mail address only; the password is asked for on the terminal or read from standard input, never taken from the command line", superuserPasswordCommandName)
			}
			email := args[0]
			if email == "" || is.EmailFormat.Validate(email) != nil {
				return fmt.Errorf("%q is not an e-mail address", email)
			}
			return setSuperuserPassword(app, email, c.InOrStdin(), c.ErrOrStderr(), c.OutOrStdout())
		},
	}
}

// installerLink is PocketBase's installer without its browser: PocketBase
// hands the installer link, whose token lets anyone create the first
// superuser, to xdg-open and so to the browser, and every local user can
// read their argument lists for as long as they run. The link is printed
// for the user to open, with the command that needs no link at all.
func installerLink(out io.Writer) func(app core.App, installer *core.Record, baseURL string) error {
	return func(app core.App, installer *core.Record, baseURL string) error {
		token, err := installer.NewStaticAuthToken(installerLinkLifetime)
		if err != nil {
			return err
		}
		fmt.Fprintf(out, "\nNo superuser yet. To create the first one, open this link in a browser within %d minutes:\n%s/_/#/pbinstall/%s\nor run: %s\n\n",
			int(installerLinkLifetime.Minutes()), strings.TrimRight(baseURL, "/"), token, superuserCommandLine(app.DataDir()))
		return nil
	}
}

// installerLinkLifetime is PocketBase's own for the installer link.
const installerLinkLifetime = 30 * time.Minute

// superuserCommandLine is the command that makes a superuser for dataDir,
// as it can be typed from any folder (see renewCommandLine).
func superuserCommandLine(dataDir string) string {
	exe, err := os.Executable()
	if err != nil {
		exe = os.Args[0]
	}
	line := shellQuote(exe) + " " + superuserPasswordCommandName + " EMAIL " + shellQuote("--dir="+absPath(dataDir))
	if os.Geteuid() == 0 && os.Getenv("SUDO_USER") != "" {
		line = "sudo " + line
	}
	return line
}

// setSuperuserPassword creates the superuser email, or replaces its
// password, with a password read from in. PocketBase's own rules for the
// password (its length) are applied before a terminal asks for it again.
func setSuperuserPassword(app core.App, email string, in io.Reader, prompts, out io.Writer) error {
	superusers, err := app.FindCachedCollectionByNameOrId(core.CollectionNameSuperusers)
	if err != nil {
		return err
	}
	superuser, err := app.FindAuthRecordByEmail(superusers, email)
	created := errors.Is(err, sql.ErrNoRows)
	if err != nil && !created {
		return err
	}
	if created {
		superuser = core.NewRecord(superusers)
		superuser.SetEmail(email)
	}

	tty, isTerminal := in.(*os.File)
	isTerminal = isTerminal && term.IsTerminal(int(tty.Fd()))

	var password string
	if isTerminal {
		password, err = readTerminalPassword(tty, prompts, "Password for superuser "+email+": ")
	} else {
		password, err = readPasswordLine(in)
	}
	if err != nil {
		return err
	}
	if password == "" {
		return errors.New("the password is empty; nothing was changed")
	}
	superuser.SetPassword(password)
	if err := app.Validate(superuser); err != nil {
		return fmt.Errorf("the password is refused (%w); nothing was changed", err)
	}
	if isTerminal {
		again, err := readTerminalPassword(tty, prompts, "Again: ")
		if err != nil {
			return err
		}
		if again != password {
			return errors.New("the two passwords differ; nothing was changed")
		}
	}

	if err := app.Save(superuser); err != nil {
		return fmt.Errorf("saving superuser %s: %w", email, err)
	}
	if created {
		fmt.Fprintf(out, "Superuser %s created.\n", email)
	} else {
		fmt.Fprintf(out, "Superuser %s has a new password.\n", email)
	}
	return nil
}

// echoOff is the terminal whose echo an open password prompt has turned
// off, with its state from before; state is nil while no prompt is open.
var echoOff struct {
	sync.Mutex
	tty   *os.File
	state *term.State
}

// readTerminalPassword reads one line from the terminal with its echo
// turned off.
func readTerminalPassword(tty *os.File, prompts io.Writer, prompt string) (string, error) {
	fd := int(tty.Fd())
	state, err := term.GetState(fd)
	if err != nil {
		return "", err
	}
	echoOff.Lock()
	echoOff.tty, echoOff.state = tty, state
	echoOff.Unlock()
	defer func() {
		echoOff.Lock()
		echoOff.state = nil
		echoOff.Unlock()
	}()

	// Asked on the terminal itself, as sudo does: standard error may be
	// elsewhere (or coloured as an error).
	shown := io.Writer(tty)
	if _, err := fmt.Fprint(tty, prompt); err != nil {
		shown = prompts
		fmt.Fprint(shown, prompt)
	}
	line, err := term.ReadPassword(fd)
	fmt.Fprintln(shown) // the Enter that was not echoed
	if err != nil {
		return "", fmt.Errorf("reading the password from the terminal: %w", err)
	}
	return string(line), nil
}

// restoreEchoAfterInterrupt gives the echo back to a terminal whose password
// prompt is still open. PocketBase ends on an interrupt (Ctrl-C) without
// waiting for the command, so a prompt still open then was interrupted, and
// the shell must not be left without echo. It tells whether there was one.
func restoreEchoAfterInterrupt() bool {
	echoOff.Lock()
	defer echoOff.Unlock()
	if echoOff.state == nil {
		return false
	}
	_ = term.Restore(int(echoOff.tty.Fd()), echoOff.state)
	echoOff.state = nil
	fmt.Fprintln(echoOff.tty) // the line the prompt left open
	return true
}

// readPasswordLine takes the password from input that is not a terminal
// (a file or a pipe): one line, its line end dropped, nothing after it.
func readPasswordLine(in io.Reader) (string, error) {
	data, err := io.ReadAll(io.LimitReader(bufio.NewReader(in), maxPasswordInput+1))
	if err != nil {
		return "", fmt.Errorf("reading the password from standard input: %w", err)
	}
	if len(data) > maxPasswordInput {
		return "", fmt.Errorf("standard input holds more than %d bytes, which is no password; nothing was changed", maxPasswordInput)
	}
	data = bytes.TrimSuffix(data, []byte("\n"))
	data = bytes.TrimSuffix(data, []byte("\r"))
	if bytes.ContainsAny(data, "\r\n") {
		return "", errors.New("standard input holds more than one line; give the password alone on one line. Nothing was changed")
	}
	return string(data), nil
}
