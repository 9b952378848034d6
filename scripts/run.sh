#!/usr/bin/env bash
# Builds Fenvaro, starts its local backend on 127.0.0.1:8090 and opens the
# application against it. The server stops when the application closes.
set -euo pipefail
cd "$(dirname "$0")/.."
# Only what runs here: the application and the server (the test command
# builds the tests and benchmarks).
./scripts/setup.sh fenvaro fenvaro_server
BUILD_DIR="${FENVARO_BUILD_DIR:-build}"
DATA_DIR="${FENVARO_SERVER_DATA:-$PWD/server/pb_data}"
ADDR="${FENVARO_SERVER_ADDR:-127.0.0.1:8090}"
SERVER="$BUILD_DIR/server/fenvaro-server"

# The demo account is made before the server starts, so that its password
# (shown only when it is made) can be printed last, just before the window
# opens, instead of among the server's start-up lines. It stays in this
# shell's memory only.
DEMO_NOTE="$("$SERVER" demo-account --dir="$DATA_DIR")"

"$SERVER" serve --http="$ADDR" --dir="$DATA_DIR" --dev-mail-log &
SERVER_PID=$!
trap 'kill $SERVER_PID 2>/dev/null || true; wait $SERVER_PID 2>/dev/null || true' EXIT

for _ in $(seq 1 100); do
    curl -fsS "http://$ADDR/api/health" >/dev/null 2>&1 && break
    sleep 0.2
done

# The application reads its settings from a .env file; point it at this
# server unless the caller chose a file of their own.
if [ -z "${FENVARO_ENV_FILE:-}" ]; then
    export FENVARO_ENV_FILE="$BUILD_DIR/local.env"
    printf 'POCKETBASE_URL=http://%s\n' "$ADDR" > "$FENVARO_ENV_FILE"
fi

ai_note="AI features: off (no model key given to the server; see the README)."
if [ -n "${FENVARO_MIMO_API_KEY:-}${FENVARO_GEMINI_API_KEY:-}" ]; then
    ai_note="AI features: the server hands out the model keys from its environment."
fi
cat <<BANNER

================================================================
 Fenvaro is opening, against the server at http://$ADDR
 $DEMO_NOTE
 Mails (verification, password reset) are not sent: their links
 are written to the server's log in this terminal.
 $ai_note
================================================================

BANNER
"$BUILD_DIR/fenvaro" "$@"
