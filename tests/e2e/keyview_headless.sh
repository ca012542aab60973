#!/usr/bin/env bash
# keyview without a terminal: its command line (--help, --version, a bad option), a bad key
# script refused with status 2, and its screens under a key script compared with golden files
# (tests/golden/tools_keyview_*.txt; CORVIL_UPDATE_GOLDEN=1 rewrites them).
set -u
BUILD=$(cd "${1:-build}" && pwd)
KEYVIEW=$BUILD/keyview
GOLDEN=$(cd "$(dirname "$0")/../golden" && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The golden form of a dump: text rows between bars, attributes as a letter map with a legend.
golden_form() { "$BUILD/tests/golden_form" "$1"; }

# Runs keyview with a key script and compares the dumps with a golden file.
check_screen() {
  local name=$1 keys=$2 want_status=$3
  shift 3
  rm -f "$WORK/dump"
  env -u CORVIL_KEYFILE CORVIL_KEYS="$keys" CORVIL_SCREEN="$WORK/dump" "$KEYVIEW" "$@" \
    >/dev/null 2>"$WORK/err"
  local status=$?
  [ $status = "$want_status" ] || fail "$name: status $status, want $want_status"
  golden_form "$WORK/dump" >"$WORK/actual"
  if [ "${CORVIL_UPDATE_GOLDEN:-}" = 1 ]; then
    cp "$WORK/actual" "$GOLDEN/$name.txt"
  elif ! diff -u "$GOLDEN/$name.txt" "$WORK/actual" >"$WORK/diff" 2>&1; then
    fail "$name differs from its golden:"
    head -40 "$WORK/diff"
  fi
}

out=$("$KEYVIEW" --help)
[ $? = 0 ] && [[ $out == "Usage: keyview"* ]] && [[ $out == *"--test-pattern"* ]] || fail "--help"
[ "$("$KEYVIEW" --version | head -1)" = "keyview (corvil) 1.0.0" ] || fail "--version"
err=$("$KEYVIEW" --colour 2>&1 >/dev/null)
[ $? = 2 ] && [[ $err == *"unknown option '--colour'"* ]] || fail "bad option: $err"
err=$(CORVIL_KEYS='ab<NoSuchKey>' "$KEYVIEW" 2>&1 >/dev/null)
[ $? = 2 ] && [[ $err == *NoSuchKey* ]] || fail "bad key script: $err"

# Keys of each kind, the newest at the bottom; Esc twice ends with status 0.
check_screen tools_keyview_keys '<F1><C-F1><S-F10><A-F3><A-x>A é<C-PgUp><S-Tab><BS><C-c><Esc>x<Esc><Esc>' 0
# The script used up: status 3 and the screen as it was.
check_screen tools_keyview_used_up '<Home><End>' 3
# The test pattern: every code in every attribute.
check_screen tools_keyview_pattern 'q' 0 --test-pattern

[ $failures = 0 ] || exit 1
echo "keyview headless: all passed"
exit 0
