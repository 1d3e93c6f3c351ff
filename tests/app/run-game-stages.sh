#!/bin/sh
# Runs one stage of the game on private Xvfb displays, in a fresh home of its own: each further argument is a
# gtest filter, run in this order, one start each, all in that one home (so a later start sees what an earlier one
# kept). $1: run-on-xvfb.sh; $2: the test program. With QUILLAMOOR_STAGE_WINDOW_MANAGER set, each start has a window
# manager on its display (run-with-window-manager.sh).
set -u
xvfb=$1
program=$2
shift 2
home=$(mktemp -d) || exit 1
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/data" "$home/run"
chmod 700 "$home/run"
export QUILLAMOOR_GAME_STAGE=1 XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run"
for filter in "$@"; do
    if [ -n "${QUILLAMOOR_STAGE_WINDOW_MANAGER:-}" ]; then
        sh "$xvfb" sh "$(dirname "$0")/run-with-window-manager.sh" "$program" --gtest_filter="$filter" || exit $?
    else
        sh "$xvfb" "$program" --gtest_filter="$filter" || exit $?
    fi
done
