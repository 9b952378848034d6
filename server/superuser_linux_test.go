package main

import (
	"bytes"
	"errors"
	"fmt"
	"io"
	"os"
	"os/exec"
	"path/filepath"
	"strconv"
	"strings"
	"syscall"
	"testing"
	"time"

	"github.com/pocketbase/pocketbase/core"
	"golang.org/x/sys/unix"
)

// openPty opens a pseudo-terminal: what the test writes to master is what
// a user types on the terminal slave, and master reads what the terminal
// shows (its echo included).
func openPty(t *testing.T) (master, slave *os.File) {
	t.Helper()
	master, err := os.OpenFile("/dev/ptmx", os.O_RDWR|syscall.O_NOCTTY, 0)
	if err != nil {
		t.Skipf("no pseudo-terminal: %v", err)
	}
	fd := int(master.Fd())
	if err := unix.IoctlSetPointerInt(fd, unix.TIOCSPTLCK, 0); err != nil {
		t.Fatal(err)
	}
	n, err := unix.IoctlGetInt(fd, unix.TIOCGPTN)
	if err != nil {
		t.Fatal(err)
	}
	slave, err = os.OpenFile("/dev/pts/"+strconv.Itoa(n), os.O_RDWR|syscall.O_NOCTTY, 0)
	if err != nil {
		t.Fatal(err)
	}
	t.Cleanup(func() { master.Close(); slave.Close() })
	return master, slave
}

func echoOn(t *testing.T, fd int) bool {
	t.Helper()
	tio, err := unix.IoctlGetTermios(fd, unix.TCGETS)
	if err != nil {
		t.Fatal(err)
	}
	return tio.Lflag&unix.ECHO != 0
}

// On a terminal the password is asked for twice with the echo off, and
// the echo is back afterwards.
func TestSuperuserPasswordOnTerminal(t *testing.T) {
	const email = "admin@example.com"
	cases := []struct {
		name    string
		typed   string
		prompts int    // how many times the password is asked for
		want    string // the password that signs in afterwards; "" when refused
	}{
		{"typed twice alike", "typed-Password-1\ntyped-Password-1\n", 2, "typed-Password-1"},
		{"typed twice differently", "typed-Password-1\ntyped-Password-2\n", 2, ""},
		{"too short, refused before asking again", "short\n", 1, ""},
		{"empty, refused before asking again", "\n", 1, ""},
	}
	for _, c := range cases {
		t.Run(c.name, func(t *testing.T) {
			app := newBootstrappedApp(t)
			master, slave := openPty(t)
			slaveFd := int(slave.Fd())
			if !echoOn(t, slaveFd) {
				t.Fatal("the new terminal echoes nothing to begin with")
			}

			command := newSuperuserPasswordCommand(app)
			var prompts, out bytes.Buffer
			command.SetArgs([]string{email})
			command.SetIn(slave)
			command.SetErr(&prompts)
			command.SetOut(&out)
			done := make(chan error, 1)
			go func() { done <- command.Execute() }()

			// Typed only once the echo is off: the terminal echoes what
			// it receives while the echo is on, whoever reads it later.
			deadline := time.Now().Add(10 * time.Second)
			for echoOn(t, slaveFd) {
				if time.Now().After(deadline) {
					t.Fatal("the echo was never turned off")
				}
				time.Sleep(5 * time.Millisecond)
			}
			if _, err := io.WriteString(master, c.typed); err != nil {
				t.Fatal(err)
			}
			var err error
			select {
			case err = <-done:
			case <-time.After(20 * time.Second):
				t.Fatal("the command did not finish")
			}

			if !echoOn(t, slaveFd) {
				t.Error("the terminal is left without echo")
			}
			slave.Close()
			shown, _ := io.ReadAll(master) // ends with EIO once the slave is closed
			if strings.Contains(string(shown), "typed") || strings.Contains(string(shown), "short") {
				t.Errorf("the terminal showed what was typed: %q", shown)
			}
			if n := strings.Count(string(shown), "Password for superuser "+email+": "); n != 1 {
				t.Errorf("asked %d times for the password: %q", n, shown)
			}
			if n := strings.Count(string(shown), "Again: "); n != c.prompts-1 {
				t.Errorf("asked %d times again, want %d: %q", n, c.prompts-1, shown)
			}
			if strings.Contains(prompts.String(), "Password for") || strings.Contains(prompts.String(), "Again") {
				t.Errorf("asked elsewhere than on the terminal: %q", prompts.String())
			}

			if c.want == "" {
				if err == nil {
					t.Fatalf("accepted: %s", out.String())
				}
				if n := countSuperusers(t, app); n != 0 {
					t.Errorf("%d superusers after a refusal", n)
				}
				return
			}
			if err != nil {
				t.Fatalf("refused: %v", err)
			}
			if !canSignInAsSuperuser(t, app, email, c.want) {
				t.Error("the password typed does not sign in")
			}
		})
	}
}

// runServerMain starts this test binary as fenvaro-server with args and a
// pipe as its standard input.
func runServerMain(t *testing.T, args ...string) (*exec.Cmd, io.WriteCloser, *bytes.Buffer) {
	t.Helper()
	exe, err := os.Executable()
	if err != nil {
		t.Fatal(err)
	}
	cmd := exec.Command(exe, args...)
	cmd.Env = append(os.Environ(), "FENVARO_TEST_RUN_SERVER_MAIN=1")
	var out bytes.Buffer
	cmd.Stdout = &out
	cmd.Stderr = &out
	stdin, err := cmd.StdinPipe()
	if err != nil {
		t.Fatal(err)
	}
	if err := cmd.Start(); err != nil {
		t.Fatal(err)
	}
	return cmd, stdin, &out
}

// As a process of its own, the command's argument list (which every local
// user can read in /proc) holds the e-mail address and never the password,
// and a refusal ends it with a non-zero status.
func TestSuperuserPasswordProcess(t *testing.T) {
	const email = "admin@example.com"
	cases := []struct {
		name  string
		input string
		ok    bool
	}{
		{"a password on standard input", "process-Password-1\n", true},
		{"an empty password", "", false},
		{"a short password", "x7Zq-pw\n", false},
	}
	for _, c := range cases {
		t.Run(c.name, func(t *testing.T) {
			dir := filepath.Join(t.TempDir(), "pb_data")
			cmd, stdin, out := runServerMain(t, superuserPasswordCommandName, email, "--dir="+dir)
			var err error

			// The process waits for its standard input, so it is still
			// running while its argument list is read (empty until the
			// new program has been set up).
			var cmdline []byte
			for deadline := time.Now().Add(10 * time.Second); len(cmdline) == 0; time.Sleep(5 * time.Millisecond) {
				if time.Now().After(deadline) {
					t.Fatal("the argument list stays empty")
				}
				if cmdline, err = os.ReadFile(fmt.Sprintf("/proc/%d/cmdline", cmd.Process.Pid)); err != nil {
					t.Fatal(err)
				}
			}
			if !bytes.Contains(cmdline, []byte(email)) {
				t.Fatalf("not the command's argument list: %q", cmdline)
			}
			if _, err := io.WriteString(stdin, c.input); err != nil {
				t.Fatal(err)
			}
			stdin.Close()
			err = cmd.Wait()
			if c.input != "" && bytes.Contains(cmdline, []byte(strings.TrimSpace(c.input))) {
				t.Errorf("the argument list holds the password: %q", cmdline)
			}

			var exit *exec.ExitError
			if !c.ok {
				if !errors.As(err, &exit) || exit.ExitCode() == 0 {
					t.Fatalf("refusal ended with %v, want a non-zero status; output: %s", err, out)
				}
				return
			}
			if err != nil {
				t.Fatalf("ended with %v; output: %s", err, out)
			}
			app := core.NewBaseApp(core.BaseAppConfig{DataDir: dir})
			if err := app.Bootstrap(); err != nil {
				t.Fatal(err)
			}
			t.Cleanup(func() { _ = app.ResetBootstrapState() })
			if !canSignInAsSuperuser(t, app, email, strings.TrimSpace(c.input)) {
				t.Errorf("the password does not sign in; output: %s", out)
			}
		})
	}
}

// An interrupt while the password is being typed ends the command with the
// terminal's echo back on, and nothing saved.
func TestSuperuserPasswordInterrupted(t *testing.T) {
	master, slave := openPty(t)
	slaveFd := int(slave.Fd())
	dir := filepath.Join(t.TempDir(), "pb_data")
	exe, err := os.Executable()
	if err != nil {
		t.Fatal(err)
	}
	cmd := exec.Command(exe, superuserPasswordCommandName, "admin@example.com", "--dir="+dir)
	cmd.Env = append(os.Environ(), "FENVARO_TEST_RUN_SERVER_MAIN=1")
	cmd.Stdin = slave
	cmd.Stdout = slave
	cmd.Stderr = slave
	if err := cmd.Start(); err != nil {
		t.Fatal(err)
	}
	go func() { _, _ = io.Copy(io.Discard, master) }()
	deadline := time.Now().Add(20 * time.Second)
	for echoOn(t, slaveFd) {
		if time.Now().After(deadline) {
			_ = cmd.Process.Kill()
			t.Fatal("the echo was never turned off")
		}
		time.Sleep(5 * time.Millisecond)
	}
	if _, err := io.WriteString(master, "half-typ"); err != nil {
		t.Fatal(err)
	}
	if err := cmd.Process.Signal(os.Interrupt); err != nil {
		t.Fatal(err)
	}
	err = cmd.Wait()
	var exit *exec.ExitError
	if !errors.As(err, &exit) || exit.ExitCode() == 0 {
		t.Errorf("an interrupt ended the command with %v, want a non-zero status", err)
	}
	if !echoOn(t, slaveFd) {
		t.Error("the terminal is left without echo")
	}
	app := core.NewBaseApp(core.BaseAppConfig{DataDir: dir})
	if err := app.Bootstrap(); err != nil {
		t.Fatal(err)
	}
	t.Cleanup(func() { _ = app.ResetBootstrapState() })
	if n := countSuperusers(t, app); n != 0 {
		t.Errorf("%d superusers after an interrupt", n)
	}
}
