#!/usr/bin/env bash
# Kills a save at every system call in turn (strace fault injection) and checks that the file's
# previous content is always on disk, under its name or under its .BAK name, and that a backup
# (the older one or the new one) is there at every moment. Then the same for a file with a second
# hard link, which is saved in place.
# Usage: editor_kill_save.sh BUILD_DIR. Skips when strace cannot trace here.
set -u
build=${1:?build directory}
tests="$build/tests/editor_tests"
. "$(dirname "$0")/lib/skip.sh"
[ -x "$tests" ] || skip "$tests not built"
need_strace

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
previous=$(printf 'the previous version\r\nof the notes\r\n\032')

linked=0
setup() {
  rm -rf "$work/dir"; mkdir "$work/dir"
  printf '%s' "$previous" > "$work/dir/notes.hls"
  printf 'older' > "$work/dir/notes.bak"
  [ $linked -eq 0 ] || ln "$work/dir/notes.hls" "$work/dir/twin.hls"
}
run() {  # strace arguments; sets status
  { CORVIL_KILL_SAVE_DIR="$work/dir" strace -f -o "$work/trace" "$@" \
      "$tests" --gtest_filter=EditorKillSave.SaveOnce >"$work/out" 2>&1; } 2>/dev/null
  status=$?
}
check() {  # where
  name=$(cat "$work/dir/notes.hls" 2>/dev/null; echo x); name=${name%x}
  backup=$(cat "$work/dir/notes.bak" 2>/dev/null; echo x); backup=${backup%x}
  if [ "$name" != "$previous" ] && [ "$backup" != "$previous" ]; then
    echo "LOST at $1: name=[$name] backup=[$backup]"
    lost=$((lost + 1))
  fi
  if [ ! -e "$work/dir/notes.bak" ]; then
    echo "NO BACKUP at $1: name=[$name]"
    lost=$((lost + 1))
  fi
}

for linked in 0 1; do
  # One clean run: it must save, and it tells which system calls the process makes.
  setup; run
  grep -q "PASSED" "$work/out" || { echo "the save itself failed:"; cat "$work/out"; exit 1; }
  expected=$(printf 'the previous version\r\nof the notes\r\n and the new text\032')
  name=$(cat "$work/dir/notes.hls"; echo x); name=${name%x}
  [ "$name" = "$expected" ] || { echo "the save wrote [$name]"; exit 1; }
  if [ $linked -eq 1 ]; then
    twin=$(cat "$work/dir/twin.hls"; echo x); twin=${twin%x}
    [ "$twin" = "$expected" ] || { echo "the other hard link kept [$twin]"; exit 1; }
  fi
  counts=$(sed -n 's/^[0-9]* *\([a-z0-9_]*\)(.*/\1/p' "$work/trace" | sort | uniq -c)

  # Then a kill at the k-th call of each system call in turn: every call of the run is hit once.
  lost=0; killed=0
  while read -r count call; do
    for ((k = 1; k <= count; k++)); do
      setup
      run -e trace="$call" -e inject="$call":signal=SIGKILL:when=$k
      check "call $k of $call (hard links: $linked)"
      [ $status -ne 0 ] && killed=$((killed + 1))
    done
  done <<< "$counts"
  echo "hard links $linked: killed at $killed system calls; previous content or backup lost at $lost"
  [ $lost -eq 0 ] || exit 1
done
