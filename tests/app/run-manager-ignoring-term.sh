#!/bin/sh
# A stage with a window manager that does not end on TERM, as fluxbox caught in its own signal handler: the stage
# still ends within seconds of its game, and nothing the manager started outlives it. A stand-in fluxbox first on PATH
# ignores TERM and runs the real one with TERM blocked (fluxbox sets its own handler over an ignored TERM, never
# unblocks it), beside a program it started that does not end on TERM either; all of them must be gone when the stage
# ends.
# $1: run-game-stages.sh; $2: run-on-xvfb.sh; $3: the test program; $4: a short stage's gtest filter.
set -u
# shellcheck source=SCRIPTDIR/../support/end-process.sh
. "$(dirname "$0")/../support/end-process.sh"
stages=$1
xvfb=$2
program=$3
filter=$4
work=$(mktemp -d) || exit 1
# The ids of the stand-in's processes that still run. They are not this script's children: a failed run kills what is
# left of them by their ids.
still_running() {
    ids=$(cat "$work/pids" 2>/dev/null)
    for id in $ids; do
        if process_runs "$id"; then
            echo "$id"
        fi
    done
}
cleanup() {
    for id in $(still_running); do
        kill -KILL "$id"
    done
    rm -rf "$work"
}
trap cleanup EXIT
if ! real=$(command -v fluxbox); then
    echo "fluxbox is not installed (scripts/setup-deps installs it)"
    exit 1
fi
mkdir "$work/bin" || exit 1
{
    echo '#!/bin/sh'
    echo "work='$work' real='$real'"
    cat <<'EOF'
trap 'echo TERM >>"$work/ignored"' TERM
env --block-signal=TERM sleep 600 &
echo "$$ $!" >>"$work/pids"
env --block-signal=TERM "$real" "$@" &
manager=$!
echo "$manager" >>"$work/pids"
# Each TERM ends the wait early; the stand-in ends only once the real manager has.
while kill -0 "$manager" 2>/dev/null; do
    wait "$manager"
done
EOF
} >"$work/bin/fluxbox"
# The test program, noting when it has ended: what the stage takes after that is its scripts' ending of the window
# manager and the X server.
{
    echo '#!/bin/sh'
    echo "work='$work' program='$program'"
    cat <<'EOF'
"$program" "$@"
status=$?
date +%s >"$work/game_ended"
exit "$status"
EOF
} >"$work/game"
chmod +x "$work/bin/fluxbox" "$work/game" || exit 1

PATH="$work/bin:$PATH" QUILLAMOOR_STAGE_WINDOW_MANAGER=1 sh "$stages" "$xvfb" "$work/game" "$filter"
status=$?
ended=$(date +%s)
[ "$status" -eq 0 ] || exit "$status"
fail=0
if [ ! -s "$work/ignored" ]; then
    echo "the stand-in window manager was never asked to end"
    fail=1
fi
# The scripts give the manager and the server a few seconds each to end; the bound leaves a busy machine room and is
# still far below a hang.
after=$((ended - $(cat "$work/game_ended")))
if [ "$after" -gt 60 ]; then
    echo "the stage ended $after s after its game"
    fail=1
fi
for id in $(still_running); do
    echo "a process of the window manager's outlived the stage: $(ps -o args= -p "$id")"
    fail=1
done
exit "$fail"
