#!/usr/bin/env bash
# The editor in Chromium on `quillora serve`: opening Markdown of 100 KB to 1 MB against the
# read-only view, and typing in notes of 100 KB and 1 MB against a 2 KB note, all in one run.
# The longest main-thread task while the page takes large pastes and opens one-line 10 MB files.
# Then opening the same notes in the desktop window (WebKitGTK) under Xvfb, when it can start.
# Usage: bench/editor_bench.sh BUILD_FOLDER
set -euo pipefail
build=$(realpath "$1")
cd "$(dirname "$0")/../web"
QUILLORA_BINARY="$build/quillora" node e2e/bench-editor.mjs --skip-huge
QUILLORA_BINARY="$build/quillora" node e2e/bench-freezes.mjs
# The window test support starts its own Xvfb around WebKitWebDriver.
if [ -x /usr/bin/WebKitWebDriver ] && command -v xvfb-run >/dev/null; then
    QUILLORA_BINARY="$build/quillora" node e2e/bench-editor-desktop.mjs
fi
