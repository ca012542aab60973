#!/usr/bin/env bash
# Ends a compile that replaces an existing output at every system call in turn (strace fault
# injection): SIGKILL at each call leaves the old or the new output, whole; SIGTERM, SIGHUP and
# SIGINT at each call also leave no temporary file behind.
# Usage: corvilc_kill_compile.sh BUILD_DIR. Skips when strace cannot trace here.
set -u
build=${1:?build directory}
corvilc="$build/corvilc"
. "$(dirname "$0")/lib/skip.sh"
[ -x "$corvilc" ] || skip "$corvilc not built"
need_strace

# The leak checker of a sanitizer build cannot run under a tracer.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/src"
{
  printf '!CATEGORY=Main "The main category"\r\n!AUTOPAGE\r\n'
  for i in $(seq 1 400); do printf 'Line %d of the main source with ~(PART)a link~ in it\r\n' "$i"; done
  printf '!INCLUDE part\r\n'
} > "$work/src/doc.hls"
{
  printf '!CATEGORY=Part\r\n'
  for i in $(seq 1 10); do printf 'Part line %d\r\n' "$i"; done
} > "$work/src/part.hls"
printf 'the old output' > "$work/old.hlp"

setup() {
  rm -rf "$work/dir"; cp -r "$work/src" "$work/dir"
  cp "$work/old.hlp" "$work/dir/doc.hlp"
}
run() {  # strace arguments; sets status
  { (cd "$work/dir" && strace -f -o "$work/trace" "$@" "$corvilc" -q doc.hls \
      >"$work/out" 2>&1); } 2>/dev/null
  status=$?
}

# One clean run: it must compile, and it tells which system calls the process makes.
setup; run
[ $status -eq 0 ] || { echo "the compile itself failed:"; cat "$work/out"; exit 1; }
cp "$work/dir/doc.hlp" "$work/new.hlp"
cmp -s "$work/new.hlp" "$work/old.hlp" && { echo "the compile wrote the old bytes"; exit 1; }
# The compile's own calls: from its first look at the source on (not the program's loading).
first=$(grep -n -v execve "$work/trace" | grep -m1 'doc\.hls"' | cut -d: -f1)
calls() {  # each system call: its calls before the compile's first line, and in all
  awk -v first="$first" 'match($0, /^[0-9]+ +[a-z0-9_]+\(/) {
      name = substr($0, RSTART, RLENGTH - 1); sub(/^[0-9]+ +/, "", name)
      if (NR < first) before[name]++; all[name]++ }
    END { for (c in all) print before[c] + 0, all[c], c }' "$work/trace"
}
counts=$(calls)

bad=0; killed=0; left=0
check() {  # where
  if ! cmp -s "$work/dir/doc.hlp" "$work/old.hlp" && ! cmp -s "$work/dir/doc.hlp" "$work/new.hlp"
  then
    echo "BROKEN at $1: $(head -c 40 "$work/dir/doc.hlp" 2>/dev/null | od -c | head -2)"
    bad=$((bad + 1))
  fi
}
others() {  # the files of the directory besides the sources and the output
  ls -A "$work/dir" | grep -v -x -e doc.hls -e part.hls -e doc.hlp
}

# SIGKILL at the k-th call of each system call: the output is the old or the new file.
while read -r from count call; do
  for ((k = from + 1; k <= count; k++)); do
    setup
    run -e trace="$call" -e inject="$call":signal=SIGKILL:when=$k
    check "SIGKILL at call $k of $call"
    [ $status -ne 0 ] && killed=$((killed + 1))
  done
done <<< "$counts"
# What a killed compile leaves never stops the next one.
run
[ $status -eq 0 ] && cmp -s "$work/dir/doc.hlp" "$work/new.hlp" || {
  echo "a compile after the kills failed"; bad=$((bad + 1)); }

# The catchable signals: besides, nothing is left behind. SIGTERM at every call; SIGHUP and
# SIGINT, which take the same way, at every call that works on a file.
caught=0
for sig in SIGTERM SIGHUP SIGINT; do
  while read -r from count call; do
    if [ $sig != SIGTERM ]; then
      case $call in openat|write|pwrite64|fsync|close|rename|link|unlink) ;; *) continue ;; esac
    fi
    for ((k = from + 1; k <= count; k++)); do
      setup
      run -e trace="$call" -e inject="$call":signal=$sig:when=$k
      check "$sig at call $k of $call"
      [ $status -ne 0 ] && caught=$((caught + 1))
      if [ -n "$(others)" ]; then
        echo "LEFT at $sig, call $k of $call: $(others | tr '\n' ' ')"
        left=$((left + 1))
      fi
    done
  done <<< "$counts"
done
echo "killed at $killed system calls, ended by a signal at $caught;" \
     "broken output at $bad, files left at $left"
[ $bad -eq 0 ] && [ $left -eq 0 ] && [ $killed -gt 0 ] && [ $caught -gt 0 ]
