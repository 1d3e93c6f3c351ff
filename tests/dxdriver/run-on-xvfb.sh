#!/bin/sh
# Runs a test program on a private Xvfb display of its own. Exits 77 when no X server can be started here, which fails
# every test that runs it: scripts/setup-deps installs Xvfb, so a missing one is a missing install step. The program finds the server's process in XVFB_PID (to take the display away
# from under a game), and QUILLAMOOR_NO_MESSAGE_BOXES set: nobody sits at this display to click a box away. The
# program runs in the C.UTF-8 locale whatever the machine's: the game writes numbers and times and orders names as the
# desktop's locale does, and the golden pictures hold the English form. The server is ended when the program has,
# within seconds whatever it does (end-process.sh).
set -u
if ! command -v Xvfb >/dev/null 2>&1; then
    echo "Xvfb is not installed (scripts/setup-deps installs it)"
    exit 77
fi
# shellcheck source=SCRIPTDIR/../support/end-process.sh
. "$(dirname "$0")/../support/end-process.sh"
work=$(mktemp -d) || exit 1
server=""
cleanup() {
    if [ -n "$server" ]; then
        end_process "$server" 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT
# The server picks a free display and writes its number once it takes connections. The wait ends when it does or
# when the server has gone; the count of tries (ten minutes of them) only bounds a server that hangs, since a busy
# machine may take long to start it. -noreset: the server would otherwise reset each time its last client leaves, and
# a reset drops the connections it has accepted and not yet answered, so a program that connects just as the only
# other client leaves (xdotool, looking for the window manager) would be hung up on ("Couldn't connect to XServer").
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/log" &
server=$!
tries=0
while [ ! -s "$work/display" ]; do
    if ! kill -0 "$server" 2>/dev/null || [ "$tries" -ge 6000 ]; then
        echo "Xvfb did not start:"
        cat "$work/log"
        exit 77
    fi
    tries=$((tries + 1))
    sleep 0.1
done
LC_ALL=C.UTF-8 XVFB_PID=$server QUILLAMOOR_NO_MESSAGE_BOXES=1 DISPLAY=":$(head -n 1 "$work/display")" "$@"
status=$?
exit "$status"
