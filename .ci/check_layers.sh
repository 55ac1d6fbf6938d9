#!/usr/bin/env bash
# Layering check: every file under src/ lives in a room, and includes headers
# only of its own room and of the rooms below it. The directions are written
# here once; tests/, bench/ and fuzz/ may include anything of src/. The public
# header include/boxsolver/solve.h is the face of the room api (its
# implementation): "boxsolver/..." counts as an include of api, and a public
# header includes nothing of the project, since it is installed without src/.
set -euo pipefail
cd "$(dirname "$0")/.."

# room -> the rooms it may include besides itself.
declare -A MAY_USE=(
    [programs]="api"
    [api]="driver search_a search_b search_c analysis board run"
    [driver]="search_a search_b search_c analysis board run"
    [search_a]="analysis board run"
    [search_b]="analysis board run"
    [search_c]="analysis board run"
    [analysis]="board run"
    [board]=""
    [run]=""
)

fail=0
complain() {
    echo "check_layers: $*" >&2
    fail=1
}

while IFS= read -r file; do
    rel=${file#src/}
    room=${rel%%/*}
    if [ "$room" = "$rel" ] || [ -z "${MAY_USE[$room]+set}" ]; then
        complain "$file is in no known room of src/"
        continue
    fi
    case "$file" in
        *_main.cpp) [ "$room" = programs ] || complain "$file: a program's main outside src/programs/" ;;
    esac
    while IFS= read -r hit; do
        line=${hit%%:*}
        header=$(sed -E 's/^[^"]*"([^"]*)".*/\1/' <<<"${hit#*:}")
        case "$header" in
            *..*) complain "$file:$line includes \"$header\": name headers from src/, not relatively"; continue ;;
            */*) ;;
            *) continue ;;  # a header beside the file, in its own room
        esac
        target=${header%%/*}
        [ "$target" = boxsolver ] && target=api
        [ "$target" = "$room" ] && continue
        if [ -z "${MAY_USE[$target]+set}" ]; then
            complain "$file:$line includes \"$header\" of no known room"
        elif ! grep -qw -- "$target" <<<"${MAY_USE[$room]}"; then
            complain "$file:$line includes \"$header\": $room may use only: ${MAY_USE[$room]:-nothing of the project}"
        fi
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
done < <(find src -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' \) | sort)

while IFS= read -r hit; do
    complain "$hit: a public header includes a project header; it may use only the standard library"
done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' -r include || true)

if [ "$fail" -ne 0 ]; then
    echo "check_layers: FAILED" >&2
    exit 1
fi
echo "check_layers: every include goes to its own room or one below"
