#!/bin/sh
# Runs a command with a window manager on the X display in DISPLAY (run-on-xvfb.sh's private one): fluxbox, in a home
# of its own that holds the settings written here. Xvfb alone has none, and a window is then never
# minimised, restored or given the whole screen: SDL asks the window manager for those (the ICCCM's iconic state, the
# EWMH's full-screen state and active window), and without one nothing answers. (pekwm, lighter, marks a window that
# leaves full screen as maximised, which the game takes for the player's maximise: full screen again.) Fails when
# fluxbox is not installed (scripts/setup-deps installs it) or does not take the display: the stage cannot play its
# road without one. The manager starts nothing beside it (no wallpaper setter, no programs of a startup file): a
# wallpaper setter it runs fails the stage. It runs in a process group of its own, which ends within seconds of the
# command whatever the manager does with the request to end.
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
# the game under test. A style must name a background, and "none" still has fluxbox run "fbsetbg -z" to restore the
# last wallpaper; "unset", which only the overlay may say, runs no setter. The files of keys, menus and applications
# are empty.
mkdir "$home/.fluxbox" "$home/bin" || exit 1
for file in keys menu apps windowmenu slitlist; do
    : >"$home/.fluxbox/$file" || exit 1
done
echo 'background: none' >"$home/.fluxbox/style" || exit 1
echo 'background: unset' >"$home/.fluxbox/overlay" || exit 1
# The settings' version is the manager's own, so that it runs no updater over them.
printf 'session.configVersion: 13\nsession.styleFile: %s\n' "$home/.fluxbox/style" >"$home/.fluxbox/init" || exit 1
# The manager's wallpaper setters, first on its path, only note that they were run. fluxbox starts them in sessions of
# their own, out of reach of the end of its group, so a real one would outlive the stage.
for setter in fbsetbg fbsetroot; do
    printf '#!/bin/sh\necho "%s $*" >>"%s"\n' "$setter" "$home/setters" >"$home/bin/$setter" || exit 1
    chmod +x "$home/bin/$setter" || exit 1
done
# setsid makes the manager lead a group of its own (it does so in the manager's own process, this shell having no job
# control), which cleanup ends whole.
HOME="$home" PATH="$home/bin:$PATH" setsid fluxbox >"$home/log" 2>&1 &
manager=$!
# The manager has taken the display once it announces its desktops on the root window. The wait ends then or when
# the manager has gone; ten minutes on the wall clock only bound one that hangs, and each look is bounded too.
deadline=$(($(date +%s) + 600))
until timeout 10 xdotool get_num_desktops >/dev/null 2>&1; do
    if ! kill -0 "$manager" 2>/dev/null || [ "$(date +%s)" -ge "$deadline" ]; then
        echo "window manager stage failed: fluxbox did not take the display:"
        cat "$home/log"
        exit 1
    fi
    sleep 0.1
done
"$@"
status=$?
end_process_group "$manager" 2>/dev/null
manager=""
if [ -s "$home/setters" ]; then
    echo "window manager stage failed: fluxbox ran a wallpaper setter:"
    cat "$home/setters"
    exit 1
fi
exit "$status"
