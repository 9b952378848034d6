#!/usr/bin/env bash
# Builds Fenvaro, starts its local backend on 127.0.0.1:8090 and opens the
# application against it. The server stops when the application closes.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
BUILD_DIR="${FENVARO_BUILD_DIR:-build}"
DATA_DIR="${FENVARO_SERVER_DATA:-$PWD/server/pb_data}"
ADDR="${FENVARO_SERVER_ADDR:-127.0.0.1:8090}"

"$BUILD_DIR/server/fenvaro-server" serve --http="$ADDR" --dir="$DATA_DIR" --dev-mail-log --demo-account &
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
"$BUILD_DIR/fenvaro" "$@"
