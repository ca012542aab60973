#!/usr/bin/env bash
# Replays each fuzz target's committed corpus and crash inputs, then fuzzes it for a while.
# Usage: fuzz/run.sh BUILD_DIR SECONDS
set -euo pipefail
build=$(cd "$1" && pwd); seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
status=0
for dir in "$here"/*/; do
  name=$(basename "$dir")
  exe="$build/fuzz/fuzz_$name"
  [ -x "$exe" ] || continue
  corpus="$dir/corpus"; mkdir -p "$corpus"
  work=$(mktemp -d)
  echo "== fuzz_$name: replaying corpus and crash inputs"
  replay=("$corpus")
  [ -d "$dir/crashes" ] && replay+=("$dir/crashes")
  (cd "$dir" && "$exe" -runs=0 "${replay[@]}") || status=1
  echo "== fuzz_$name: fuzzing for ${seconds}s"
  (cd "$dir" && "$exe" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$work/" \
     "$work" "$corpus") || { status=1; ls "$work"; }
  rm -rf "$work"
done
exit $status
