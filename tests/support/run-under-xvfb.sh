#!/usr/bin/env bash
# Runs a test program on a private Xvfb display of its own, with the xcb
# platform, so it meets a real X server (outside resizes, the server's own
# pixels). Without Xvfb or xdotool the program runs as it is with
# FENVARO_NO_XVFB=1 and skips what needs the display.
set -uo pipefail
if ! command -v Xvfb >/dev/null 2>&1 || ! command -v xdotool >/dev/null 2>&1; then
    export FENVARO_NO_XVFB=1
    exec "$@"
fi
work="$(mktemp -d)"
# No window manager: the program gets exactly the geometry it is given.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 1 100); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
if [ ! -s "$work/display" ]; then
    echo "run-under-xvfb: Xvfb did not start" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"
export QT_QPA_PLATFORM=xcb
"$@"
