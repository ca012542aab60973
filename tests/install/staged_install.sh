#!/usr/bin/env bash
# An install into a staging DESTDIR under another prefix: every program the build made lands in
# bin/ with its man page and bash completion, the on-line help and the demo in share/corvil/,
# the README, copyright and changelog in share/doc/corvil/, the Vim and Neovim syntax of help
# sources, and nothing else. The installed
# programs run with the build and source trees out of reach: --version of each, runview on the
# installed demo, corvilc on a copy of it, corvil finding its on-line help in share/corvil/,
# keyview on a key, and the export tools on the demo where the build makes them.
# The uninstall then removes every installed file and every directory it leaves empty, and
# nothing else.
set -u
BUILD=$(cd "${1:-build}" && pwd)
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
. "$(dirname "$0")/lib.sh"
VERSION=$(version)
PREFIX=/opt/corvil-kit
STAGE=$WORK/stage
ROOT=$STAGE$PREFIX

DESTDIR=$STAGE cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" 2>&1 ||
  fail "install failed: $(cat "$WORK/install.log")"

# --- What was installed: exactly these files, with these modes.
# The programs: the executables the build graph links at the top of the build directory (files
# left there by an older build do not count).
programs=$(ninja -C "$BUILD" -t targets all | sed -n 's/^\([^/]*\): CXX_EXECUTABLE_LINKER.*/\1/p' | sort)
for p in runview corvil corvilc keyview; do
  grep -qx "$p" <<<"$programs" || fail "the build made no $p"
done
{
  for p in $programs; do
    echo "bin/$p 755"
    echo "share/bash-completion/completions/$p 644"
    echo "share/man/man1/$p.1.gz 644"
  done
  for f in corvil.hlp demo.hlp demo.hls demo.shw demo_ref.hls; do echo "share/corvil/$f 644"; done
  for f in README.md changelog.gz copyright; do echo "share/doc/corvil/$f 644"; done
  for d in vim/vimfiles nvim/site; do
    echo "share/$d/ftdetect/corvil.vim 644"
    echo "share/$d/syntax/corvil.vim 644"
  done
} | sort >"$WORK/want"
(cd "$ROOT" && find . -printf '%y %P %m\n') | sed -n 's/^f //p' | sort >"$WORK/got"
(cd "$STAGE" && find . -type f | grep -v "^./${PREFIX#/}/") >"$WORK/outside"
diff "$WORK/want" "$WORK/got" || fail "the installed files differ from the list above"
[ -s "$WORK/outside" ] && fail "files outside the prefix: $(cat "$WORK/outside")"
cmp -s "$ROOT/share/corvil/demo.hlp" "$BUILD/examples/demo.hlp" || fail "installed demo.hlp differs"
cmp -s "$ROOT/share/corvil/corvil.hlp" "$BUILD/corvil.hlp" || fail "installed corvil.hlp differs"
cmp -s "$ROOT/share/doc/corvil/README.md" "$SOURCE/README.md" || fail "installed README differs"
zcat "$ROOT/share/man/man1/corvil.1.gz" | grep -q "$PREFIX/share/corvil/demo.hls" ||
  fail "the man page does not name the installed data directory"

# --- The installed programs, with the build and source trees out of reach.
mkdir -p "$WORK/run"
if [ "$hiding" = yes ]; then
  [ "$(unreached "$WORK/run" sh -c 'test -e "$0/corvil" && echo reached' "$BUILD")" = "" ] ||
    fail "the build directory is still reachable"
fi
export RUN_PATH=$ROOT/bin:/usr/bin:/bin
for p in $programs; do
  out=$(unreached "$WORK/run" "$p" --version 2>&1)
  status=$?
  [ $status = 0 ] || fail "$p --version: status $status: $out"
  [ "$(head -1 <<<"$out")" = "$p (corvil) $VERSION" ] ||
    fail "$p --version: '$out', want '$p (corvil) $VERSION' first"
  grep -q '^There is NO WARRANTY' <<<"$out" || fail "$p --version has no warranty line: $out"
done

unreached "$ROOT/share/corvil" CORVIL_KEYS='<dump><Esc>' CORVIL_SCREEN="$WORK/runview.dump" \
  runview demo >"$WORK/runview.out" 2>&1
status=$?
[ $status = 0 ] || fail "runview demo: status $status: $(cat "$WORK/runview.out")"
golden install_runview_demo "$WORK/runview.dump"

cp "$ROOT"/share/corvil/demo*.hls "$WORK/run/"
unreached "$WORK/run" corvilc --quiet demo.hls >"$WORK/corvilc.out" 2>&1 ||
  fail "corvilc demo.hls: $(cat "$WORK/corvilc.out")"
cmp -s "$WORK/run/demo.hlp" "$ROOT/share/corvil/demo.hlp" ||
  fail "the installed corvilc compiles the installed demo into another file"

# No CORVIL.HLP in the working directory nor beside the program: F1 opens the installed one.
unreached "$WORK/run" CORVIL_KEYS='<F1><dump><Esc>' CORVIL_SCREEN="$WORK/corvil.dump" \
  corvil demo.hls >"$WORK/corvil.out" 2>&1
status=$?
[ $status = 3 ] || fail "corvil demo.hls: status $status, want 3 (script used up): $(cat "$WORK/corvil.out")"
first_dump "$WORK/corvil.dump" >"$WORK/corvil.help"
golden author_online_help "$WORK/corvil.help"

unreached "$WORK/run" CORVIL_KEYS='a<dump><Esc><Esc>' CORVIL_SCREEN="$WORK/keyview.dump" \
  keyview >"$WORK/keyview.out" 2>&1 || fail "keyview: $(cat "$WORK/keyview.out")"
grep -q '^97 a  ' "$WORK/keyview.dump" || fail "keyview did not show the key a"

# The export tools, where the build makes them.
if grep -qx hlp2txt <<<"$programs"; then
  unreached "$WORK/run" hlp2txt "$ROOT/share/corvil/demo.hlp" >"$WORK/demo.txt" 2>&1 ||
    fail "hlp2txt: $(cat "$WORK/demo.txt")"
  grep -q 'Welcome to Corvil\.' "$WORK/demo.txt" || fail "hlp2txt wrote no text of the demo"
fi
if grep -qx hlp2html <<<"$programs"; then
  unreached "$WORK/run" hlp2html "$ROOT/share/corvil/demo.hlp" site >"$WORK/hlp2html.out" 2>&1 ||
    fail "hlp2html: $(cat "$WORK/hlp2html.out")"
  [ -f "$WORK/run/site/index.html" ] || fail "hlp2html made no index.html"
fi

# --- Uninstall: every installed file goes, and every directory left empty; a file of another
# program in the shared bin/ stays, and so does bin/.
echo other >"$ROOT/bin/other-tool"
DESTDIR=$STAGE cmake -DCORVIL_BUILD_DIR="$BUILD" -DCORVIL_PREFIX="$PREFIX" \
  -P "$SOURCE/cmake/uninstall.cmake" >"$WORK/uninstall.log" 2>&1 ||
  fail "uninstall failed: $(cat "$WORK/uninstall.log")"
left=$(cd "$STAGE" && find . -type f)
[ "$left" = "./${PREFIX#/}/bin/other-tool" ] || fail "after uninstall: $left"
empty=$(cd "$STAGE" && find . -type d -empty)
[ -z "$empty" ] || fail "uninstall left empty directories: $empty"
echo "staged install: ok"
