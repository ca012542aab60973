#!/usr/bin/env bash
# The Debian package, built by CPack from this build: its control fields (name, version from
# the project, dependencies computed from the shared libraries, descriptions), the same files
# as an install under /usr, no error from lintian and, even pedantic, no tag of hardening,
# stripping or the copyright file. Then, as root only (77, skipped, otherwise), it is installed with dpkg -i, the installed programs run with the build and source
# trees out of reach (corvil on the installed demo with its on-line help, runview on the
# installed demo), and dpkg -r leaves no file of the package behind.
set -u
BUILD=$(cd "${1:-build}" && pwd)
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
. "$(dirname "$0")/lib.sh"
VERSION=$(version)

if [ "$(id -u)" != 0 ]; then
  echo "skipped: building and installing the package needs root"
  exit 77
fi
for tool in dpkg dpkg-deb dpkg-shlibdeps lintian; do
  command -v $tool >/dev/null || fail "$tool is missing (the package list of .ci/run installs it)"
done
if dpkg-query -W -f='${Status}' corvil 2>/dev/null | grep -q 'ok installed'; then
  echo "skipped: a corvil package is installed on this machine; it is left alone"
  exit 77
fi

# --- Build it.
cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$WORK/package" >"$WORK/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$WORK/cpack.log")"
DEB=$WORK/package/corvil_${VERSION}_$(dpkg --print-architecture).deb
[ -f "$DEB" ] || fail "no $DEB: $(ls "$WORK/package")"

field() { dpkg-deb -f "$DEB" "$1"; }
[ "$(field Package)" = corvil ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$VERSION" ] || fail "Version: $(field Version), want $VERSION"
depends=$(field Depends)
for library in libc6 'libstdc++6' 'libtinfo6\|libncursesw6'; do
  grep -q "\(^\|, \)\($library\) " <<<"$depends" || fail "Depends lacks $library: $depends"
done
description=$(field Description)
[ "$(head -1 <<<"$description")" = "hypertext help kit for text terminals" ] ||
  fail "short description: $(head -1 <<<"$description")"
[ "$(wc -l <<<"$description")" -ge 5 ] || fail "long description too short: $description"

# The same files as an install under /usr, owned by root.
DESTDIR=$WORK/stage cmake --install "$BUILD" --prefix /usr >"$WORK/install.log" 2>&1 ||
  fail "install failed: $(cat "$WORK/install.log")"
(cd "$WORK/stage" && find . -type f | sed 's|^\./|/|' | sort) >"$WORK/staged"
dpkg-deb -c "$DEB" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./|/|' | sort >"$WORK/packaged"
diff "$WORK/staged" "$WORK/packaged" || fail "the package holds other files than an install under /usr"
owners=$(dpkg-deb -c "$DEB" | awk '{ print $2 }' | sort -u)
[ "$owners" = root/root ] || fail "files of the package are owned by $owners"

lintian --fail-on error --pedantic -I --tag-display-limit 0 "$DEB" >"$WORK/lintian.log" 2>&1 ||
  fail "lintian reports errors: $(cat "$WORK/lintian.log")"
sed 's/^/lintian: /' "$WORK/lintian.log"
# Built with the hardening flags, stripped, and with a copyright file lintian can read.
bad=$(grep -E ': (hardening-|unstripped-|copyright-|no-copyright)' "$WORK/lintian.log")
[ -z "$bad" ] || fail "lintian: $bad"

# --- Install it, run it, remove it.
install_package() {
  local i
  for i in $(seq 1 30); do
    dpkg -i "$DEB" >"$WORK/dpkg.log" 2>&1 && return 0
    grep -q 'lock' "$WORK/dpkg.log" || return 1
    sleep 2
  done
  return 1
}
cleanups+=("dpkg -r corvil >/dev/null 2>&1")
install_package || fail "dpkg -i failed: $(cat "$WORK/dpkg.log")"

mkdir -p "$WORK/run"
export RUN_PATH=/usr/bin:/bin
for p in $(sed -n 's|^/usr/bin/||p' "$WORK/packaged"); do
  [ "$(unreached "$WORK/run" sh -c 'command -v "$0"' "$p")" = "/usr/bin/$p" ] ||
    fail "$p is not the installed /usr/bin/$p"
  out=$(unreached "$WORK/run" "$p" --version 2>&1) || fail "$p --version: $out"
  [ "$(head -1 <<<"$out")" = "$p (corvil) $VERSION" ] ||
    fail "$p --version: '$out', want '$p (corvil) $VERSION' first"
  grep -q '^There is NO WARRANTY' <<<"$out" || fail "$p --version has no warranty line: $out"
done

unreached "$WORK/run" CORVIL_KEYS='<dump><F1><dump><Esc>' CORVIL_SCREEN="$WORK/corvil.dump" \
  corvil /usr/share/corvil/demo.hls >"$WORK/corvil.out" 2>&1
status=$?
[ $status = 3 ] || fail "corvil: status $status, want 3 (script used up): $(cat "$WORK/corvil.out")"
first_dump "$WORK/corvil.dump" >"$WORK/editor"
grep -qF 'DEMO.HLS' "$WORK/editor" || fail "corvil does not edit the installed demo"
grep -qF '!!KIT="Corvil"' "$WORK/editor" || fail "corvil does not show the demo's text"
sed '1,/^==$/d' "$WORK/corvil.dump" | first_dump /dev/stdin >"$WORK/help"
golden author_online_help "$WORK/help"

unreached /usr/share/corvil CORVIL_KEYS='<dump><Esc>' CORVIL_SCREEN="$WORK/runview.dump" \
  runview demo >"$WORK/runview.out" 2>&1 || fail "runview demo: $(cat "$WORK/runview.out")"
golden install_runview_demo "$WORK/runview.dump"

dpkg -r corvil >"$WORK/dpkg.log" 2>&1 || fail "dpkg -r failed: $(cat "$WORK/dpkg.log")"
status=$(dpkg-query -W -f='${db:Status-Status}' corvil 2>/dev/null)
[ "$status" = not-installed ] || [ -z "$status" ] || fail "after dpkg -r the package is '$status'"
while read -r file; do
  [ -e "$file" ] && fail "$file is left after dpkg -r"
done <"$WORK/packaged"
for directory in /usr/share/corvil /usr/share/doc/corvil; do
  [ -e "$directory" ] && fail "$directory is left after dpkg -r"
done
echo "deb package: ok"
