#!/bin/sh
# Packs the built content into "Quillamoor.saf" in a content root of its own, beside it only the files that the
# program reads loose, never from an archive (the list content/loose-files.txt), and runs a stage of the game on
# that root (QUILLAMOOR_STAGE_ROOT) with run-game-stages.sh. $1: the saf tool; $2: the built content; $3: the list
# of loose files; the rest: run-game-stages.sh's arguments.
set -u
saf=$1
content=$2
list=$3
shift 3
root=$(mktemp -d) || exit 1
trap 'rm -rf "$root"' EXIT
"$saf" pack "$content" "$root/Quillamoor.saf" || exit 1
grep -v -e '^#' -e '^[[:space:]]*$' "$list" | while IFS= read -r file; do
    if [ ! -f "$content/$file" ]; then
        echo "run-archive-stage.sh: $list names $file, which the built content does not hold" >&2
        exit 1
    fi
    mkdir -p "$root/$(dirname "$file")" && cp "$content/$file" "$root/$file" || exit 1
done || exit 1
QUILLAMOOR_STAGE_ROOT=$root QUILLAMOOR_LOOSE_FILES=$list sh "$(dirname "$0")/run-game-stages.sh" "$@"
status=$?
exit "$status"
