#!/usr/bin/env bash
# First contentful paint of the page `quillora serve` hands out, in Chromium with an empty cache,
# against a page of one line of text from a plain server in the same run.
# Usage: bench/first_paint_bench.sh BUILD_FOLDER
set -euo pipefail
build=$(realpath "$1")
cd "$(dirname "$0")/../web"
QUILLORA_BINARY="$build/quillora" QUILLORA_WEB_DIST="$build/web-dist" node e2e/bench-first-paint.mjs
