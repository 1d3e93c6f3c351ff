#!/bin/sh
# The X server goes away under the running game: it says so and ends with status 1, without a fault report.
# Run by run-on-xvfb.sh. $1: the game; $2: the content root.
set -u
# shellcheck source=SCRIPTDIR/../support/end-process.sh
. "$(dirname "$0")/../support/end-process.sh"
game=$1
work=$(mktemp -d) || exit 1
pid=""
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/data" "$work/run"
chmod 700 "$work/run"
XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run" QUILLAMOOR_DATA=$2 "$game" >"$work/out" 2>&1 &
pid=$!
# The window shows once the loading screen has its first picture.
if ! timeout 300 xdotool search --sync --onlyvisible --name '^Quillamoor' >/dev/null; then
    echo "the game's window never showed:"
    cat "$work/out"
    exit 1
fi
kill "$XVFB_PID"
# The bound only ends a game that hangs without its display.
fail=0
if ! await_end "$pid" 300; then
    echo "the game did not end when its display went away"
    kill -9 "$pid"
    fail=1
fi
wait "$pid"
status=$?
pid=""
if [ "$status" -ne 1 ]; then
    echo "the game ended with status $status, not 1"
    fail=1
fi
if ! grep -q "The connection to the display was lost: the game ends." "$work/out"; then
    echo "the game did not say that the display was lost"
    fail=1
fi
if grep -q -e "FATAL ERROR" -e "Access Violation" -e "AddressSanitizer" -e "runtime error" "$work/out"; then
    echo "the game faulted as it ended"
    fail=1
fi
[ "$fail" -eq 0 ] || cat "$work/out"
exit "$fail"
