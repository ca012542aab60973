#!/usr/bin/env bash
# A program run headless from a key script, as users and scripts run it: exit status 3 when the
# script is used up, 0 when the program ends itself, 2 for a bad script; the dump file format;
# dumps appended; nothing written to standard output; no terminal needed.
set -u
BUILD=$(cd "${1:-build}" && pwd)
KEYVIEW=$BUILD/keyview
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export LC_ALL=C.UTF-8
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

[ -x "$KEYVIEW" ] || { echo "FAIL: $KEYVIEW not built"; exit 1; }

# run NAME EXPECTED_STATUS, with CORVIL_* set by the caller; no terminal on any stream.
run() {
  local name=$1 want=$2
  env -u TERM "${@:3}" CORVIL_SCREEN="$WORK/screen.txt" "$KEYVIEW" </dev/null \
    >"$WORK/out.txt" 2>"$WORK/err.txt"
  local got=$?
  [ "$got" = "$want" ] || fail "$name: exit status $got, want $want ($(cat "$WORK/err.txt"))"
  [ -s "$WORK/out.txt" ] && fail "$name: wrote to standard output"
}

# Checks that the file from line FIRST on holds COUNT dumps of the right shape.
check_dumps() {
  local name=$1 first=$2 count=$3 n=0 line lineno=0 part=text row=0
  while IFS= read -r line; do
    lineno=$((lineno + 1))
    [ "$lineno" -lt "$first" ] && continue
    case $part in
      text)
        if [ "$row" = 25 ]; then
          [ "$line" = "--" ] || fail "$name: line $lineno is not --"
          part=attr row=0
        else
          [ "${#line}" = 80 ] || fail "$name: line $lineno has ${#line} characters, not 80"
          row=$((row + 1))
        fi ;;
      attr)
        if [ "$row" = 25 ]; then
          [ "$line" = "==" ] || fail "$name: line $lineno is not =="
          part=text row=0 n=$((n + 1))
        else
          [[ "$line" =~ ^[0-9A-F]{160}$ ]] || fail "$name: line $lineno is not 160 hex digits"
          row=$((row + 1))
        fi ;;
    esac
  done <"$WORK/screen.txt"
  [ "$n" = "$count" ] || fail "$name: $n dumps, want $count"
  [ "$part$row" = text0 ] || fail "$name: the last dump is cut short"
}

# Text row R (1-based) of dump D (1-based), trailing blanks removed, counting from line FIRST.
row_of() {
  local first=$1 d=$2 r=$3
  sed -n "$((first + (d - 1) * 52 + r - 1))p" "$WORK/screen.txt" | sed 's/ *$//'
}

# 1. The script runs out: status 3; a <dump> mark and the final screen, appended to the file.
printf 'earlier run\n' >"$WORK/screen.txt"
run "used up" 3 CORVIL_KEYS='a<dump><F1>'
check_dumps "used up" 2 2
[ "$(head -1 "$WORK/screen.txt")" = "earlier run" ] || fail "used up: dump file not appended to"
[ "$(row_of 2 1 25)" = "97 a" ] || fail "used up: dump 1 row 25 is '$(row_of 2 1 25)'"
[ "$(row_of 2 2 24)" = "97 a" ] || fail "used up: dump 2 row 24 is '$(row_of 2 2 24)'"
[ "$(row_of 2 2 25)" = "0 59 F1" ] || fail "used up: dump 2 row 25 is '$(row_of 2 2 25)'"

# 2. The program ends itself: status 0 and the final screen.
rm -f "$WORK/screen.txt"
run "ended by the program" 0 CORVIL_KEYS='<Esc><Esc>'
check_dumps "ended by the program" 1 1
[ "$(row_of 1 1 25)" = "27 Esc" ] || fail "ended by the program: row 25 is '$(row_of 1 1 25)'"

# 3. A bad script: status 2, the token and its position named, no dump.
rm -f "$WORK/screen.txt"
run "bad script" 2 CORVIL_KEYS='x<Bogus>'
grep -q 'unknown key "<Bogus>" at position 2' "$WORK/err.txt" ||
  fail "bad script: message is '$(cat "$WORK/err.txt")'"
[ -e "$WORK/screen.txt" ] && fail "bad script: a dump was written"

# 4. A key file split into lines, and an empty inline script: both select the script front end.
printf '<A-x>\n<C-PgUp>\n' >"$WORK/keys.txt"
rm -f "$WORK/screen.txt"
run "key file" 3 CORVIL_KEYFILE="$WORK/keys.txt"
check_dumps "key file" 1 1
[ "$(row_of 1 1 24)" = "0 45 Alt-X" ] || fail "key file: row 24 is '$(row_of 1 1 24)'"
[ "$(row_of 1 1 25)" = "0 132 Ctrl-PgUp" ] || fail "key file: row 25 is '$(row_of 1 1 25)'"
rm -f "$WORK/screen.txt"
run "empty script" 3 CORVIL_KEYS=
check_dumps "empty script" 1 1

[ "$failures" = 0 ] && echo "PASS" && exit 0
exit 1
