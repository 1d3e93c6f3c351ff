# shellcheck shell=sh
# Sourced by the test scripts that start processes beside the one under test (an X server, a window manager, a game
# they end): ends such a process in bounded time whatever it does with the request. An unbounded `kill; wait` hangs on
# a program that does not end on TERM (fluxbox caught in its own signal handler, whose Xlib call waits for a lock the
# call it interrupted holds), and the test with it until ctest's time-out, long after what it tests has passed.

# Whether the process $1 still runs: one that has ended and is not reaped yet does not.
process_runs() {
    end_state=$(ps -o stat= -p "$1" 2>/dev/null) && [ -n "$end_state" ] && [ "${end_state#Z}" = "$end_state" ]
}

# Waits until the child process $1 has ended, at most $2 seconds on the wall clock, so that a busy machine does not
# stretch the bound; false when it still runs then. The shell may reap it meanwhile: dash collects an ended background
# child as it waits for its next foreground command (a `ps` or a `sleep` here) and keeps its status for `wait`.
await_end() {
    end_deadline=$(($(date +%s) + $2))
    while process_runs "$1"; do
        [ "$(date +%s)" -lt "$end_deadline" ] || return 1
        sleep 0.1
    done
}

# Ends the child process $1 and reaps it: TERM, then KILL once $2 seconds (5 when not given) have passed without its
# end. The status is the child's: 143 when TERM ended it, 137 when it took KILL.
end_process() {
    end_within "$1" "$1" "${2:-5}"
}

# As end_process for a child that leads a process group of its own (started by setsid), with the rest of the group:
# TERM goes to all of it, and KILL to what is left of it once the child has ended or the grace has passed, so that
# nothing it started outlives it. Until the child has made its group (just after its start), the signals go to it alone.
end_process_group() {
    end_within "$1" "-$1" "${2:-5}"
}

# $1: the child; $2: what the signals go to (the child, or its group as "-id"); $3: the grace in seconds. KILL goes to
# the child itself only when ps has just seen it run. Once reaped, its id is free, but Linux hands ids out in turn and
# gives a freed one again only once the count has gone round all of them (pid_max, by default 32768 or more): not in
# the moment between the look and the KILL. A group's id stays taken while any process of the group runs.
end_within() {
    kill -TERM "$2" 2>/dev/null || kill -TERM "$1" 2>/dev/null
    await_end "$1" "$3"
    if [ "$2" != "$1" ]; then
        kill -KILL "$2" 2>/dev/null
    fi
    if process_runs "$1"; then
        kill -KILL "$1" 2>/dev/null
    fi
    wait "$1"
}
