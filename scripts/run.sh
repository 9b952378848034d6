#!/usr/bin/env bash
# Builds Fenvaro, starts its local backend on 127.0.0.1:8090 and opens the
# application against it. The server stops when the application closes.
set -euo pipefail
# A keys file named relative to where run.sh was called from.
KEYS_FILE="${FENVARO_KEYS_FILE:-}"
if [ -n "$KEYS_FILE" ] && [[ "$KEYS_FILE" != /* ]]; then KEYS_FILE="$PWD/$KEYS_FILE"; fi
cd "$(dirname "$0")/.."
# Only what runs here: the application and the server (the test command
# builds the tests and benchmarks).
./scripts/setup.sh fenvaro fenvaro_server
BUILD_DIR="${FENVARO_BUILD_DIR:-build}"
DATA_DIR="${FENVARO_SERVER_DATA:-$PWD/server/pb_data}"
ADDR="${FENVARO_SERVER_ADDR:-127.0.0.1:8090}"
SERVER="$BUILD_DIR/server/fenvaro-server"

# The server's secrets (the model keys, Google sign-in's client id and
# secret) come from a file only its owner can read and reach the server
# through its environment alone: a command line (sudo's included) is
# readable by every local user and stays in the shell's history. The file
# is checked before anything starts, so a refused one stops here.
KEYS_FILE="${KEYS_FILE:-$PWD/server/keys.env}"
with_keys=()
ai_note="AI features: off (no model key in $KEYS_FILE; see the README)."
if [ -n "${FENVARO_KEYS_FILE:-}" ] || [ -e "$KEYS_FILE" ]; then
    keys_rc=0
    scripts/tools/with-server-keys.sh "$KEYS_FILE" \
        sh -c '[ -n "${FENVARO_MIMO_API_KEY:-}${FENVARO_GEMINI_API_KEY:-}" ] || exit 3' || keys_rc=$?
    case "$keys_rc" in
        0) ai_note="AI features: on (the server has the model keys of $KEYS_FILE)." ;;
        3) ;;
        *) exit 1 ;;
    esac
    with_keys=(scripts/tools/with-server-keys.sh "$KEYS_FILE")
elif [ -n "${FENVARO_MIMO_API_KEY:-}${FENVARO_GEMINI_API_KEY:-}" ]; then
    ai_note="AI features: the server hands out the model keys from its environment."
fi

# The demo account is made before the server starts, so that its password
# (shown only when it is made) can be printed last, just before the window
# opens, instead of among the server's start-up lines. It stays in this
# shell's memory only.
DEMO_NOTE="$("$SERVER" demo-account --dir="$DATA_DIR" | sed 's/^/ /')"

# No installer link: the banner below is the one thing to read (the README
# says how to make a superuser for the dashboard).
"${with_keys[@]}" "$SERVER" serve --http="$ADDR" --dir="$DATA_DIR" --dev-mail-log --no-installer &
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
