#!/bin/sh
# Runs the game's two starts, in this order and with one home of their own, each on a private Xvfb display.
# $1: run-on-xvfb.sh; $2: the test program.
set -u
home=$(mktemp -d) || exit 1
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/data" "$home/run"
chmod 700 "$home/run"
export XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run" QUILLAMOOR_GAME_STAGE=1
sh "$1" "$2" --gtest_filter='*FirstStart*' || exit $?
sh "$1" "$2" --gtest_filter='*SecondStart*'
