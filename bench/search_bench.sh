#!/usr/bin/env bash
# search_workspace against ripgrep over 10,000 generated Markdown notes (~200 MB): on one core
# (both pinned with taskset) against `rg -j1`, and on all cores against ripgrep's default
# threads; that the answers are those of the plain algorithm; and how long a save waits in
# `quillora serve` while a search runs.
# Usage: bench/search_bench.sh BUILD_FOLDER
set -euo pipefail
build=$(realpath "$1")
runs=${QUILLORA_BENCH_RUNS:-3}
cmake --build "$build" -j2 --target make_corpus search_compare quillora >/dev/null

work=$(mktemp -d)
serve_pid=
cleanup() {
    [[ -n $serve_pid ]] && kill "$serve_pid" 2>/dev/null && wait "$serve_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
corpus=$work/corpus
"$build/bench/make_corpus" "$corpus" 10000 200000000
find "$corpus" -type f -name '*.md' | LC_ALL=C sort >"$work/files"
# Warm the page cache so both sides read from memory.
xargs -a "$work/files" cat >/dev/null

args_for() {
    { printf '{"filePaths":['; awk 'NR>1{printf ","} {printf "\"%s\"", $0}' "$work/files"; printf '],"query":"%s"}' "$1"; } >"$2"
}

# "WALL CPU WALL CPU": the medians, in milliseconds, of the wall time and of the processor time
# (user and system) of $runs runs of the first command and of the second. The two take turns,
# so a burst of load elsewhere falls on both; on a busy machine the processor time is the steadier.
paired_medians_ms() {
    local first=$1 second=$2 TIMEFORMAT='%R %U %S'
    : >"$work/first.times"
    : >"$work/second.times"
    for ((i = 0; i < runs; i++)); do
        # rg answers 1 when nothing matches, which is no failure here.
        { time eval "$first" >/dev/null 2>&1 || true; } 2>>"$work/first.times"
        { time eval "$second" >/dev/null 2>&1 || true; } 2>>"$work/second.times"
    done
    awk 'function median(a, n,   i, j, t) {
            for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
            return a[int((n + 1) / 2)]
        }
        FNR == 1 && n { printf "%d %d ", median(wall, n), median(cpu, n); n = 0 }
        { n++; wall[n] = $1 * 1000; cpu[n] = ($2 + $3) * 1000 }
        END { printf "%d %d\n", median(wall, n), median(cpu, n) }' "$work/first.times" "$work/second.times"
}

ours() { "$build/quillora" call search_workspace - <"$1"; }
ours_one_core() { taskset -c 0 "$build/quillora" call search_workspace - <"$1"; }
ripgrep() { rg -i -F --count-matches "$@" "$corpus"; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

report() {
    local label=$1 reference=$2 ours_wall ours_cpu ref_wall ref_cpu
    read -r ours_wall ours_cpu ref_wall ref_cpu <<<"$3"
    printf '%s\n    wall: ours %5d ms, %s %5d ms, ratio %s\n    cpu:  ours %5d ms, %s %5d ms, ratio %s\n' "$label" \
        "$ours_wall" "$reference" "$ref_wall" "$(ratio "$ours_wall" "$ref_wall")" \
        "$ours_cpu" "$reference" "$ref_cpu" "$(ratio "$ours_cpu" "$ref_cpu")"
}

compare() {
    local label=$1 query=$2 patterns
    shift 2
    patterns=$(printf ' %q' "$@")
    args_for "$query" "$work/args.json"
    report "$label, one core (taskset -c 0)" "rg -j1" \
        "$(paired_medians_ms "ours_one_core $work/args.json" "taskset -c 0 rg -j1 -i -F --count-matches$patterns $corpus")"
    report "$label, all $(nproc) cores" "rg" "$(paired_medians_ms "ours $work/args.json" "ripgrep$patterns")"
}

echo "search_workspace, $(wc -l <"$work/files") files, $(du -sm "$corpus" | cut -f1) MB, $(nproc) cores, median of $runs runs"
echo "answers against the plain algorithm (one thread, every file lowered):"
"$build/bench/search_compare" "$work/files" release Release "kernel 设计" 设计 "ki" "notes kernel"
# Both sides must find the same occurrences of a plain word.
args_for release "$work/args.json"
our_total=$(ours "$work/args.json" | grep -o '"matchCount":[0-9]*' | awk -F: '{s += $2} END {print s + 0}')
rg_total=$(ripgrep release | awk -F: '{s += $NF} END {print s + 0}')
echo "occurrences of \"release\": ours $our_total, rg $rg_total"

printf '{"filePaths":[],"query":"x"}' >"$work/empty.json"
report "one call with no files (start-up)" "rg" "$(paired_medians_ms "ours $work/empty.json" "rg -j1 -i -F --count-matches x /dev/null")"
compare "ASCII word \"release\" (-i -F --count-matches release)" release release
compare "two tokens \"kernel 设计\" (-i -F --count-matches -e kernel -e 设计)" "kernel 设计" -e kernel -e 设计

# A save sent to `quillora serve` while a search over the corpus runs, against the same save alone.
mkdir -p "$work/home" "$work/config"
HOME=$work/home XDG_CONFIG_HOME=$work/config "$build/quillora" serve >"$work/serve.out" &
serve_pid=$!
until [[ -s $work/serve.out ]]; do sleep 0.05; done
address=$(head -1 "$work/serve.out")
port=$(sed -E 's|http://127.0.0.1:([0-9]+)/.*|\1|' <<<"$address")
cookie=$(curl -s -o /dev/null -D - "$address" | sed -nE 's/^[Ss]et-[Cc]ookie: ([^;]*);.*/\1/p')
invoke() {
    curl -s -o /dev/null -w '%{time_total}\n' -H "Content-Type: application/json" -H "Origin: http://127.0.0.1:$port" \
        -H "Cookie: $cookie" --data-binary "$1" "http://127.0.0.1:$port/api/invoke"
}
save='{"command":"write_text_file","args":{"path":"'$work'/saved.md","content":"# saved"}}'
args_for release "$work/args.json"
printf '{"command":"search_workspace","args":%s}' "$(cat "$work/args.json")" >"$work/search.json"
alone=() during=() searches=()
for ((i = 0; i < runs; i++)); do
    alone+=("$(invoke "$save")")
    invoke "@$work/search.json" >"$work/search_time" &
    searching=$!
    sleep 0.1
    during+=("$(invoke "$save")")
    wait "$searching"
    searches+=("$(cat "$work/search_time")")
done
median_of() { printf '%s\n' "$@" | sort -n | awk '{a[NR] = $1 * 1000} END {printf "%.1f", a[int((NR + 1) / 2)]}'; }
echo "a save in quillora serve, median of $runs: alone $(median_of "${alone[@]}") ms; sent 100 ms into a search of \"release\" over the corpus (which took $(median_of "${searches[@]}") ms): $(median_of "${during[@]}") ms"
