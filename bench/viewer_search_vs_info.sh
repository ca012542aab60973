#!/usr/bin/env bash
# Searching a 2000-page help file in runview, side by side with the info reader searching an
# info file of the same text, both for a string that occurs nowhere. Each program is run with
# and without the search; the difference is the search time, reported per megabyte.
# Usage: bench/viewer_search_vs_info.sh BUILD_DIR [RUNS]
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
runs=${2:-5}
if ! command -v info >/dev/null || ! command -v tmux >/dev/null; then
  echo "SKIP: the info reader or tmux is not installed"; exit 0
fi
runview=$build/runview
gen=$build/bench/viewer_search_bench
[ -x "$gen" ] || gen=$build/viewer_search_bench
[ -x "$runview" ] && [ -x "$gen" ] || { echo "SKIP: build runview and viewer_search_bench first"; exit 0; }

work=$(mktemp -d)
sock="vps-bench-$$"
trap 'tmux -L "$sock" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
"$gen" --write-help="$work/big.hlp"
"$gen" --write-info="$work/big.info"

now() { date +%s%N; }

# runview headless: the key script searches, waits out " Not found. <ESC>" and quits.
runview_once() {
  local keys=$1 start end
  start=$(now)
  CORVIL_KEYS="$keys" CORVIL_SCREEN=/dev/null "$runview" "$work/big.hlp" >/dev/null 2>&1 || true
  end=$(now)
  echo $(( (end - start) / 1000 ))
}

# info in an 80 x 25 tmux pane, its keys read from a file; the pane's command times it.
info_once() {
  local keys=$1 out="$work/info.time"
  printf '%b' "$keys" > "$work/keys"
  rm -f "$out"
  tmux -L "$sock" -f /dev/null new-session -d -x 80 -y 25 \
    "s=\$(date +%s%N); info --restore='$work/keys' -f '$work/big.info'; \
     e=\$(date +%s%N); echo \$(( (e - s) / 1000 )) > '$out'"
  for _ in $(seq 1 3000); do [ -s "$out" ] && break; sleep 0.01; done
  cat "$out"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

measure() {  # function, keys with search, keys without
  local with without
  with=$(for _ in $(seq "$runs"); do "$1" "$2"; done | median)
  without=$(for _ in $(seq "$runs"); do "$1" "$3"; done | median)
  echo "$with $without"
}

read -r rv_with rv_without < <(measure runview_once '<F3>zzzz<Enter><Esc><Esc>' '<Esc>')
read -r in_with in_without < <(measure info_once 'szzzz\rq' 'q')
hlp_size=$(stat -c %s "$work/big.hlp")
info_size=$(stat -c %s "$work/big.info")

awk -v a="$rv_with" -v b="$rv_without" -v c="$in_with" -v d="$in_without" \
    -v hs="$hlp_size" -v is="$info_size" 'BEGIN {
  rv = a - b; inf = c - d; if (rv < 1) rv = 1; if (inf < 1) inf = 1
  rvr = hs / rv; infr = is / inf   # bytes per microsecond = MB/s
  printf "runview: %d bytes, run %d us, without search %d us, search %d us: %.0f MB/s\n", hs, a, b, rv, rvr
  printf "info:    %d bytes, run %d us, without search %d us, search %d us: %.0f MB/s\n", is, c, d, inf, infr
  printf "runview searches %.1f times as fast per byte as info (aim: at least 1)\n", rvr / infr
}'
