#!/usr/bin/env bash
# Compile speed side by side: corvilc on the benchmark's worst-case help source (about 10 MB,
# 2000 pages) against makeinfo (Debian package texinfo) on a generated manual of similar size:
# 2000 sections of 23 lines with cross references and markup. Prints MB/s for both and the ratio.
# Skips (exit 0) when makeinfo or the built programs are missing.
# Usage: bench/compiler_vs_makeinfo.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
if ! command -v makeinfo >/dev/null 2>&1; then
  echo "compiler_vs_makeinfo: makeinfo not installed (apt-get install texinfo); skipped"
  exit 0
fi
if [ ! -x "$build/corvilc" ] || [ ! -x "$build/bench/compiler_bench" ]; then
  echo "compiler_vs_makeinfo: corvilc or compiler_bench not built in $build; skipped"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/bench/compiler_bench" --write-source "$work"
awk 'BEGIN {
  print "\\input texinfo"
  print "@setfilename manual.info"
  print "@settitle Generated manual"
  print "@node Top"
  print "@top Generated manual"
  print ""
  for (c = 1; c <= 20; c++) {
    printf "@node Chapter %d\n@chapter Chapter %d\n\n", c, c
    for (p = 1; p <= 100; p++) {
      printf "@node Page %d %d\n@section Page %d of chapter %d\n\n", c, p, p, c
      for (l = 0; l < 23; l++) {
        t = (c + l) % 20 + 1
        printf "See @ref{Page %d 1} for @emph{more} about @code{item %d} and @strong{colour} ", t, l
        printf "======, then the words of text that fill the line to the full width of the "
        printf "window, with @samp{samples} and @var{variables}; also @ref{Chapter %d}.\n", t
      }
      print ""
    }
  }
  print "@bye"
}' > "$work/manual.texi"

best() {  # best wall time of three runs of the command, in seconds
  local best=""
  for _ in 1 2 3; do
    local start end t
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    t=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }')
    if [ -z "$best" ] || awk -v t="$t" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$t; fi
  done
  echo "$best"
}

cd "$work"
help_bytes=$(cat big.hls big_inc.hls | wc -c)
texi_bytes=$(wc -c < manual.texi)
t_corvilc=$(best "$build/corvilc" --quiet big.hls)
t_makeinfo=$(best makeinfo --no-split --no-validate --force -o manual.info manual.texi)
[ -f big.hlp ] || { echo "compiler_vs_makeinfo: corvilc wrote no file"; exit 1; }
awk -v hb="$help_bytes" -v tb="$texi_bytes" -v tc="$t_corvilc" -v tm="$t_makeinfo" 'BEGIN {
  mc = hb / 1e6 / tc; mm = tb / 1e6 / tm
  printf "%-10s %10s %10s %10s\n", "program", "source MB", "seconds", "MB/s"
  printf "%-10s %10.2f %10.3f %10.1f\n", "corvilc", hb / 1e6, tc, mc
  printf "%-10s %10.2f %10.3f %10.1f\n", "makeinfo", tb / 1e6, tm, mm
  printf "corvilc is %.1f times faster per megabyte\n", mc / mm
}'
