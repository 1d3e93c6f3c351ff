#!/bin/sh
# The story played in two starts on private Xvfb displays, with one home: the first is killed in the middle of a
# chapter (status 137, SIGKILL, is its success), the second goes on from the saved game to the end. A start that cannot
# run here (status 77: no X server) fails, as does a second start that runs no test.
# $1: run-on-xvfb.sh; $2: the test program.
set -u
home=$(mktemp -d) || exit 1
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/data" "$home/run"
chmod 700 "$home/run"
export QUILLAMOOR_GAME_STAGE=1 XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run"
sh "$1" "$2" --gtest_filter='PlaythroughTest.FromTheNameEntry*'
status=$?
if [ "$status" -ne 137 ]; then
    echo "the first start ended with status $status where it should have been killed"
    exit 1
fi
sh "$1" "$2" --gtest_filter='PlaythroughTest.GoesOnAfterTheKill*' --gtest_output="xml:$home/report.xml" || exit 1
if ! grep -q '<testcase ' "$home/report.xml" || grep -q 'result="skipped"' "$home/report.xml"; then
    echo "the second start ran no test"
    exit 1
fi
