#!/usr/bin/env bash
# Publishing speed side by side: hlp2html (a whole web site) against hlp2txt (the same pages as
# plain text) on the compiled benchmark source (about 10 MB, 2000 pages), in a folder on the
# build's own file system, where a flush per file would show. Interleaved rounds; prints the
# median wall time of each and the ratio hlp2html / hlp2txt (goal: at most 4).
# Skips (exit 0) when the built programs are missing.
# Usage: bench/site_vs_text.sh BUILD_DIR [ROUNDS]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
rounds=${2:-5}
for program in corvilc hlp2html hlp2txt bench/compiler_bench; do
  if [ ! -x "$build/$program" ]; then
    echo "site_vs_text: $program not built in $build; skipped"
    exit 0
  fi
done
work=$(mktemp -d "$build/site-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$build/bench/compiler_bench" --write-source "$work" >/dev/null
cd "$work"
"$build/corvilc" --quiet big.hls -o big.hlp 2>/dev/null

seconds() {  # wall time of one run of the command, in seconds
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: >text.times
: >site.times
for ((round = 1; round <= rounds; round++)); do
  seconds "$build/hlp2txt" big.hlp >>text.times
  rm -rf site
  seconds "$build/hlp2html" big.hlp site >>site.times
done
[ -f site/index.html ] || { echo "site_vs_text: hlp2html made no site"; exit 1; }
pages=$(find site -name 'page-*.html' | wc -l)
text=$(median <text.times)
html=$(median <site.times)
printf 'site_vs_text: %s bytes, %d pages, %d rounds interleaved (median)\n' \
  "$(wc -c <big.hlp)" "$pages" "$rounds"
printf '  hlp2txt   %8.3f s\n  hlp2html  %8.3f s\n' "$text" "$html"
awk -v h="$html" -v t="$text" 'BEGIN { printf "  ratio hlp2html / hlp2txt = %.2f (goal <= 4)\n", h / t }'
