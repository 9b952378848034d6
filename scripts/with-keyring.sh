#!/usr/bin/env bash
# Runs a command inside a private D-Bus session with a fresh, unlocked
# gnome-keyring (a real Secret Service), so the keyring test talks to a real
# one without touching the user's own keyring. When D-Bus or gnome-keyring is
# missing, the command runs as it is and that one test skips.
set -uo pipefail
if [ -n "${FENVARO_KEYRING_SESSION:-}" ] \
    || ! command -v dbus-run-session >/dev/null 2>&1 \
    || ! command -v gnome-keyring-daemon >/dev/null 2>&1; then
    exec "$@"
fi
exec dbus-run-session -- bash -c '
    keyring_home="$(mktemp -d)"
    trap "rm -rf \"$keyring_home\"" EXIT
    export XDG_DATA_HOME="$keyring_home"
    # An empty password creates and unlocks the "login" keyring.
    if env_lines="$(printf "\n" | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)"; then
        eval "$(printf "%s\n" "$env_lines" | sed -n "s/^\([A-Z_]*=.*\)$/export \1/p")"
        export FENVARO_KEYRING_SESSION=1
    else
        echo "with-keyring: gnome-keyring-daemon did not start; the keyring test will skip" >&2
    fi
    # The keyring daemon ends with the session bus.
    "$@"
' with-keyring "$@"
