#!/usr/bin/env bash
# The desktop window beside Chromium on the same served workspace, row by row, with the window's
# time as a multiple of Chromium's: page load to roots and cards, switching folders, opening a
# note, a 262 KB note until editable, a wheel step over an 8.4 MB HTML file (and the same step
# with its text hidden); and the window's launch to its roots painted. Needs WebKitWebDriver and
# Xvfb; skipped without them.
# Usage: bench/window_vs_chromium_bench.sh BUILD_FOLDER
set -euo pipefail
build=$(realpath "$1")
cd "$(dirname "$0")/../web"
if [ ! -x /usr/bin/WebKitWebDriver ] || ! command -v xvfb-run >/dev/null; then
    echo "window beside Chromium: skipped, no WebKitWebDriver or Xvfb"
    exit 0
fi
QUILLORA_BINARY="$build/quillora" node e2e/bench-window-vs-chromium.mjs "${QUILLORA_BENCH_RUNS:-5}"
