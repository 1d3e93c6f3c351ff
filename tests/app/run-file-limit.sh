#!/bin/sh
# The game under a file size limit (ulimit -f) too small for its store, as on a full disk: a write past the limit
# fails rather than end the game, which says that progress is not saved, and why, and plays on. $1: the game; $2: the
# content root.
set -u
game=$1
work=$(mktemp -d) || exit 1
pid=""
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/data" "$work/run"
chmod 700 "$work/run"

fail() {
    echo "$1"
    cat "$work/out"
    exit 1
}

# The limit is the game's alone: its output goes through a pipe to a file the limit does not reach.
mkfifo "$work/pipe"
cat "$work/pipe" >"$work/out" &
(ulimit -f 8 && XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run" QUILLAMOOR_DATA=$2 exec "$game") \
    >"$work/pipe" 2>&1 &
pid=$!
# The notice comes with the first frame. The tries only end a game that hangs.
tries=0
until grep -q "Progress not saved: Your progress cannot be saved in $work/data/quillamoor/registry.sqlite3" \
    "$work/out"; do
    state=$(ps -o stat= -p "$pid" 2>/dev/null)
    [ -n "$state" ] && [ "${state#Z}" = "$state" ] || fail "the game ended without saying that progress is not saved"
    tries=$((tries + 1))
    [ "$tries" -lt 3000 ] || fail "the game never said that progress is not saved"
    sleep 0.1
done
# The notice names the cause as the system gives it, not only "disk I/O error".
tries=0
until grep -q "(File too large)" "$work/out"; do
    tries=$((tries + 1))
    [ "$tries" -lt 3000 ] || fail "the notice does not say that the file grew too large"
    sleep 0.1
done
kill -9 "$pid"
wait "$pid"
status=$?
pid=""
# 137 is the kill's; a game ended by the limit's signal would give 153.
[ "$status" -eq 137 ] || fail "the game ended by itself with status $status"
if grep -q -e "FATAL ERROR" -e "AddressSanitizer" -e "runtime error" "$work/out"; then
    fail "the game faulted"
fi
exit 0
