#!/usr/bin/env bash
# Replays each fuzz target's committed corpus and crash inputs, then fuzzes it for a while.
# A replayed input that fails fails the run: those are known inputs, so the result is
# repeatable. A new finding of the timed search is kept in fuzz/<target>/findings/, shown in
# hex in the log and counted at the end; it fails the run only with FUZZ_STRICT=1, since
# whether a short search meets it is chance.
# Usage: fuzz/run.sh BUILD_DIR SECONDS
set -euo pipefail
build=$(cd "$1" && pwd); seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
status=0
findings=0
# A target is a folder with a fuzz.cpp (as fuzz/CMakeLists.txt builds them); fuzz/support holds
# what the targets share.
for source in "$here"/*/fuzz.cpp; do
  dir=$(dirname "$source")/
  name=$(basename "$dir")
  exe="$build/fuzz/fuzz_$name"
  if [ ! -x "$exe" ]; then
    echo "== fuzz_$name is not built"
    status=1
    continue
  fi
  corpus="$dir/corpus"; mkdir -p "$corpus"
  work=$(mktemp -d)
  echo "== fuzz_$name: replaying corpus and crash inputs"
  replay=("$corpus")
  [ -d "$dir/crashes" ] && replay+=("$dir/crashes")
  (cd "$dir" && "$exe" -runs=0 "${replay[@]}") || status=1
  echo "== fuzz_$name: fuzzing for ${seconds}s"
  set +e
  # A unit that runs past 30 s is kept as a timeout finding, so one slow input cannot hold the
  # run for libFuzzer's default of 20 minutes.
  (cd "$dir" && "$exe" -max_total_time="$seconds" -timeout=30 -print_final_stats=1 \
     -artifact_prefix="$work/" "$work" "$corpus" 2>&1) | grep -v -E '^#[0-9]+.*(NEW|REDUCE|pulse)'
  rc=${PIPESTATUS[0]}
  set -e
  [ "$rc" -eq 0 ] || findings=$((findings + 1))
  for found in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*; do
    [ -f "$found" ] || continue
    mkdir -p "$dir/findings"
    cp "$found" "$dir/findings/"
    echo "== FUZZ FINDING in fuzz_$name: failing input $(basename "$found"), kept in fuzz/$name/findings/:"
    od -An -tx1 -v "$found" | head -64
  done
  rm -rf "$work"
done
echo "== fuzz runs with new findings: $findings"
[ "${FUZZ_STRICT:-0}" = 1 ] && [ "$findings" -gt 0 ] && status=1
exit $status
