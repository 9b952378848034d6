#!/usr/bin/env bash
# Runs a command with the server's secrets from a private file in its
# environment:
#   scripts/tools/with-server-keys.sh FILE COMMAND [ARGS...]
# FILE holds lines NAME=VALUE for the names the server reads from its
# environment: the model keys FENVARO_MIMO_API_KEY, FENVARO_GEMINI_API_KEY
# and FENVARO_MIMO_BASE_URL, Google sign-in's FENVARO_GOOGLE_CLIENT_ID and
# FENVARO_GOOGLE_CLIENT_SECRET, and FENVARO_GOOGLE_AUTH_URL,
# FENVARO_GOOGLE_TOKEN_URL and FENVARO_GOOGLE_USERINFO_URL. Empty lines and
# lines starting with # are skipped, other names are ignored. The values
# reach COMMAND through its environment only, never through an argument
# list, which every local user can read. FILE is read as data and never
# run, so a value is taken exactly as written (one pair of surrounding
# quotes is dropped). No value is ever printed.
#
# FILE must be a regular file of the user running this (or, under sudo, of
# the user who ran sudo) that neither group nor others may read or write,
# in a folder that neither group nor others may write to (sticky ones such
# as /tmp included). It is opened once; the checks look at what was opened
# and the values are read from it, so a file put under the name meanwhile
# is never read.
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 FILE COMMAND [ARGS...]" >&2
    exit 2
fi
file="$1"
shift

refuse() {
    echo "Keys file: $*" >&2
    exit 1
}

[ -e "$file" ] || refuse "$file does not exist."
# By name, so that opening a pipe or a device cannot block; what is opened
# is checked again below.
[ -f "$file" ] && [ ! -L "$file" ] || refuse "$file is not a regular file."

me="$(id -u)"
dir="$(dirname -- "$file")"
dir_stat="$(stat -L -c '%a %u' -- "$dir")" || refuse "the folder of $file cannot be examined."
read -r dir_mode dir_owner <<<"$dir_stat"
if (( 8#$dir_mode & 8#022 )); then
    if (( 8#$dir_mode & 8#1000 )) || { [ "$dir_owner" != "$me" ] && [ "$dir_owner" != "${SUDO_UID:-}" ]; }; then
        refuse "$file is in the folder $dir, which other users may change (mode $dir_mode); move it to a folder of your own that only you can write to."
    fi
    refuse "$file is in the folder $dir, which other users may change (mode $dir_mode); keep the file in a folder only you can write to: chmod go-w '$dir'"
fi

{ exec {keys_fd}<"$file"; } 2>/dev/null || refuse "$file cannot be read."
# What was opened, and what the name stands for now: the same file, or the
# name was swapped (or made a link) while it was being opened.
opened="$(stat -L -c '%d %i %a %u %F' "/dev/fd/$keys_fd")" || refuse "$file cannot be examined once opened."
named="$(stat -c '%d %i' -- "$file" 2>/dev/null)" || named=gone
read -r opened_dev opened_ino mode owner kind <<<"$opened"
[[ "$kind" == regular* ]] || refuse "$file is not a regular file."
if [ "$opened_dev $opened_ino" != "$named" ]; then
    refuse "$file was replaced while it was being opened; nothing was read."
fi
if [ "$owner" != "$me" ] && ! { [ "$me" = 0 ] && [ "$owner" = "${SUDO_UID:-}" ]; }; then
    refuse "$file belongs to another user (uid $owner); use a file of your own."
fi
if (( 8#$mode & 8#077 )); then
    refuse "$file can be read or changed by other users (mode $mode); make it private first: chmod 600 '$file'"
fi

names="FENVARO_MIMO_API_KEY, FENVARO_GEMINI_API_KEY, FENVARO_MIMO_BASE_URL, FENVARO_GOOGLE_CLIENT_ID, FENVARO_GOOGLE_CLIENT_SECRET, FENVARO_GOOGLE_AUTH_URL, FENVARO_GOOGLE_TOKEN_URL or FENVARO_GOOGLE_USERINFO_URL"
lineno=0
while IFS= read -r line || [ -n "$line" ]; do
    lineno=$((lineno + 1))
    line="${line%$'\r'}"
    case "$line" in
        '' | '#'*) continue ;;
    esac
    if [[ "$line" != *=* ]]; then
        echo "Keys file: $file line $lineno has no NAME=VALUE; ignored." >&2
        continue
    fi
    name="${line%%=*}"
    value="${line#*=}"
    case "$value" in
        \"*\") [ ${#value} -ge 2 ] && value="${value:1:${#value}-2}" ;;
        \'*\') [ ${#value} -ge 2 ] && value="${value:1:${#value}-2}" ;;
    esac
    case "$name" in
        FENVARO_MIMO_API_KEY | FENVARO_GEMINI_API_KEY | FENVARO_MIMO_BASE_URL | \
            FENVARO_GOOGLE_CLIENT_ID | FENVARO_GOOGLE_CLIENT_SECRET | \
            FENVARO_GOOGLE_AUTH_URL | FENVARO_GOOGLE_TOKEN_URL | FENVARO_GOOGLE_USERINFO_URL)
            export "$name=$value"
            ;;
        *)
            # The name is not shown: a pasted key may stand where a name should.
            echo "Keys file: $file line $lineno is not $names; ignored." >&2
            ;;
    esac
done <&"$keys_fd"
exec {keys_fd}<&-

exec "$@"
