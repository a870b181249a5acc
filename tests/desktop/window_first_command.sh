#!/usr/bin/env bash
# Opens the real window under Xvfb with a throwaway home and passes only when the embedded
# page has loaded and its first command has been answered by the host.
set -euo pipefail
binary=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/config" "$home/data" "$home/cache" "$home/runtime"
chmod 700 "$home/runtime"

output=$(HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
  XDG_RUNTIME_DIR="$home/runtime" QUILLORA_EXIT_AFTER_FIRST_COMMAND=1 \
  timeout 120 xvfb-run -a -s "-screen 0 1400x900x24" "$binary" 2>"$home/stderr.log") || {
  echo "the window did not answer its first command" >&2
  cat "$home/stderr.log" >&2
  exit 1
}
echo "$output"
grep -q "first command load_app_config answered" <<<"$output"
# The page's first load also made the settings folder.
test -d "$home/config/com.velmo.quillora"
