#!/bin/sh
# The game on content whose in-game menu is gone, played through its window as a new player starts: a name typed
# into the first start's entry and Enter, then Enter on the title, which starts the story. The game builds the menu
# as the story starts and stops there with one report naming the game class, its key and the file, rather than run
# on into a pause that nothing closes. Run by run-on-xvfb.sh. $1: the game; $2: the content root.
set -u
game=$1
work=$(mktemp -d) || exit 1
pid=""
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/data" "$work/run" "$work/content"
chmod 700 "$work/run"
cp -R "$2/." "$work/content/"
rm "$work/content/config/screens/game/pause.xml" || exit 1
expected='GAME "story", KEY "ingamemenulayout": COULD NOT LOAD THE LAYOUT "config/screens/game/pause.xml"'

fail() {
    echo "$1"
    cat "$work/out"
    exit 1
}

XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run" QUILLAMOOR_DATA="$work/content" "$game" >"$work/out" 2>&1 &
pid=$!
# Keys sent before a screen takes input are lost, so each try types the name and presses Enter once: the first that
# lands closes the name entry, a later one starts the story from the title. The count of tries only ends a game that
# hangs; the wait ends when the game does.
tries=0
while kill -0 "$pid" 2>/dev/null; do
    tries=$((tries + 1))
    [ "$tries" -lt 600 ] || fail "the game did not stop on its missing menu layout"
    timeout 60 xdotool search --all --limit 1 --pid "$pid" --name . windowfocus --sync key --delay 30 a n n Return \
        >/dev/null 2>&1
    sleep 0.5
done
wait "$pid"
status=$?
pid=""
[ "$status" -eq 255 ] || fail "the game ended with status $status, not 255 (a fatal report's)"
count=$(grep -c -F "$expected" "$work/out")
[ "$count" -eq 1 ] || fail "the game said $count times, not once: $expected"
exit 0
