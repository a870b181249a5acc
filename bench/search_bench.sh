#!/usr/bin/env bash
# search_workspace against ripgrep over 10,000 generated Markdown notes (~200 MB).
# Usage: bench/search_bench.sh BUILD_FOLDER
set -euo pipefail
build=$(realpath "$1")
runs=${QUILLORA_BENCH_RUNS:-5}
cmake --build "$build" --target make_corpus quillora >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
corpus=$work/corpus
"$build/bench/make_corpus" "$corpus" 10000 200000000
find "$corpus" -type f -name '*.md' | LC_ALL=C sort >"$work/files"
# Warm the page cache so both sides read from memory.
xargs -a "$work/files" cat >/dev/null

args_for() {
    { printf '{"filePaths":['; awk 'NR>1{printf ","} {printf "\"%s\"", $0}' "$work/files"; printf '],"query":"%s"}' "$1"; } >"$2"
}

# "WALL CPU": the medians, in milliseconds, of the wall time and of the processor time (user
# and system) of $runs runs of the command. On a busy machine the processor time is the steadier.
medians_ms() {
    local samples=$work/samples TIMEFORMAT='%R %U %S'
    : >"$samples"
    for ((i = 0; i < runs; i++)); do
        # rg answers 1 when nothing matches, which is no failure here.
        { time "$@" >/dev/null || true; } 2>>"$samples"
    done
    awk '{wall[NR] = $1 * 1000; cpu[NR] = ($2 + $3) * 1000}
        function median(a, n,   i, j, t) {
            for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
            return a[int((n + 1) / 2)]
        }
        END {printf "%d %d\n", median(wall, NR), median(cpu, NR)}' "$samples"
}

ours() { "$build/quillora" call search_workspace - <"$1"; }
ripgrep() { rg -j1 -i -F --count-matches "$@" "$corpus"; }

report() {
    local label=$1 ours_wall ours_cpu rg_wall rg_cpu
    read -r ours_wall ours_cpu <<<"$2"
    read -r rg_wall rg_cpu <<<"$3"
    printf '%s\n    wall: ours %5d ms, rg %5d ms, ratio %.2f\n    cpu:  ours %5d ms, rg %5d ms, ratio %.2f\n' "$label" \
        "$ours_wall" "$rg_wall" "$(awk -v a="$ours_wall" -v b="$rg_wall" 'BEGIN {print a / b}')" \
        "$ours_cpu" "$rg_cpu" "$(awk -v a="$ours_cpu" -v b="$rg_cpu" 'BEGIN {print a / b}')"
}

compare() {
    local label=$1 query=$2
    shift 2
    args_for "$query" "$work/args.json"
    report "$label" "$(medians_ms ours "$work/args.json")" "$(medians_ms ripgrep "$@")"
}

echo "search_workspace, $(wc -l <"$work/files") files, $(du -sm "$corpus" | cut -f1) MB, median of $runs runs"
# Both sides must find the same occurrences of a plain word.
args_for release "$work/args.json"
our_total=$(ours "$work/args.json" | grep -o '"matchCount":[0-9]*' | awk -F: '{s += $2} END {print s + 0}')
rg_total=$(ripgrep release | awk -F: '{s += $NF} END {print s + 0}')
echo "occurrences of \"release\": ours $our_total, rg $rg_total"

printf '{"filePaths":[],"query":"x"}' >"$work/empty.json"
report "one call with no files (start-up)" "$(medians_ms ours "$work/empty.json")" "$(medians_ms rg -j1 -i -F --count-matches x /dev/null)"
compare "ASCII word \"release\" (rg -i -F --count-matches release)" release release
compare "two tokens \"kernel 设计\" (rg -i -F --count-matches -e kernel -e 设计)" "kernel 设计" -e kernel -e 设计
