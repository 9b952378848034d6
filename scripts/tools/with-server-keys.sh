#!/usr/bin/env bash
# Runs a command with the model keys of a private file in its environment:
#   scripts/tools/with-server-keys.sh FILE COMMAND [ARGS...]
# FILE holds lines NAME=VALUE for FENVARO_MIMO_API_KEY, FENVARO_GEMINI_API_KEY
# and FENVARO_MIMO_BASE_URL; empty lines and lines starting with # are
# skipped, other names are ignored. The keys reach COMMAND through its
# environment only, never through an argument list, which every local user
# can read. FILE is read as data and never run, so a value is taken exactly
# as written (one pair of surrounding quotes is dropped). No value is ever
# printed.
#
# FILE must be a regular file of the user running this (or, under sudo, of
# the user who ran sudo) that neither group nor others may read or write.
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 FILE COMMAND [ARGS...]" >&2
    exit 2
fi
file="$1"
shift

refuse() {
    echo "Model keys: $*" >&2
    exit 1
}

[ -e "$file" ] || refuse "$file does not exist."
[ -f "$file" ] && [ ! -L "$file" ] || refuse "$file is not a regular file."
read -r mode owner < <(stat -L -c '%a %u' -- "$file")
me="$(id -u)"
if [ "$owner" != "$me" ] && ! { [ "$me" = 0 ] && [ "$owner" = "${SUDO_UID:-}" ]; }; then
    refuse "$file belongs to another user (uid $owner); use a file of your own."
fi
if (( 8#$mode & 8#077 )); then
    refuse "$file can be read or changed by other users (mode $mode); make it private first: chmod 600 '$file'"
fi
[ -r "$file" ] || refuse "$file cannot be read."

lineno=0
while IFS= read -r line || [ -n "$line" ]; do
    lineno=$((lineno + 1))
    line="${line%$'\r'}"
    case "$line" in
        '' | '#'*) continue ;;
    esac
    if [[ "$line" != *=* ]]; then
        echo "Model keys: $file line $lineno has no NAME=VALUE; ignored." >&2
        continue
    fi
    name="${line%%=*}"
    value="${line#*=}"
    case "$value" in
        \"*\") [ ${#value} -ge 2 ] && value="${value:1:${#value}-2}" ;;
        \'*\') [ ${#value} -ge 2 ] && value="${value:1:${#value}-2}" ;;
    esac
    case "$name" in
        FENVARO_MIMO_API_KEY | FENVARO_GEMINI_API_KEY | FENVARO_MIMO_BASE_URL)
            export "$name=$value"
            ;;
        *)
            # The name is not shown: a pasted key may stand where a name should.
            echo "Model keys: $file line $lineno is not FENVARO_MIMO_API_KEY, FENVARO_GEMINI_API_KEY or FENVARO_MIMO_BASE_URL; ignored." >&2
            ;;
    esac
done <"$file"

exec "$@"
