#!/bin/sh
# The story played in two starts on private Xvfb displays, with one home: the first is killed in the middle of a
# chapter (status 137, SIGKILL, is its success), the second goes on from the saved game to the end.
# $1: run-on-xvfb.sh; $2: the test program.
set -u
home=$(mktemp -d) || exit 1
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/data" "$home/run"
chmod 700 "$home/run"
export QUILLAMOOR_GAME_STAGE=1 XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run"
sh "$1" "$2" --gtest_filter='PlaythroughTest.FromTheNameEntry*'
status=$?
if [ "$status" -eq 77 ]; then
    exit 77
fi
if [ "$status" -ne 137 ]; then
    echo "the first start ended with status $status where it should have been killed"
    exit 1
fi
sh "$1" "$2" --gtest_filter='PlaythroughTest.GoesOnAfterTheKill*'
