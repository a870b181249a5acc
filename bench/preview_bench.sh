#!/usr/bin/env bash
# read_file_preview over 10,000 generated Markdown notes: files per second, against opening
# each file and reading the same 4096 bytes. Usage: bench/preview_bench.sh BUILD_FOLDER
set -euo pipefail
build=$(realpath "$1")
cmake --build "$build" --target make_corpus preview_bench >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
corpus=$work/corpus
"$build/bench/make_corpus" "$corpus" 10000 60000000
# Warm the page cache so both sides read from memory.
find "$corpus" -type f -exec cat {} + >/dev/null

"$build/bench/preview_bench" "$corpus" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_format=csv 2>/dev/null >"$work/figures.csv"
awk -F, '$1 ~ /_median"?$/ {gsub(/"/, "", $1); sub(/\/real_time_median$/, "", $1); rate[$1] = $7}
    END {
        ours = rate["read_file_preview_of_every_note"]; floor = rate["open_and_read_head_of_every_note"]
        printf "read_file_preview, 10000 files (median of 5): %.0f files/s\n", ours
        printf "open + read 4096 bytes + close, same files:  %.0f files/s (preview at %.0f%% of that rate)\n", floor, 100 * ours / floor
    }' "$work/figures.csv"
