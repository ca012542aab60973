#!/usr/bin/env bash
# `make` as a user (as on a machine without GoogleTest and Google Benchmark), then `make
# install` as root, as a newcomer does it: the install configures and builds nothing as root
# and leaves no file of root's in the user's build (so that the user's `make clean` works);
# installing again under another PREFIX rebuilds nothing; the installed programs are stripped
# and hardened; `make uninstall` as root takes the private prefix away without leaving an empty
# directory. Needs root to make a throwaway user (77, skipped, otherwise).
set -u
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${1:-}
. "$(dirname "$0")/lib.sh"
# The makes below are a newcomer's own: nothing of the make that runs this test (its BUILD and
# CMAKE_FLAGS, passed down in MAKEFLAGS, as make asan-test gives them) reaches them.
unset MAKEFLAGS MFLAGS MAKELEVEL MAKEOVERRIDES
# Nor the Makefile's own variables, which that make exports to its children.
export -n BUILD CMAKE_FLAGS JOBS PREFIX DESTDIR 2>/dev/null || true

if [ "$(id -u)" != 0 ]; then
  echo "skipped: making a throwaway user needs root"
  exit 77
fi
for tool in useradd userdel setpriv readelf git; do
  command -v $tool >/dev/null || { echo "skipped: no $tool here"; exit 77; }
done

user=corvil-t$$
useradd --no-create-home --no-user-group --gid nogroup --home-dir "$WORK/home" \
  --shell /bin/sh "$user" 2>"$WORK/useradd.log" || fail "useradd: $(cat "$WORK/useradd.log")"
cleanups+=("userdel $user 2>/dev/null")
as_user() { setpriv --reuid="$user" --regid=nogroup --clear-groups env HOME="$WORK/home" "$@"; }

# A copy of the sources as they stand, owned by the user.
chmod 755 "$WORK"
mkdir "$WORK/src" "$WORK/home"
(cd "$SOURCE" && git ls-files -z --cached --others --exclude-standard |
   tar --null -T - -cf - 2>/dev/null) | tar -xf - -C "$WORK/src" || fail "cannot copy the sources"
chown -R "$user:nogroup" "$WORK/src" "$WORK/home"
# As on a machine without GoogleTest and Google Benchmark: the programs build and install
# without them.
without=(-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)
as_user make -C "$WORK/src" JOBS=8 CMAKE_FLAGS="-DCMAKE_BUILD_TYPE=RelWithDebInfo ${without[*]}" \
  >"$WORK/make.log" 2>&1 || fail "make as the user: $(tail -20 "$WORK/make.log")"
built=$WORK/src/build
[ -x "$built/corvil" ] || fail "the user's make built no corvil"
if [ -e "$built/tests" ] || [ -e "$built/bench" ]; then
  fail "the build without GoogleTest and Google Benchmark made tests or benchmarks"
fi
stamp() { stat -c '%i %Y' "$built/corvil" "$built/CMakeCache.txt" "$built/build.ninja"; }
before=$(stamp)

root_files() { find "$built" -uid 0 | head -5; }
for prefix in "$WORK/p1" "$WORK/p2"; do
  make -C "$WORK/src" install PREFIX="$prefix" >"$WORK/install.log" 2>&1 ||
    fail "make install PREFIX=$prefix as root: $(tail -20 "$WORK/install.log")"
  [ -z "$(root_files)" ] || fail "make install left root's files in the build: $(root_files)"
  [ "$(stamp)" = "$before" ] ||
    fail "make install PREFIX=$prefix configured or built again: $before -> $(stamp)"
  zcat "$prefix/share/man/man1/corvil.1.gz" | grep -q "$prefix/share/corvil/demo.hls" ||
    fail "the man page installed under $prefix does not name its data directory"
done

# Stripped, and built with the hardening flags: read-only relocations bound at start and
# fortified calls of the C library.
for p in corvil runview corvilc; do
  program=$WORK/p1/bin/$p
  readelf -S "$program" | grep -q '\.symtab\|\.debug_info' && fail "$p is not stripped"
  readelf -d "$program" | grep -q 'BIND_NOW\|FLAGS_1.*NOW' || fail "$p is not linked with -z now"
  readelf -l "$program" | grep -q GNU_RELRO || fail "$p is not linked with -z relro"
done
readelf -W --dyn-syms "$WORK/p1/bin/corvil" | grep -q "__[a-z]*_chk@" ||
  fail "corvil calls no fortified function: built without _FORTIFY_SOURCE"

make -C "$WORK/src" uninstall PREFIX="$WORK/p1" >"$WORK/uninstall.log" 2>&1 ||
  fail "make uninstall as root: $(tail -20 "$WORK/uninstall.log")"
[ -e "$WORK/p1" ] && fail "make uninstall left: $(cd "$WORK/p1" && find . | head)"
[ -z "$(root_files)" ] || fail "make uninstall left root's files in the build: $(root_files)"

as_user make -C "$WORK/src" clean >"$WORK/clean.log" 2>&1 ||
  fail "the user's make clean after the root install: $(cat "$WORK/clean.log")"
[ -e "$built" ] && fail "make clean left the build"
echo "user build, root install: ok"
