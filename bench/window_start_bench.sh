#!/usr/bin/env bash
# The desktop window's start under Xvfb: from launching `quillora` to its first command
# answered (the page's settings load), against the same binary showing a blank page whose only
# script sends that same command (QUILLORA_DEV_URL), in turns, median of several runs each.
# Usage: bench/window_start_bench.sh BUILD_FOLDER
set -euo pipefail
build=$(realpath "$1")
runs=${QUILLORA_BENCH_RUNS:-5}
if ! command -v Xvfb >/dev/null; then
    echo "window start: skipped, no Xvfb"
    exit 0
fi

work=$(mktemp -d)
xvfb_pid=
cleanup() {
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/home" "$work/config" "$work/data" "$work/cache" "$work/runtime"
chmod 700 "$work/runtime"
# One display for every run, so its start is no part of the figures.
Xvfb -displayfd 3 -screen 0 1400x900x24 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
until [[ -s $work/display ]]; do sleep 0.05; done
display=:$(head -1 "$work/display")

blank_page='data:text/html,<!doctype html><title>blank</title><p>blank</p><script>window.quilloraHost.invoke("load_app_config", {})</script>'

# Milliseconds from launch to the line the window prints when its first command is answered.
first_answer_ms() {
    local start line window_pid
    rm -f "$work/output"
    mkfifo "$work/output"
    start=$(date +%s%N)
    # No session bus: WebKit's sandbox would otherwise write its portal file at the root.
    env -u DBUS_SESSION_BUS_ADDRESS DISPLAY="$display" HOME="$work/home" XDG_CONFIG_HOME="$work/config" \
        XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/runtime" \
        QUILLORA_EXIT_AFTER_FIRST_COMMAND=1 "$@" timeout 60 "$build/quillora" >"$work/output" 2>/dev/null &
    window_pid=$!
    exec {window}<"$work/output"
    read -r line <&"$window" || true
    local elapsed=$((($(date +%s%N) - start) / 1000000))
    # Kept open until the window has quit, so its later lines never meet a closed pipe.
    wait "$window_pid" || true
    exec {window}<&-
    [[ $line == *"first command"* ]] || { echo "the window answered no command: $line" >&2; return 1; }
    echo "$elapsed"
}

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

# One untimed start of each warms the disk cache.
first_answer_ms >/dev/null
first_answer_ms QUILLORA_DEV_URL="$blank_page" >/dev/null
app=() blank=()
for ((i = 0; i < runs; i++)); do
    app+=("$(first_answer_ms)")
    blank+=("$(first_answer_ms QUILLORA_DEV_URL="$blank_page")")
done
app_median=$(median "${app[@]}")
blank_median=$(median "${blank[@]}")
echo "window start under Xvfb, launch to first command answered, median of $runs:"
echo "    the app's page: $app_median ms (runs: ${app[*]})"
echo "    reference, a blank page sending the same command: $blank_median ms (runs: ${blank[*]})"
awk -v a="$app_median" -v b="$blank_median" 'BEGIN {printf "    ratio %.2f\n", a / b}'
