#!/bin/sh
# Runs the game's starts, each on a private Xvfb display: the first two in this order and with one home of
# their own, the third to the seventh each in a fresh home. $1: run-on-xvfb.sh; $2: the test program.
set -u
homes=$(mktemp -d) || exit 1
trap 'rm -rf "$homes"' EXIT
export QUILLAMOOR_GAME_STAGE=1
use_home() {
    mkdir -p "$homes/$1/data" "$homes/$1/run"
    chmod 700 "$homes/$1/run"
    export XDG_DATA_HOME="$homes/$1/data" XDG_RUNTIME_DIR="$homes/$1/run"
}
use_home shared
sh "$1" "$2" --gtest_filter='*FirstStart*' || exit $?
sh "$1" "$2" --gtest_filter='*SecondStart*' || exit $?
use_home fresh
sh "$1" "$2" --gtest_filter='*SteppedTitle*' || exit $?
use_home play
sh "$1" "$2" --gtest_filter='*PlayStarts*' || exit $?
use_home mill
sh "$1" "$2" --gtest_filter='*MillRises*' || exit $?
use_home storyend
sh "$1" "$2" --gtest_filter='*StoryEnds*' || exit $?
use_home building
sh "$1" "$2" --gtest_filter='*MillStands*'
