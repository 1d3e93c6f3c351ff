#!/usr/bin/env bash
# Measures the game's title beside a bare SDL window under one Xvfb: time from exec to the first interactive
# frame, warm and cold; CPU at the idle title and while unfocused; resident memory. Builds nothing: build
# first with
#   cmake --preset release
#   cmake --build build/release -j3 --target content bench_title_launch bench_title_peer bench_title_game
# Usage: bench/title/measure-title.sh [--reps N] [--seconds S] [--build DIR] [--drop-caches] [--render-driver D]
# Cold starts drop the page cache of the programs' files (every file they had mapped in a warm run) and of the
# content, file by file; --drop-caches drops the whole page cache instead (root only, slows everyone else).
# --render-driver sets SDL_RENDER_DRIVER for both programs (e.g. software); SDL picks otherwise.
# The peer runs at 60 frames a second, as the idle title, and once more at 10, as the unfocused title.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build/release"
reps=3
seconds=10
drop_all=0
while [ $# -gt 0 ]; do
    case "$1" in
    --reps) reps=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --drop-caches) drop_all=1; shift ;;
    --render-driver) export SDL_RENDER_DRIVER=$2; shift 2 ;;
    *) echo "usage: $0 [--reps N] [--seconds S] [--build DIR] [--drop-caches] [--render-driver D]" >&2; exit 2 ;;
    esac
done
bin="$build/bench/title"
for program in bench_title_launch bench_title_peer bench_title_game; do
    if [ ! -x "$bin/$program" ]; then
        echo "$bin/$program is missing: build it first (see the head of this script)" >&2
        exit 1
    fi
done
if [ ! -d "$build/content" ]; then
    echo "$build/content is missing: build the content target first" >&2
    exit 1
fi

work=$(mktemp -d)
server=""
cleanup() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
server=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
if [ ! -s "$work/display" ]; then
    echo "Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi
display=$(head -n 1 "$work/display")
export DISPLAY=":$display"
export SDL_AUDIODRIVER=dummy
mkdir -p "$work/data" "$work/run" "$work/cache"
chmod 700 "$work/run"
# The cache holds what the GL driver keeps between starts (its compiled shaders).
export XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run" XDG_CACHE_HOME="$work/cache"
export QUILLAMOOR_DATA="$build/content"

# A stored user, so that every measured start goes straight to the plain title.
"$bin/bench_title_game" --store-user Bench >"$work/store.log" 2>&1 || {
    echo "storing the user failed:" >&2
    cat "$work/store.log" >&2
    exit 1
}

# run_one KIND MODE N: one start of the peer (peer: 60 frames a second, peer10: 10) or the game; its
# key=value lines go to $work/results/KIND-MODE-N.
run_one() {
    local kind=$1 mode=$2 n=$3
    local out="$work/results/$kind-$mode-$n"
    local evict=()
    if [ "$mode" = cold ]; then
        if [ "$drop_all" = 1 ]; then
            sync
            echo 3 >/proc/sys/vm/drop_caches
        else
            evict=(--evict "$work/evict-${kind%10}")
        fi
    fi
    local program=("$bin/bench_title_game")
    case "$kind" in
    peer) program=("$bin/bench_title_peer" --fps 60) ;;
    peer10) program=("$bin/bench_title_peer" --fps 10) ;;
    esac
    "$bin/bench_title_launch" "${evict[@]}" -- "${program[@]}" --seconds "$seconds" >"$out" 2>"$out.err" || {
        echo "$kind $mode run $n failed:" >&2
        cat "$out.err" >&2
        exit 1
    }
}

mkdir -p "$work/results"
# A first run of each warms the cache and lists the files a cold start must find on the disk.
QUILLAMOOR_MAPPED_LIST="$work/evict-peer" run_one peer warm 0
QUILLAMOOR_MAPPED_LIST="$work/evict-game" run_one game warm 0
echo "$build/content" >>"$work/evict-game"
echo "$work/cache" | tee -a "$work/evict-peer" >>"$work/evict-game"
for n in $(seq "$reps"); do
    for mode in warm cold; do
        run_one peer "$mode" "$n"
        run_one game "$mode" "$n"
    done
    run_one peer10 warm "$n"
done

# value FILE KEY: the number after KEY= in FILE.
value() {
    grep -oE "(^| )$2=[-0-9.]*" "$1" | head -n 1 | cut -d= -f2
}
# median of the arguments.
median() {
    printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 }
        END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
column_of() {
    local kind=$1 mode=$2 key=$3 n
    for n in $(seq "$reps"); do
        value "$work/results/$kind-$mode-$n" "$key"
    done
}

echo "renderer: $(grep -o "renderer=.*" "$work/results/peer-warm-1" | cut -d= -f2)"
echo "repetitions: $reps, measured periods: $seconds s"
echo
printf '%-44s %-30s %8s\n' "figure" "runs" "median"
row() {
    local label=$1 kind=$2 mode=$3 key=$4
    local values
    values=$(column_of "$kind" "$mode" "$key" | tr '\n' ' ')
    # shellcheck disable=SC2086
    printf '%-44s %-30s %8s\n' "$label" "$values" "$(median $values)"
}
for mode in warm cold; do
    row "peer $mode: exec to main (ms)" peer "$mode" main
    row "peer $mode: exec to first frame (ms)" peer "$mode" first_frame_ms
    row "game $mode: exec to main (ms)" game "$mode" main
    row "game $mode: exec to first frame drawn (ms)" game "$mode" first_draw
    row "game $mode: exec to first title frame (ms)" game "$mode" menu_pushed
    row "game $mode: exec to interactive title (ms)" game "$mode" first_frame_ms
done
row "peer at 60 fps: process (% core)" peer warm cpu_pct
row "peer at 10 fps: process (% core)" peer10 warm cpu_pct
row "idle title: frames a second" game warm idle_fps
row "idle title: update (% core)" game warm idle_update_pct
row "idle title: draw (% core)" game warm idle_draw_pct
row "idle title: own = update + draw (% core)" game warm idle_own_pct
row "idle title: present and loop (% core)" game warm idle_rest_pct
row "idle title: main thread (% core)" game warm idle_main_thread_pct
row "idle title: process (% core)" game warm idle_process_pct
row "unfocused: target frames a second" game warm unfocused_fps_target
row "unfocused: frames a second" game warm unfocused_fps
row "unfocused: update (% core)" game warm unfocused_update_pct
row "unfocused: draw (% core)" game warm unfocused_draw_pct
row "unfocused: present and loop (% core)" game warm unfocused_rest_pct
row "unfocused: main thread (% core)" game warm unfocused_main_thread_pct
row "unfocused: process (% core)" game warm unfocused_process_pct
row "minimised: frames drawn" game warm minimised_frames
row "minimised: process (% core)" game warm minimised_process_pct
row "peer resident (MB)" peer warm rss_mb
row "game resident at the title (MB)" game warm rss_mb
row "game peak resident (MB)" game warm hwm_mb
echo
# Every thread but the main one that took time while unfocused, name/id:% core, in each warm run.
for n in $(seq "$reps"); do
    echo "unfocused, other threads, run $n: $(grep -o "unfocused_threads=.*" "$work/results/game-warm-$n" | cut -d= -f2)"
done
evicted=$(grep evicted "$work/results/game-cold-1.err" || echo "whole page cache dropped")
echo "cold eviction before the game, run 1: $evicted"
echo

goal() {
    local label=$1 verdict=$2
    printf '%-60s %s\n' "$label" "$verdict"
}
check() {
    awk -v a="$1" -v b="$2" 'BEGIN { print (a < b) ? "met" : "NOT met" }'
}
ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'
}
# shellcheck disable=SC2046
warm_game=$(median $(column_of game warm first_frame_ms))
# shellcheck disable=SC2046
warm_peer=$(median $(column_of peer warm first_frame_ms))
# shellcheck disable=SC2046
cold_game=$(median $(column_of game cold first_frame_ms))
# shellcheck disable=SC2046
cold_peer=$(median $(column_of peer cold first_frame_ms))
# shellcheck disable=SC2046
own=$(median $(column_of game warm idle_own_pct))
# shellcheck disable=SC2046
unfocused=$(median $(column_of game warm unfocused_process_pct))
# shellcheck disable=SC2046
rss=$(median $(column_of game warm rss_mb))
warm_ratio=$(ratio "$warm_game" "$warm_peer")
cold_ratio=$(ratio "$cold_game" "$cold_peer")
goal "warm start to the interactive title: $warm_ratio x the peer (goal under 1.5)" "$(check "$warm_ratio" 1.5)"
goal "cold start to the interactive title: $cold_ratio x the peer (goal under 1.5)" "$(check "$cold_ratio" 1.5)"
goal "warm start to the interactive title: $warm_game ms (goal under 1000)" "$(check "$warm_game" 1000)"
# shellcheck disable=SC2046
warm_title=$(median $(column_of game warm menu_pushed))
# shellcheck disable=SC2046
cold_title=$(median $(column_of game cold menu_pushed))
echo "first title frame (before the main menu's fade-in): warm $(ratio "$warm_title" "$warm_peer") x the peer," \
    "cold $(ratio "$cold_title" "$cold_peer") x"
goal "own share at the idle title: $own % (goal under 5)" "$(check "$own" 5)"
# shellcheck disable=SC2046
minimised=$(median $(column_of game warm minimised_process_pct))
goal "unfocused: $unfocused % (goal under 2)" "$(check "$unfocused" 2)"
goal "minimised: $minimised % (goal under 2)" "$(check "$minimised" 2)"
goal "resident at the title: $rss MB (goal under 150)" "$(check "$rss" 150)"
