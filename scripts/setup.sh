#!/usr/bin/env bash
# Installs everything Fenvaro needs on Debian 12 and builds it into build/.
# Safe to run again: it installs only what is missing.
#   ./scripts/setup.sh                          # builds everything: app, server, tests, benchmarks
#   ./scripts/setup.sh fenvaro fenvaro_server   # builds only the named targets
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR="${FENVARO_BUILD_DIR:-build}"
BUILD_TYPE="${FENVARO_BUILD_TYPE:-RelWithDebInfo}"

APT_PACKAGES=(
    build-essential cmake ninja-build pkg-config git ca-certificates curl
    qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
    qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
    qml6-module-qtquick-window qml6-module-qtquick-templates qml6-module-qtquick-shapes
    qml6-module-qtquick-dialogs qml6-module-qtqml-workerscript
    qml6-module-qttest qml6-module-qtqml-models qml6-module-qt-labs-platform qt6-qpa-plugins qml6-module-qt5compat-graphicaleffects
    qcoro-qt6-dev qtkeychain-qt6-dev libsqlite3-dev sqlite3 libbenchmark-dev libgl1-mesa-dev
    nodejs npm
    dbus-daemon gnome-keyring
    clang-format qml6-module-qtqml
    xvfb xdotool
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for pkg in "${APT_PACKAGES[@]}"; do
    # Node.js may come from elsewhere than Debian; a working npm is enough.
    if [ "$pkg" = nodejs ] || [ "$pkg" = npm ]; then
        command -v npm >/dev/null 2>&1 && continue
    fi
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    $SUDO apt-get update -q
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The server needs Go 1.25 or newer (PocketBase's own requirement); Debian 12's
# packaged Go is too old, so it is never installed from apt.
GO_BIN="$(command -v go || true)"
[ -z "$GO_BIN" ] && [ -x /usr/local/go/bin/go ] && GO_BIN=/usr/local/go/bin/go
if [ -z "$GO_BIN" ]; then
    echo "Go 1.25 or newer is required to build the server (https://go.dev/dl/)." >&2
    exit 1
fi
go_minor="$("$GO_BIN" env GOVERSION | sed -E 's/^go1\.([0-9]+).*/\1/')"
if [ "$go_minor" -lt 25 ]; then
    echo "Go $("$GO_BIN" env GOVERSION) is too old: the server needs Go 1.25 or newer." >&2
    exit 1
fi
export PATH="$(dirname "$GO_BIN"):$PATH"

if [ ! -d node_modules/lucide-static ] || [ ! -d node_modules/@expo-google-fonts/plus-jakarta-sans ] \
    || [ ! -d node_modules/@expo-google-fonts/noto-emoji ] \
    || [ package-lock.json -nt node_modules/.package-lock.json ]; then
    npm ci --ignore-scripts --no-audit --no-fund
fi

# The benchmarks' Node.js peer (bench/peer): the official PocketBase SDK over
# better-sqlite3, whose native part npm builds here from its sources (it
# needs the Node.js headers that Debian's nodejs ships). Only the benchmarks
# use it, so a build of named targets (run.sh's) skips it; when it cannot be
# installed, that is said and the set-up goes on, and the benchmarks skip
# their peer.
PEER=bench/peer
if [ $# -eq 0 ] && { [ ! -d "$PEER/node_modules/pocketbase" ] || [ ! -f "$PEER/node_modules/better-sqlite3/build/Release/better_sqlite3.node" ] \
    || [ "$PEER/package-lock.json" -nt "$PEER/node_modules/.package-lock.json" ]; }; then
    node_headers=()
    [ -f /usr/include/node/node.h ] && node_headers=(--nodedir=/usr)
    (cd "$PEER" && npm ci --no-audit --no-fund "${node_headers[@]}") \
        || echo "The benchmarks' peer could not be installed (npm ci in $PEER); the benchmarks skip it." >&2
fi

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE"
if [ $# -gt 0 ]; then
    cmake --build "$BUILD_DIR" --target "$@"
else
    cmake --build "$BUILD_DIR"
fi
