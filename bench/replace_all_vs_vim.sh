#!/usr/bin/env bash
# Replace-all without asking, side by side: the real corvil (^Q ^A, options GN) against vim
# (:%s/a/.../g) on the same text, each in an 80 x 25 pseudo-terminal with TERM=xterm-256color,
# at 188 to 3008 matches (one "a" in 16 bytes), growing the text (a by aaaa) and keeping its
# length (a by b). The time is that from the last key to the end of the program's first burst
# of output (bench/pty_keys), the median of several rounds taken in turn.
# Goal: corvil within 2 x vim at 3008 matches, for both replaces.
# vim comes from Debian; it is installed here when missing (as root).
# Usage: bench/replace_all_vs_vim.sh BUILD_DIR [ROUNDS]
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
rounds=${2:-5}
pty=$build/bench/pty_keys
[ -x "$pty" ] || pty=$build/pty_keys
[ -x "$pty" ] && [ -x "$build/corvil" ] || { echo "SKIP: build corvil and pty_keys first"; exit 0; }
if ! command -v vim >/dev/null; then
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq vim >/dev/null
  else
    echo "SKIP: vim is missing (apt-get install vim)"; exit 0
  fi
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# time SETUP MEASURE COMMAND...: the milliseconds of pty_keys.
time_of() {
  local line
  line=$("$pty" "$1" "$2" -- "${@:3}")
  echo "${line##*ms=}"
}
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

printf '%-8s %-10s %10s %10s %8s\n' matches replace corvil vim ratio
status=0
for matches in 188 376 752 1504 3008; do
  awk -v n="$matches" 'BEGIN { for (i = 0; i < n; ++i) printf (i % 4 == 3 ? "topic link a\n" : "help pick a key ") }' \
    > text.hls
  for replacement in aaaa b; do
    ours=() theirs=()
    for ((r = 0; r < rounds; ++r)); do
      cp text.hls a.hls
      ours+=("$(time_of "\\x11\\x01|a\\r|$replacement\\r" 'gn\r' "$build/corvil" a.hls)")
      cp text.hls b.hls
      theirs+=("$(time_of '' ":%s/a/$replacement/g\\r" vim --clean -n -i NONE b.hls)")
    done
    o=$(printf '%s\n' "${ours[@]}" | median)
    t=$(printf '%s\n' "${theirs[@]}" | median)
    ratio=$(awk -v a="$o" -v b="$t" 'BEGIN { printf "%.2f", a / b }')
    verdict=""
    if [ "$matches" = 3008 ]; then
      verdict=$(awk -v a="$o" -v b="$t" 'BEGIN { print (a <= 2 * b ? "met" : "MISSED") }')
      [ "$verdict" = met ] || status=1
    fi
    printf '%-8s %-10s %8.2f ms %8.2f ms %8s %s\n' "$matches" "a by $replacement" "$o" "$t" \
      "$ratio" "$verdict"
  done
done
exit $status
