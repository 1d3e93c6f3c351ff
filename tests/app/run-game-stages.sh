#!/bin/sh
# Runs one stage of the game on private Xvfb displays, in a fresh home of its own: each further argument is a
# gtest filter, run in this order, one start each, all in that one home (so a later start sees what an earlier one
# kept). $1: run-on-xvfb.sh; $2: the test program. With QUILLAMOOR_STAGE_WINDOW_MANAGER set, each start has a window
# manager on its display (run-with-window-manager.sh).
# A stage never passes without playing its road: a start that cannot run here (no X server, no window manager: status
# 77), a filter that selects no test and a test that skips all fail it, since scripts/setup-deps installs all it needs.
set -u
xvfb=$1
program=$2
shift 2
home=$(mktemp -d) || exit 1
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/data" "$home/run"
chmod 700 "$home/run"
export QUILLAMOOR_GAME_STAGE=1 XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run"
report="$home/report.xml"
for filter in "$@"; do
    rm -f "$report"
    if [ -n "${QUILLAMOOR_STAGE_WINDOW_MANAGER:-}" ]; then
        sh "$xvfb" sh "$(dirname "$0")/run-with-window-manager.sh" "$program" --gtest_filter="$filter" \
            --gtest_output="xml:$report"
    else
        sh "$xvfb" "$program" --gtest_filter="$filter" --gtest_output="xml:$report"
    fi
    status=$?
    if [ "$status" -eq 77 ]; then
        echo "run-game-stages.sh: the start of $filter could not run here, which fails the stage"
        exit 1
    fi
    [ "$status" -eq 0 ] || exit "$status"
    if ! grep -q '<testcase ' "$report"; then
        echo "run-game-stages.sh: no test matches $filter"
        exit 1
    fi
    if grep -q 'result="skipped"' "$report"; then
        echo "run-game-stages.sh: a test of $filter skipped, which fails the stage"
        exit 1
    fi
done
