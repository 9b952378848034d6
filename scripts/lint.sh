#!/usr/bin/env bash
# Checks the form of the code: every tracked C++ file against .clang-format,
# and the QML module with qmllint (the build's lint target). Exits non-zero on
# any finding. Run after a build (the QML check needs the module's types).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${FENVARO_BUILD_DIR:-build}"

status=0
mapfile -t cxx_files < <(git ls-files '*.cpp' '*.h')
if ! clang-format --dry-run -Werror "${cxx_files[@]}"; then
    echo "lint: C++ files differ from .clang-format (fix with: clang-format -i \$(git ls-files '*.cpp' '*.h'))" >&2
    status=1
fi
if ! cmake --build "$BUILD_DIR" --target fenvaro_lib_qmllint; then
    echo "lint: qmllint found problems in the QML module" >&2
    status=1
fi
exit $status
