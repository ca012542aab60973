#!/usr/bin/env bash
# md2hls on real documents nobody on the team wrote: every Markdown file under /usr/share/doc of
# a fixed list of Debian packages (installed by tools/setup.sh, which .ci/run runs) and every section-1 man page they ship
# (mdoc pages through mandoc -T markdown, man(7) pages through pandoc -f man -t gfm) converts,
# compiles with no error and opens in a headless runview; the words of cmark-gfm's plain-text
# rendering of each Markdown file appear, in order, in hlp2txt of its help file. Prints the
# counts, the warnings by kind and the largest files. Skips (77) where a package is missing.
# Usage: tests/install/md2hls_real_docs.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/lib/skip.sh"

# Small packages whose /usr/share/doc holds *.md files and most of which ship section-1 pages:
# man(7) pages from most, mdoc pages from entr and pkgconf.
packages=(zstd man-db psmisc procps t1utils shared-mime-info python3-pip tcl8.6 bash-completion
          openssl pkgconf-bin pkgconf entr rsync iso-codes nlohmann-json3-dev libbenchmark-dev
          lintian pandoc)
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -qE ' ok (installed|half-|trigger|unpacked)' ||
    skip "package $p is not installed"
done
for tool in mandoc pandoc cmark-gfm python3; do
  command -v "$tool" >/dev/null || skip "no $tool"
done
for program in md2hls corvilc hlp2txt runview; do
  [ -x "$build/$program" ] || { echo "FAIL: $build/$program not built"; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/md" "$work/man"

# The documents, each copied out under a name of its package: NAME.md, or PAGE.1.md for a page.
: >"$work/list"
for p in "${packages[@]}"; do
  { dpkg -L "$p" | grep -E '^/usr/share/doc/.*\.md(\.gz)?$' || true; } | while read -r f; do
    [ -f "$f" ] || continue
    name="$p--$(basename "${f%.gz}")"
    zcat -f "$f" >"$work/md/$name"
    echo "md $name $f" >>"$work/list"
  done
  # Section-1 pages, each file once (links to a page are the page).
  { dpkg -L "$p" | grep -E '^/usr/share/man/man1/[^/]+\.1[^/]*$' || true; } | while read -r f; do
    [ -f "$f" ] && [ ! -L "$f" ] || continue
    page=$(basename "$f"); page=${page%.gz}
    zcat -f "$f" >"$work/man/$page.src"
    grep -q '^\.so ' "$work/man/$page.src" && continue  # a page that only includes another
    echo "man $page.md $f" >>"$work/list"
  done
done

# One document: Markdown (a man page first turned into it), md2hls, corvilc, runview.
convert_one() {
  local kind=$1 name=$2 src=$3 dir
  if [ "$kind" = man ]; then
    dir=$work/man
    local page=${name%.md}
    if grep -q '^\.Dd' "$dir/$page.src"; then
      mandoc -T markdown "$dir/$page.src" >"$dir/$name" 2>/dev/null ||
        { echo "FAIL $src: mandoc"; return; }
    elif ! pandoc -f man -t gfm "$dir/$page.src" -o "$dir/$name" 2>/dev/null; then
      # A page pandoc cannot read (tables it does not know, conditionals): mandoc's own
      # rendering of it, as preformatted text.
      {
        echo '```'
        mandoc -T utf8 -O width=78 "$dir/$page.src" 2>/dev/null | LC_ALL=C.UTF-8 sed 's/.\x08//g'
        echo '```'
      } >"$dir/$name" || { echo "FAIL $src: mandoc"; return; }
      echo "pandoc refused $src" >>"$work/as-text"
    fi
  else
    dir=$work/md
  fi
  local base=$dir/$name
  local options=()
  [ "$kind" = man ] && options=(--man)
  if ! "$build/md2hls" "${options[@]}" "$base" -o "$base.hls" 2>"$base.warnings"; then
    echo "FAIL $src: md2hls: $(tail -1 "$base.warnings")"
    return
  fi
  if ! "$build/corvilc" -q -w "$base.hls" -o "$base.hlp" 2>"$base.compile"; then
    echo "FAIL $src: corvilc: $(head -1 "$base.compile")"
    return
  fi
  local status=0
  CORVIL_KEYS='<PgDn><dump>' CORVIL_SCREEN="$base.screen" "$build/runview" "$base.hlp" \
    >/dev/null 2>&1 || status=$?
  if [ "$status" -ne 3 ] || ! head -1 "$base.screen" | grep -q '╔'; then
    echo "FAIL $src: runview ended with $status, no framed page"
    return
  fi
  "$build/hlp2txt" "$base.hlp" >"$base.txt"
  if [ "$kind" = md ]; then
    cmark-gfm -e table -e strikethrough -e autolink -e tasklist -t plaintext "$base" \
      >"$base.plain"
  fi
  echo "OK $kind $name $(stat -c %s "$base") $src"
}
export -f convert_one
export work build
jobs=$(( $(nproc) > 4 ? 4 : $(nproc) ))
while read -r kind name src; do printf '%s\n%s\n%s\n' "$kind" "$name" "$src"; done <"$work/list" |
  xargs -d '\n' -n 3 -P "$jobs" bash -c 'convert_one "$@"' _ >"$work/results"

failed=$(grep -c '^FAIL' "$work/results" || true)
grep '^FAIL' "$work/results" || true
mdCount=$(grep -c '^OK md ' "$work/results" || true)
manCount=$(grep -c '^OK man ' "$work/results" || true)
mdocCount=$(grep -l '^\.Dd' "$work"/man/*.src 2>/dev/null | wc -l)
asText=$(cat "$work/as-text" 2>/dev/null | wc -l)
echo "converted: $mdCount Markdown files, $manCount man pages ($mdocCount mdoc; $asText that pandoc" \
  "cannot read, as mandoc's text) from ${#packages[@]} packages"
echo "warnings by kind:"
cat "$work"/md/*.warnings "$work"/man/*.warnings 2>/dev/null | sed -n 's/.*\[\([a-z-]*\)\]$/\1/p' |
  sort | uniq -c | sort -rn
echo "largest:"
# (awk reads the whole list: a head that stopped early would end sort with SIGPIPE, which
# pipefail takes for a failure)
grep '^OK' "$work/results" | sort -k4 -n -r | awk 'NR <= 3 {print "  " $3 " (" $4 " bytes) " $5}'

# No text lost: the words of the plain-text rendering in order in the help file's text.
grep '^OK md ' "$work/results" | awk '{print $3}' >"$work/md-names"
if ! python3 "$here/md2hls_words.py" "$work/md" <"$work/md-names"; then
  failed=$((failed + 1))
fi
[ "$failed" -eq 0 ] || { echo "FAIL: $failed"; exit 1; }
echo "PASS"
