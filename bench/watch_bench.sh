#!/usr/bin/env bash
# Latency from a change on disk to its JSON line from `quillora watch`: the median over many
# single changes, beside the floor of the measuring loop itself (the same write and read
# through a plain `cat` pipe).
# Usage: bench/watch_bench.sh [BUILD_FOLDER]   (default: build in the repository;
#        WATCH_BENCH_CHANGES sets the number of changes, default 50)
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build}
quillora=$(cd "$build" && pwd)/quillora
changes=${WATCH_BENCH_CHANGES:-50}
[[ -x $quillora ]] || { echo "no quillora executable in $build (build first)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/quillora-watch-bench-XXXXXX")
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

microseconds() { local t=$1; echo "${t/[.,]/}"; }

median() { sort -n | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.3f", m / 1000 }'; }

mkdir "$work/root"
for i in $(seq 1 "$changes"); do : > "$work/root/note-$i.md"; done

# The watcher, read line by line through a fifo.
mkfifo "$work/events"
"$quillora" watch "$work/root" > "$work/events" 2> "$work/watch.err" &
pids+=($!)
exec 3< "$work/events"
for _ in $(seq 1 500); do grep -q '^watching' "$work/watch.err" && break; sleep 0.01; done
grep -q '^watching' "$work/watch.err" || { echo "quillora watch did not start:" >&2; cat "$work/watch.err" >&2; exit 1; }

watch_samples=()
for i in $(seq 1 "$changes"); do
    start=$EPOCHREALTIME
    echo "change $i" >> "$work/root/note-$i.md"
    while IFS= read -r -u 3 line; do
        [[ $line == *"/note-$i.md\""* ]] && break
    done
    end=$EPOCHREALTIME
    watch_samples+=($(( $(microseconds "$end") - $(microseconds "$start") )))
done

# The floor: a line through another process and back, with the same shell machinery.
mkfifo "$work/to_cat" "$work/from_cat"
cat < "$work/to_cat" > "$work/from_cat" &
pids+=($!)
exec 4> "$work/to_cat" 5< "$work/from_cat"
pipe_samples=()
for i in $(seq 1 "$changes"); do
    start=$EPOCHREALTIME
    echo "change $i" >&4
    IFS= read -r -u 5 line
    end=$EPOCHREALTIME
    pipe_samples+=($(( $(microseconds "$end") - $(microseconds "$start") )))
done

watch_median=$(printf '%s\n' "${watch_samples[@]}" | median)
pipe_median=$(printf '%s\n' "${pipe_samples[@]}" | median)
echo "watch latency, change on disk to printed line ($changes changes)"
printf '  quillora watch    median %s ms\n' "$watch_median"
printf '  pipe round trip   median %s ms (the measuring loop'"'"'s own floor)\n' "$pipe_median"
awk -v w="$watch_median" -v p="$pipe_median" 'BEGIN { if (p > 0) printf "  ratio             %.1fx\n", w / p }'
