#!/usr/bin/env bash
# The demo's About page says the project's version: the build sets the !!VERSION line of its
# copy of demo.hls from the project version (here tried with another one, 9.8.7, to see that it
# is the build's value and not the source's), changing nothing else, and the compiled demo of
# this build shows "Corvil VERSION".
set -u
BUILD=$(cd "${1:-build}" && pwd)
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
. "$(dirname "$0")/lib.sh"
VERSION=$(version)

cmake -DSOURCE="$SOURCE/examples/demo.hls" -DTARGET="$WORK/demo.hls" -DVERSION=9.8.7 \
  -P "$SOURCE/cmake/stamp_version.cmake" || fail "stamp_version.cmake failed"
[ "$(grep -c '^!!VERSION="9\.8\.7"$' "$WORK/demo.hls")" = 1 ] || fail "no !!VERSION=\"9.8.7\" line"
diff <(grep -v '^!!VERSION=' "$SOURCE/examples/demo.hls") <(grep -v '^!!VERSION=' "$WORK/demo.hls") ||
  fail "the copy differs in other lines"
cp "$SOURCE/examples/demo_ref.hls" "$WORK/"
(cd "$WORK" && "$BUILD/corvilc" -q demo.hls) || fail "the stamped demo does not compile"
"$BUILD/hlp2txt" "$WORK/demo.hlp" | grep -q '^Corvil 9\.8\.7$' || fail "the About page does not say 9.8.7"

# A source without the line is refused rather than copied unstamped.
printf '!CATEGORY=A\n' >"$WORK/plain.hls"
cmake -DSOURCE="$WORK/plain.hls" -DTARGET="$WORK/out.hls" -DVERSION=1 \
  -P "$SOURCE/cmake/stamp_version.cmake" >/dev/null 2>&1 && fail "a source without !!VERSION was copied"

"$BUILD/hlp2txt" "$BUILD/examples/demo.hlp" | grep -q "^Corvil $VERSION\$" ||
  fail "the build's demo does not say Corvil $VERSION on its About page"
echo "demo version: ok"
