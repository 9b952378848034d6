#!/usr/bin/env bash
# Tests scripts/tools/with-server-keys.sh, the model-key reader of run.sh:
# which files it accepts, what reaches the command's environment, and that
# it neither runs nor prints what the file holds.
set -uo pipefail
tool="$(cd "$(dirname "$0")/../.." && pwd)/scripts/tools/with-server-keys.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
unset FENVARO_MIMO_API_KEY FENVARO_GEMINI_API_KEY FENVARO_MIMO_BASE_URL SUDO_UID
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Runs the tool on $1 with a command that writes the three names (and one
# unknown) as it sees them to $work/env; the tool's own output goes to
# $work/out. Sets $rc.
run_tool() {
    rm -f "$work/env"
    "$tool" "$1" bash -c 'for n in FENVARO_MIMO_API_KEY FENVARO_GEMINI_API_KEY FENVARO_MIMO_BASE_URL OTHER_NAME; do
        printf "%s=[%s]\n" "$n" "${!n-unset}"; done >"$0"' "$work/env" >"$work/out" 2>&1
    rc=$?
}

expect_env() { # name expected-value-in-brackets
    grep -qxF "$1=[$2]" "$work/env" || fail "$case_name: $1 is $(grep "^$1=" "$work/env"), want [$2]"
}

# --- a private file is read ---------------------------------------------
case_name="private file"
keys="$work/keys.env"
cat >"$keys" <<'EOF'
# model keys for the local server
FENVARO_MIMO_API_KEY=mimo-Secret-1
FENVARO_GEMINI_API_KEY="gemini Secret=2"
OTHER_NAME=other-Secret-3
FENVARO_MIMO_BASE_URL=https://mimo.example/v1
EOF
printf 'FENVARO_GEMINI_API_KEY=gemini-Secret-4\r\n' >>"$keys"
chmod 600 "$keys"
run_tool "$keys"
[ "$rc" -eq 0 ] || fail "$case_name: exit $rc: $(cat "$work/out")"
expect_env FENVARO_MIMO_API_KEY mimo-Secret-1
expect_env FENVARO_GEMINI_API_KEY gemini-Secret-4 # the later line wins, without its CR
expect_env FENVARO_MIMO_BASE_URL https://mimo.example/v1
expect_env OTHER_NAME unset
grep -q 'line 4 is not' "$work/out" || fail "$case_name: the unknown name is not reported: $(cat "$work/out")"
grep -q 'Secret' "$work/out" && fail "$case_name: a value was printed: $(cat "$work/out")"

# --- values are data, never run -------------------------------------------
case_name="code in values"
cat >"$keys" <<EOF
FENVARO_MIMO_API_KEY=\$(touch $work/ran-dollar)
FENVARO_GEMINI_API_KEY=\`touch $work/ran-backtick\`
FENVARO_MIMO_BASE_URL=\${HOME};touch $work/ran-semicolon
EOF
run_tool "$keys"
[ "$rc" -eq 0 ] || fail "$case_name: exit $rc: $(cat "$work/out")"
expect_env FENVARO_MIMO_API_KEY "\$(touch $work/ran-dollar)"
expect_env FENVARO_GEMINI_API_KEY "\`touch $work/ran-backtick\`"
expect_env FENVARO_MIMO_BASE_URL "\${HOME};touch $work/ran-semicolon"
for f in ran-dollar ran-backtick ran-semicolon; do
    [ -e "$work/$f" ] && fail "$case_name: the file was run ($f)"
done
[ -s "$work/out" ] && fail "$case_name: output for a clean file: $(cat "$work/out")"

# --- files others may read or change are refused ------------------------
printf 'FENVARO_MIMO_API_KEY=mimo-Secret-5\n' >"$keys"
for mode in 644 640 604 620 602; do
    case_name="mode $mode"
    chmod "$mode" "$keys"
    run_tool "$keys"
    [ "$rc" -ne 0 ] || fail "$case_name: accepted"
    [ -e "$work/env" ] && fail "$case_name: the command ran"
    grep -q "can be read or changed by other users (mode $mode); make it private first: chmod 600" "$work/out" \
        || fail "$case_name: message: $(cat "$work/out")"
    grep -q 'Secret' "$work/out" && fail "$case_name: a value was printed"
done
chmod 600 "$keys"

case_name="missing file"
run_tool "$work/none.env"
[ "$rc" -ne 0 ] && grep -q 'does not exist' "$work/out" || fail "$case_name: exit $rc: $(cat "$work/out")"
[ -e "$work/env" ] && fail "$case_name: the command ran"

case_name="symbolic link"
ln -s "$keys" "$work/link.env"
run_tool "$work/link.env"
[ "$rc" -ne 0 ] && grep -q 'not a regular file' "$work/out" || fail "$case_name: exit $rc: $(cat "$work/out")"

# Only root can hand a file to another user.
if [ "$(id -u)" = 0 ] && id nobody >/dev/null 2>&1; then
    case_name="another user's file"
    cp "$keys" "$work/theirs.env"
    chmod 600 "$work/theirs.env"
    chown nobody "$work/theirs.env"
    run_tool "$work/theirs.env"
    [ "$rc" -ne 0 ] && grep -q 'belongs to another user' "$work/out" || fail "$case_name: exit $rc: $(cat "$work/out")"
    [ -e "$work/env" ] && fail "$case_name: the command ran"

    case_name="the sudo user's file"
    SUDO_UID="$(id -u nobody)" run_tool "$work/theirs.env"
    [ "$rc" -eq 0 ] || fail "$case_name: exit $rc: $(cat "$work/out")"
    expect_env FENVARO_MIMO_API_KEY mimo-Secret-5
fi

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all passed"
