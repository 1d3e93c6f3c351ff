#!/bin/sh
# Packs the built content into "Quillamoor.saf" in a content root of its own, beside it only the partner properties
# (which the engine reads next to the program, never from an archive), and runs a stage of the game on that root
# (QUILLAMOOR_STAGE_ROOT) with run-game-stages.sh. $1: the saf tool; $2: the built content; the rest:
# run-game-stages.sh's arguments.
set -u
saf=$1
content=$2
shift 2
root=$(mktemp -d) || exit 1
trap 'rm -rf "$root"' EXIT
"$saf" pack "$content" "$root/Quillamoor.saf" || exit 1
mkdir "$root/properties" && cp "$content/properties/partner.xml" "$root/properties/" || exit 1
QUILLAMOOR_STAGE_ROOT=$root sh "$(dirname "$0")/run-game-stages.sh" "$@"
status=$?
exit "$status"
