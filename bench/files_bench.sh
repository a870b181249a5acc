#!/usr/bin/env bash
# Workspace file services against reference tools, on corpora generated here.
#   (a) read_directory_tree over 100,000 entries against `find -L ROOT -printf '%T@ %s %p\n'`,
#       which also examines every entry;
#   (b) read_file_chunk of the first 64 KiB of a 1 GB file against the same call on a 1 MB file:
#       time per call and peak memory must not grow with the file.
# Usage: bench/files_bench.sh [BUILD_FOLDER]   (default: build in the repository)
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build}
quillora=$(cd "$build" && pwd)/quillora
runs=${FILES_BENCH_RUNS:-7}

[[ -x $quillora ]] || { echo "no quillora executable in $build (build first)" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time is needed for peak memory" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/quillora-files-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config

now_ns() { date +%s%N; }

# Median of the numbers on standard input.
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# Seconds one run of the command takes.
seconds_of() {
    local start end
    start=$(now_ns)
    "$@" >/dev/null
    end=$(now_ns)
    awk -v ns=$((end - start)) 'BEGIN { printf "%.4f\n", ns / 1e9 }'
}

# Peak resident memory of one run, in KiB.
peak_kib_of() {
    /usr/bin/time -f '%M' -o "$work/peak" "$@" >/dev/null
    cat "$work/peak"
}

# --- corpus (a): 100 folders x (9 files + 10 folders x 98 files) = 100,000 entries, named and
# sized the same way on every run; mixed Markdown, text, images, JSON and unviewable CSV.
make_tree() {
    local root=$1 top sub leaf
    mkdir -p "$root"
    for top in $(seq -w 0 99); do
        mkdir "$root/项目-$top"
        touch "$root/项目-$top"/readme-{0..8}.md
        for sub in $(seq -w 0 9); do
            leaf=$root/项目-$top/notes-$sub
            mkdir "$leaf"
            touch "$leaf"/note-{00..39}.md "$leaf"/笔记-{00..19}.txt "$leaf"/image-{00..19}.png \
                "$leaf"/data-{00..08}.json "$leaf"/table-{00..08}.csv
        done
        printf '# %s\n\n混合 ASCII 与中文的笔记。\n' "$top" >"$root/项目-$top/readme-0.md"
    done
}

# --- corpus (b): text of mixed ASCII and Chinese lines; the large file is 1 GB with its first
# 2 MB written and the rest a hole, so only what a chunk read touches costs disk.
make_text() {
    local file=$1 bytes=$2
    local line='Quillora 大文件分块读取测试 line of mixed ASCII text and 中文字符 0123456789'
    # `yes` ends on the closed pipe; that is how this pipeline is meant to stop.
    yes "$line" | head -c "$bytes" >"$file" || true
}

echo "Generating corpora in $work ..."
make_tree "$work/tree"
entries=$(find "$work/tree" -mindepth 1 | wc -l)
make_text "$work/large.md" $((2 << 20))
truncate -s 1G "$work/large.md"
make_text "$work/small.md" $((1 << 20))

tree_args="{\"rootPath\":\"$work/tree\"}"
call_tree() { "$quillora" call read_directory_tree - <<<"$tree_args"; }
find_tree() { find -L "$work/tree" -printf '%T@ %s %p\n'; }
call_chunk() { "$quillora" call read_file_chunk - <<<"{\"path\":\"$1\",\"startByte\":0,\"maxBytes\":65536}"; }
call_nothing() { "$quillora" call read_text_file - <<<"{\"path\":\"$work/tree/项目-00/readme-0.md\"}"; }

# Sanity: the answers are what they should be before they are timed.
call_tree >"$work/tree.json"
[[ $(head -c 2 "$work/tree.json") == '[{' ]] || { echo "read_directory_tree gave no tree" >&2; exit 1; }
call_chunk "$work/large.md" | grep -q '"startByte":0,"endByte":6553[0-9],.*"eof":false' \
    || { echo "read_file_chunk did not answer the first 64 KiB" >&2; exit 1; }

# Warm the page cache and the dentry cache for every corpus.
for _ in 1 2; do call_tree >/dev/null; find_tree >/dev/null; done
call_chunk "$work/large.md" >/dev/null
call_chunk "$work/small.md" >/dev/null

echo "(a) read_directory_tree over $entries entries, median of $runs runs (interleaved)"
: >"$work/ours"; : >"$work/find"; : >"$work/start"
for _ in $(seq "$runs"); do
    seconds_of call_tree >>"$work/ours"
    seconds_of find_tree >>"$work/find"
    seconds_of call_nothing >>"$work/start"
done
ours=$(median <"$work/ours")
reference=$(median <"$work/find")
start=$(median <"$work/start")
echo "    quillora call read_directory_tree: ${ours} s"
echo "    find -L ROOT -printf:              ${reference} s"
echo "    ratio: $(ratio "$ours" "$reference") (target <= 1.5)"
echo "    of which process start-up (a call reading one small note): ${start} s"

echo "(b) read_file_chunk of the first 64 KiB, median of $runs runs (interleaved)"
: >"$work/large.time"; : >"$work/small.time"; : >"$work/large.peak"; : >"$work/small.peak"
for _ in $(seq "$runs"); do
    seconds_of call_chunk "$work/large.md" >>"$work/large.time"
    seconds_of call_chunk "$work/small.md" >>"$work/small.time"
    peak_kib_of "$quillora" call read_file_chunk "{\"path\":\"$work/large.md\",\"maxBytes\":65536}" >>"$work/large.peak"
    peak_kib_of "$quillora" call read_file_chunk "{\"path\":\"$work/small.md\",\"maxBytes\":65536}" >>"$work/small.peak"
done
large_time=$(median <"$work/large.time")
small_time=$(median <"$work/small.time")
large_peak=$(median <"$work/large.peak")
small_peak=$(median <"$work/small.peak")
echo "    1 GB file: ${large_time} s per call, peak ${large_peak} KiB"
echo "    1 MB file: ${small_time} s per call, peak ${small_peak} KiB"
echo "    ratio 1 GB / 1 MB: time $(ratio "$large_time" "$small_time"), peak memory $(ratio "$large_peak" "$small_peak") (target about 1.0)"
