#!/usr/bin/env bash
# Runs one fuzz target from its committed seeds (fuzz/corpus/<target>/) without touching them:
# libFuzzer adds what it finds to the first corpus folder, which is $FUZZ_WORK_CORPUS when set
# (kept between long runs) or else a throwaway folder. Crash inputs are written as
# ${FUZZ_ARTIFACTS:-$PWD}/crash-<target>-<hash>. Further arguments go to libFuzzer.
set -euo pipefail
binary=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
name=$(basename "$binary")

options=()
case $name in
  command_args_fuzzer | settings_reader_fuzzer | trash_index_reader_fuzzer) options+=(-dict="$here/json.dict") ;;
esac

work=${FUZZ_WORK_CORPUS:-}
if [ -z "$work" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work" "${FUZZ_ARTIFACTS:-$PWD}"
"$binary" "${options[@]}" "$@" -artifact_prefix="${FUZZ_ARTIFACTS:-$PWD}/crash-$name-" "$work" "$here/corpus/$name"
