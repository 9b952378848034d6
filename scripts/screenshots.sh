#!/usr/bin/env bash
# Makes the README pictures again: builds the screen tests when needed, runs
# them with FENVARO_SHOTS_DIR set (every screen, light and dark, at 390x844
# and 1280x800, and the application's own window on a private X server) and
# copies the chosen pictures into docs/screenshots/.
#   ./scripts/screenshots.sh            # pictures in a temporary folder, README ones copied
#   SHOTS_DIR=/tmp/shots ./scripts/screenshots.sh   # keep every picture in /tmp/shots
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR="${FENVARO_BUILD_DIR:-build}"
SHOTS_DIR="${SHOTS_DIR:-$(mktemp -d)}"
OUT_DIR="docs/screenshots"
export PATH="/usr/local/go/bin:$PATH"

TESTS=(
    test_auth_screens test_auth_flow test_biometric_gate test_main_layout test_dashboard_page test_capture_screens
    test_proposal_screens test_chat_page test_budget_goal_pages test_summary_page test_bound_figures test_history_page
    test_export_page test_profile_screens test_widget_gallery test_desktop_window
)

if [ ! -f "$BUILD_DIR/build.ninja" ]; then
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$BUILD_DIR" -j"${FENVARO_JOBS:-4}" --target "${TESTS[@]}"

mkdir -p "$SHOTS_DIR"
# A test split into parts (one per width) runs as <name>_<part>.
regex="^($(IFS='|'; echo "${TESTS[*]}"))(_[0-9]+)?\$"
FENVARO_SHOTS_DIR="$SHOTS_DIR" ./scripts/with-keyring.sh \
    ctest --test-dir "$BUILD_DIR" --output-on-failure -j"${FENVARO_JOBS:-4}" -R "$regex"

# README name <- picture written by the screen tests.
declare -A CHOSEN=(
    [dashboard-desktop-light.png]=dashboard-surplus-light-1280.png
    [dashboard-phone-dark.png]=dashboard-surplus-dark-390.png
    [summary-desktop-light.png]=summary-data-light-1280.png
    [history-desktop-light.png]=history-all-desktop-light.png
    [input-hub-phone-light.png]=capture-hub-phone-light.png
)
mkdir -p "$OUT_DIR"
for name in "${!CHOSEN[@]}"; do
    cp "$SHOTS_DIR/${CHOSEN[$name]}" "$OUT_DIR/$name"
    # Smaller files where a PNG optimiser is installed; the pictures stay as drawn otherwise.
    if command -v optipng >/dev/null 2>&1; then
        optipng -quiet -o2 "$OUT_DIR/$name"
    fi
done
echo "All pictures: $SHOTS_DIR"
echo "README pictures: $OUT_DIR"
