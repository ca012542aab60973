#!/usr/bin/env bash
# Counts the directory listings of one save (strace): none where exact-case probes find the
# file and its backup, and one at most, shared by the file and its backup, where a name must be
# matched without regard to case; the same in a directory of 3000 files.
# Usage: editor_save_listing.sh BUILD_DIR. Skips when strace cannot trace here.
set -u
build=${1:?build directory}
tests="$build/tests/editor_tests"
. "$(dirname "$0")/lib/skip.sh"
[ -x "$tests" ] || skip "$tests not built"
need_strace

# A lower-case path, so that the directories on the way need no listing to resolve; made
# exclusively (mkdir fails on a name that exists).
work=/tmp/corvil-save-listing-$$-$RANDOM
mkdir "$work" || { echo "FAIL: cannot make $work"; exit 1; }
trap 'rm -rf "$work"' EXIT

failed=0
# expected listings, other files, then the files there before the save
check() {
  local expected=$1 others=$2; shift 2
  rm -rf "$work/dir"; mkdir "$work/dir"
  for ((i = 0; i < others; i++)); do : > "$work/dir/Other-$i.Hls"; done
  for name in "$@"; do printf 'previous\r\n' > "$work/dir/$name"; done
  CORVIL_KILL_SAVE_DIR="$work/dir" strace -f -o "$work/trace" -e trace=write,getdents64 \
    "$tests" --gtest_filter=EditorKillSave.SaveOnce >"$work/out" 2>&1
  grep -q "PASSED" "$work/out" || { echo "the save failed:"; cat "$work/out"; exit 1; }
  grep -q '"save ends"' "$work/trace" || { echo "no marks around the save in the trace"; exit 1; }
  # A listing ends with the getdents64 call that returns 0.
  local listings calls
  listings=$(sed -n '/"save begins"/,/"save ends"/p' "$work/trace" | grep -c 'getdents64(.*= 0$')
  calls=$(sed -n '/"save begins"/,/"save ends"/p' "$work/trace" | grep -c 'getdents64(')
  echo "save of $* beside $others files: $listings listings ($calls getdents64 calls)"
  [ "$listings" -le "$expected" ] || { echo "  expected at most $expected"; failed=1; }
}
for others in 3 3000; do
  check 0 $others notes.hls notes.bak   # exact probes answer everything
  check 1 $others notes.hls             # is there a NOTES.BAK or Notes.Bak? one listing
  check 1 $others Notes.Hls             # the file and its backup share one listing
done
exit $failed
