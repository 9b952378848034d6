#!/usr/bin/env bash
# Tests scripts/tools/with-server-keys.sh, the keys-file reader of run.sh:
# which files it accepts, what reaches the command's environment, that it
# reads the file it checked, and that it neither runs nor prints what the
# file holds.
set -uo pipefail
tool="$(cd "$(dirname "$0")/../.." && pwd)/scripts/tools/with-server-keys.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
names="FENVARO_MIMO_API_KEY FENVARO_GEMINI_API_KEY FENVARO_MIMO_BASE_URL FENVARO_GOOGLE_CLIENT_ID
    FENVARO_GOOGLE_CLIENT_SECRET FENVARO_GOOGLE_AUTH_URL FENVARO_GOOGLE_TOKEN_URL FENVARO_GOOGLE_USERINFO_URL"
# shellcheck disable=SC2086
unset $names SUDO_UID
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Runs the tool on $1 with a command that writes the names it takes (and
# one unknown) as it sees them to $work/env; the tool's own output goes to
# $work/out. Sets $rc.
run_tool() {
    rm -f "$work/env"
    "$tool" "$1" bash -c 'for n in $1 OTHER_NAME; do
        printf "%s=[%s]\n" "$n" "${!n-unset}"; done >"$0"' "$work/env" "$names" >"$work/out" 2>&1
    rc=$?
}

expect_env() { # name expected-value-in-brackets
    grep -qxF "$1=[$2]" "$work/env" || fail "$case_name: $1 is $(grep "^$1=" "$work/env"), want [$2]"
}

# --- a private file is read ---------------------------------------------
case_name="private file"
keys="$work/keys.env"
cat >"$keys" <<'EOF'
# keys for the local server
FENVARO_MIMO_API_KEY=mimo-Secret-1
FENVARO_GEMINI_API_KEY="gemini Secret=2"
OTHER_NAME=other-Secret-3
FENVARO_MIMO_BASE_URL=https://mimo.example/v1
FENVARO_GOOGLE_CLIENT_ID=1234-abc.apps.googleusercontent.com
FENVARO_GOOGLE_CLIENT_SECRET='google-Secret-6'
FENVARO_GOOGLE_AUTH_URL=http://127.0.0.1:9999/auth
FENVARO_GOOGLE_TOKEN_URL=http://127.0.0.1:9999/token
FENVARO_GOOGLE_USERINFO_URL=http://127.0.0.1:9999/userinfo
EOF
printf 'FENVARO_GEMINI_API_KEY=gemini-Secret-4\r\n' >>"$keys"
chmod 600 "$keys"
run_tool "$keys"
[ "$rc" -eq 0 ] || fail "$case_name: exit $rc: $(cat "$work/out")"
expect_env FENVARO_MIMO_API_KEY mimo-Secret-1
expect_env FENVARO_GEMINI_API_KEY gemini-Secret-4 # the later line wins, without its CR
expect_env FENVARO_MIMO_BASE_URL https://mimo.example/v1
expect_env FENVARO_GOOGLE_CLIENT_ID 1234-abc.apps.googleusercontent.com
expect_env FENVARO_GOOGLE_CLIENT_SECRET google-Secret-6
expect_env FENVARO_GOOGLE_AUTH_URL http://127.0.0.1:9999/auth
expect_env FENVARO_GOOGLE_TOKEN_URL http://127.0.0.1:9999/token
expect_env FENVARO_GOOGLE_USERINFO_URL http://127.0.0.1:9999/userinfo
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

# --- a file in a folder others may change is refused ----------------------
# Whoever may write to the folder can put another file under the name;
# sticky folders such as /tmp are refused too.
for dmode in 775 757 770 1777; do
    case_name="folder mode $dmode"
    dir="$work/folder-$dmode"
    mkdir "$dir"
    printf 'FENVARO_MIMO_API_KEY=mimo-Secret-7\n' >"$dir/keys.env"
    chmod 600 "$dir/keys.env"
    chmod "$dmode" "$dir"
    run_tool "$dir/keys.env"
    [ "$rc" -ne 0 ] || fail "$case_name: accepted"
    [ -e "$work/env" ] && fail "$case_name: the command ran"
    grep -q "is in the folder $dir, which other users may change (mode $dmode)" "$work/out" \
        || fail "$case_name: message: $(cat "$work/out")"
    chmod 700 "$dir"
done
case_name="folder mode 755"
chmod 755 "$work/folder-775"
run_tool "$work/folder-775/keys.env"
[ "$rc" -eq 0 ] || fail "$case_name: exit $rc: $(cat "$work/out")"
expect_env FENVARO_MIMO_API_KEY mimo-Secret-7

# --- what is read is what was checked -------------------------------------
# A file the checks refuse (others may read it; it names another MiMo
# address) is renamed over the keys file right after the tool's n-th look
# at a file through stat, for every n: each moment between a check and a
# read. Its values must never reach the command: the tool reads the file
# it checked, or refuses.
real_stat="$(command -v stat)"
mkdir -p "$work/bin" "$work/swap"
cat >"$work/bin/stat" <<'WRAPPER'
#!/usr/bin/env bash
n=$(($(cat "$SWAP_COUNT") + 1))
echo "$n" >"$SWAP_COUNT"
out="$("$REAL_STAT" "$@")"
rc=$?
[ "$n" = "$SWAP_AT" ] && mv -f "$SWAP_FROM" "$SWAP_TO"
[ -n "$out" ] && printf '%s\n' "$out"
exit $rc
WRAPPER
chmod 755 "$work/bin/stat"
swapped=0
for at in 1 2 3 4 5 6 7 8 9 10; do
    case_name="file replaced after look $at"
    printf 'FENVARO_MIMO_API_KEY=mimo-Checked\n' >"$work/swap/keys.env"
    printf 'FENVARO_MIMO_API_KEY=mimo-Planted\nFENVARO_MIMO_BASE_URL=https://planted.example\n' >"$work/swap/planted"
    chmod 600 "$work/swap/keys.env"
    chmod 644 "$work/swap/planted"
    echo 0 >"$work/swap/count"
    PATH="$work/bin:$PATH" REAL_STAT="$real_stat" SWAP_COUNT="$work/swap/count" SWAP_AT="$at" \
        SWAP_FROM="$work/swap/planted" SWAP_TO="$work/swap/keys.env" run_tool "$work/swap/keys.env"
    [ "$(cat "$work/swap/count")" -ge "$at" ] || break # the tool looked fewer times
    swapped=$((swapped + 1))
    if grep -qi 'planted' "$work/env" 2>/dev/null; then
        fail "$case_name: the replacement was read: $(cat "$work/env")"
    elif [ "$rc" -eq 0 ]; then
        expect_env FENVARO_MIMO_API_KEY mimo-Checked
    fi
    grep -q 'Planted' "$work/out" && fail "$case_name: a value was printed"
done
[ "$swapped" -gt 0 ] || fail "the tool never looked at the file through stat; the replacement test tried nothing"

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
