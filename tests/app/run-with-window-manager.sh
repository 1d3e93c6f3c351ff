#!/bin/sh
# Runs a command with a window manager on the X display in DISPLAY (run-on-xvfb.sh's private one): fluxbox, in a home
# of its own that holds the settings written here. Xvfb alone has none, and a window is then never
# minimised, restored or given the whole screen: SDL asks the window manager for those (the ICCCM's iconic state, the
# EWMH's full-screen state and active window), and without one nothing answers. (pekwm, lighter, marks a window that
# leaves full screen as maximised, which the game takes for the player's maximise: full screen again.) Fails when
# fluxbox is not installed (scripts/setup-deps installs it) or does not take the display: the stage cannot play its
# road without one. The manager starts nothing beside it (no wallpaper setter, no dialog, no programs of a startup
# file), runs in a process group of its own and ends with what it started within seconds of the command, whatever it
# does with the request to end.
set -u
if ! command -v xdotool >/dev/null 2>&1; then
    echo "window manager stage failed: xdotool is not installed (scripts/setup-deps installs it)"
    exit 1
fi
if ! command -v fluxbox >/dev/null 2>&1; then
    echo "window manager stage failed: fluxbox is not installed (scripts/setup-deps installs it)"
    exit 1
fi
# shellcheck source=SCRIPTDIR/../support/end-process.sh
. "$(dirname "$0")/../support/end-process.sh"
home=$(mktemp -d) || exit 1
manager=""
cleanup() {
    if [ -n "$manager" ]; then
        end_process_group "$manager" 2>/dev/null
    fi
    rm -rf "$home"
}
trap cleanup EXIT
# fluxbox reads only the settings written here: in a home without them it copies the system's, whose style has it set
# the root window's background through fbsetbg, which puts a dialog of its own (xmessage) on the display when it finds
# no setter or its setter fails ("Something went wrong while setting the wallpaper"): a window of another program over
# the game under test. The style here sets no background; the files of keys, menus and applications are empty.
mkdir "$home/.fluxbox" || exit 1
for file in keys menu apps overlay windowmenu slitlist; do
    : >"$home/.fluxbox/$file" || exit 1
done
echo 'background: none' >"$home/.fluxbox/style" || exit 1
# The settings' version is the manager's own, so that it runs no updater over them.
printf 'session.configVersion: 13\nsession.styleFile: %s\n' "$home/.fluxbox/style" >"$home/.fluxbox/init" || exit 1
# setsid makes the manager lead a group of its own (it does so in the manager's own process, this shell having no job
# control), which cleanup ends whole.
HOME="$home" setsid fluxbox >"$home/log" 2>&1 &
manager=$!
# The manager has taken the display once it announces its desktops on the root window. The wait ends then or when
# the manager has gone; the count of tries (ten minutes of them) only bounds one that hangs.
tries=0
until xdotool get_num_desktops >/dev/null 2>&1; do
    if ! kill -0 "$manager" 2>/dev/null || [ "$tries" -ge 6000 ]; then
        echo "window manager stage failed: fluxbox did not take the display:"
        cat "$home/log"
        exit 1
    fi
    tries=$((tries + 1))
    sleep 0.1
done
"$@"
