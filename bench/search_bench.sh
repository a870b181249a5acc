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

# Median wall time in milliseconds of $runs runs of the command.
median_ms() {
    local times=() start end
    for ((i = 0; i < runs; i++)); do
        start=$(date +%s%N)
        "$@" >/dev/null
        end=$(date +%s%N)
        times+=($(((end - start) / 1000000)))
    done
    printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}

ours() { "$build/quillora" call search_workspace - <"$1"; }
ripgrep() { rg -j1 -i -F --count-matches "$@" "$corpus"; }

compare() {
    local label=$1 query=$2
    shift 2
    args_for "$query" "$work/args.json"
    local our_total rg_total ours_ms rg_ms
    our_total=$(ours "$work/args.json" | grep -o '"matchCount":[0-9]*' | awk -F: '{s+=$2} END {print s+0}')
    rg_total=$(ripgrep "$@" | awk -F: '{s+=$NF} END {print s+0}')
    ours_ms=$(median_ms ours "$work/args.json")
    rg_ms=$(median_ms ripgrep "$@")
    printf '%-26s ours %6d ms   rg %6d ms   ratio %.2f   (matches: ours %s, rg %s)\n' \
        "$label" "$ours_ms" "$rg_ms" "$(awk -v a="$ours_ms" -v b="$rg_ms" 'BEGIN {print a / b}')" "$our_total" "$rg_total"
}

echo "search_workspace, $(wc -l <"$work/files") files, $(du -sm "$corpus" | cut -f1) MB, median of $runs runs"
compare "word \"release\"" "release" release
compare "tokens \"kernel 设计\"" "kernel 设计" -e kernel -e 设计
