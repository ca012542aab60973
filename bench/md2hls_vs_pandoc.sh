#!/usr/bin/env bash
# md2hls's speed side by side, on 1 MB of real Markdown (the *.md files of Debian packages): md2hls against pandoc -f gfm -t plain (goal: at
# least 10 times faster) and against cmark-gfm -t plaintext, the parser's own rendering and so
# the floor (goal: at most 3 times slower). Times with hyperfine; prints the mean of each and
# the two ratios. Skips (exit 0) when a tool or the built program is missing.
# Usage: bench/md2hls_vs_pandoc.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
for tool in pandoc cmark-gfm hyperfine python3; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "md2hls_vs_pandoc: $tool not installed; skipped"
    exit 0
  fi
done
if [ ! -x "$build/md2hls" ]; then
  echo "md2hls_vs_pandoc: md2hls not built in $build; skipped"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The documents of the packages the real-document test converts, in a fixed order, repeated
# until there is 1 MB, cut at the last line end before it.
packages=(zstd man-db psmisc procps t1utils shared-mime-info python3-pip tcl8.6 bash-completion
          openssl pkgconf-bin pkgconf entr rsync iso-codes nlohmann-json3-dev libbenchmark-dev
          lintian pandoc)
size=1000000
for p in "${packages[@]}"; do
  dpkg -L "$p" 2>/dev/null | grep -E '^/usr/share/doc/.*\.md(\.gz)?$' || true
done | sort >"$work/files"
: >"$work/one.md"
while read -r f; do
  [ -f "$f" ] && { zcat -f "$f"; printf '\n'; } >>"$work/one.md"
done <"$work/files"
python3 - "$work/one.md" "$work/all.md" "$size" <<'PY'
import sys
one = open(sys.argv[1], "rb").read()
size = int(sys.argv[3])
data = b""
while one and len(data) < size:
    data += one
data = data[:size]
open(sys.argv[2], "wb").write(data[:data.rfind(b"\n") + 1])
PY
bytes=$(wc -c <"$work/all.md")
if [ "$bytes" -lt $((size * 9 / 10)) ]; then
  echo "md2hls_vs_pandoc: the packages' Markdown files are not installed; skipped"
  exit 0
fi

cd "$work"
hyperfine --style basic --warmup 2 --runs 10 --export-json times.json \
  -n md2hls "$build/md2hls -w all.md -o out.hls" \
  -n pandoc "pandoc -f gfm -t plain all.md -o out.txt" \
  -n cmark-gfm "cmark-gfm -e table -e strikethrough -e autolink -e tasklist -t plaintext all.md" \
  >/dev/null
python3 - "$bytes" <<'PY'
import json, sys
runs = {r["command"]: r["mean"] for r in json.load(open("times.json"))["results"]}
bytes_ = int(sys.argv[1])
for name in ("md2hls", "pandoc", "cmark-gfm"):
    print("%-10s %8.1f ms  %6.1f MB/s" % (name, runs[name] * 1000, bytes_ / runs[name] / 1e6))
faster = runs["pandoc"] / runs["md2hls"]
slower = runs["md2hls"] / runs["cmark-gfm"]
print("on %d bytes: md2hls is %.1fx faster than pandoc -f gfm -t plain (goal >= 10)" % (bytes_, faster))
print("            md2hls takes %.1fx the time of cmark-gfm -t plaintext (goal <= 3)" % slower)
PY
