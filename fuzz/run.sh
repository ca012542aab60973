#!/usr/bin/env bash
# Replays each fuzz target's committed corpus and crash inputs, then fuzzes it for a while.
# An input that fails is kept in fuzz/<target>/findings/ and shown in hex in the log.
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
  set +e
  (cd "$dir" && "$exe" -max_total_time="$seconds" -print_final_stats=1 \
     -artifact_prefix="$work/" "$work" "$corpus" 2>&1) | grep -v -E '^#[0-9]+.*(NEW|REDUCE|pulse)'
  rc=${PIPESTATUS[0]}
  set -e
  [ "$rc" -eq 0 ] || status=1
  for found in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*; do
    [ -f "$found" ] || continue
    status=1
    mkdir -p "$dir/findings"
    cp "$found" "$dir/findings/"
    echo "== fuzz_$name: failing input $(basename "$found"), kept in fuzz/$name/findings/:"
    od -An -tx1 -v "$found" | head -64
  done
  rm -rf "$work"
done
exit $status
