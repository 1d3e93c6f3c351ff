#!/bin/sh
# A game that shows a message box (a fatal report on damaged content) is killed, then ended with SIGTERM: each time
# the box goes with it, and the next start on good content runs rather than take itself for a second copy. Run by
# run-on-xvfb.sh. $1: the game; $2: the content root.
set -u
# shellcheck source=SCRIPTDIR/../support/end-process.sh
. "$(dirname "$0")/../support/end-process.sh"
game=$1
content=$2
work=$(mktemp -d) || exit 1
pid=""
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/data" "$work/run" "$work/broken"
chmod 700 "$work/run"
cp -R "$content/." "$work/broken/"
sed -i 's|title/background.png|title/nothere.png|' "$work/broken/config/base/theme.xml"
export XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run"
# Boxes are what this test is about.
unset QUILLAMOOR_NO_MESSAGE_BOXES

fail() {
    echo "$1"
    cat "$work/out"
    exit 1
}

# Starts the game on the damaged content and waits for its box: SDL shows it from a child process of the game. The
# report is written to standard error just before, so a child is taken for the box only once the report is there:
# other children come and go at start-up (the session bus library forks to look for its helper, say), and a signal
# sent then would reach a game that shows no box.
start_with_box() {
    QUILLAMOOR_DATA="$work/broken" "$game" >"$work/out" 2>&1 &
    pid=$!
    tries=0
    box=""
    while [ -z "$box" ]; do
        kill -0 "$pid" 2>/dev/null || fail "the game ended without showing a box"
        tries=$((tries + 1))
        [ "$tries" -lt 3000 ] || fail "no box showed"
        sleep 0.1
        grep -q "COULDN'T LOAD SURFACE" "$work/out" && box=$(pgrep -P "$pid" | head -n 1)
    done
}

# Waits until the box's process has ended (a dead child nobody reaps counts as ended).
await_box_gone() {
    tries=0
    while state=$(ps -o stat= -p "$box" 2>/dev/null) && [ -n "$state" ] && [ "${state#Z}" = "$state" ]; do
        tries=$((tries + 1))
        [ "$tries" -lt 3000 ] || fail "the box outlived the game"
        sleep 0.1
    done
}

start_with_box
kill -9 "$pid"
wait "$pid"
pid=""
await_box_gone

start_with_box
# The grace only ends a game that does not end on TERM: it fails then, with KILL's status.
end_process "$pid" 60
status=$?
pid=""
[ "$status" -eq 143 ] || fail "the game showing a box ended with status $status on SIGTERM, not 143"
await_box_gone

# The next start takes the lock and opens its window.
QUILLAMOOR_DATA="$content" "$game" >"$work/out" 2>&1 &
pid=$!
timeout 300 xdotool search --sync --onlyvisible --name '^Quillamoor' >/dev/null || fail "the next start did not run"
end_process "$pid"
pid=""
exit 0
