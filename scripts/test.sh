#!/usr/bin/env bash
# Builds Fenvaro with its tests and benchmarks and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
BUILD_DIR="${FENVARO_BUILD_DIR:-build}"
export PATH="/usr/local/go/bin:$PATH"
# The keyring test needs a Secret Service: run the tests inside a private
# D-Bus session with an unlocked gnome-keyring (see scripts/with-keyring.sh).
status=0
# The form of the code is checked first (C++ layout and the QML linter), so
# that ctest's summary stays the last thing printed.
FENVARO_BUILD_DIR="$BUILD_DIR" ./scripts/lint.sh || status=1
./scripts/with-keyring.sh ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)" "$@" || status=$?
exit $status
