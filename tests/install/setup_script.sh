#!/usr/bin/env bash
# tools/setup.sh on a machine that lacks packages, with stub dpkg-query, id, sudo and apt-get on
# a PATH of their own: as root it runs apt-get itself; as a user it goes through sudo -n where
# sudo lets it; otherwise (no sudo, or sudo that asks for a password) it installs nothing and
# prints the apt-get line to run. With every package installed it does nothing.
set -u
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
BASH_BIN=$(command -v bash)

# The stubs: dpkg-query reports every package installed but those in $MISSING; id -u prints
# $FAKE_UID; sudo -n runs its command when $SUDO_OK is 1 and fails otherwise; apt-get records
# how it was called.
stub() {
  printf '#!%s\n%s\n' "$BASH_BIN" "$2" >"$WORK/bin/$1"
  chmod +x "$WORK/bin/$1"
}
mkdir -p "$WORK/bin"
stub dpkg-query 'shift 2
for p in "$@"; do
  case " $MISSING " in
    *" $p "*) echo "$p deinstall ok config-files" ;;
    *) echo "$p install ok installed" ;;
  esac
done'
stub id '[ "$1" = -u ] && echo "$FAKE_UID"'
stub apt-get 'echo "apt-get $*" >>"$LOG"'
stub env 'while [ $# -gt 0 ] && [[ $1 == *=* ]]; do export "$1"; shift; done; "$@"'
sudo_stub='[ "$1" = -n ] || { echo "sudo without -n" >>"$LOG"; exit 1; }
shift
[ "$SUDO_OK" = 1 ] || { echo "sudo: a password is required" >&2; exit 1; }
echo "sudo $1" >>"$LOG"
"$@"'

check() {
  local name=$1 uid=$2 sudo=$3 missing=$4 want_status=$5 want_log=$6 want_line=$7
  rm -f "$WORK/bin/sudo" "$WORK/log"
  touch "$WORK/log"
  [ "$sudo" = none ] || stub sudo "$sudo_stub"
  local out status
  out=$(env -i PATH="$WORK/bin" LOG="$WORK/log" FAKE_UID="$uid" SUDO_OK="$([ "$sudo" = ok ] && echo 1)" \
        MISSING="$missing" "$BASH_BIN" "$SOURCE/tools/setup.sh" 2>&1)
  status=$?
  [ $status = "$want_status" ] || fail "$name: status $status, want $want_status: $out"
  local log
  log=$(tr '\n' '|' <"$WORK/log")
  [ "$log" = "$want_log" ] || fail "$name: apt-get calls '$log', want '$want_log'"
  if [ -n "$want_line" ]; then
    grep -qxF "$want_line" <<<"$out" || fail "$name: no line '$want_line' in: $out"
  fi
}

q=-qq
#     case                uid   sudo  missing               status calls; line printed
check "all installed"     1000  none  ""                    0 "" ""
check "root installs"     0     none  "pkg-config tmux"     0 \
  "apt-get update $q|apt-get install -y $q pkg-config tmux|" ""
check "user through sudo" 1000  ok    "cmake"               0 \
  "sudo true|sudo env|apt-get update $q|sudo env|apt-get install -y $q cmake|" ""
check "user, no sudo"     1000  none  "pkg-config libgtest-dev" 1 "" \
  "apt-get update && apt-get install -y pkg-config libgtest-dev"
check "user, sudo asks"   1000  asks  "cmake ninja-build"   1 "" \
  "sudo apt-get update && sudo apt-get install -y cmake ninja-build"

# The list holds pkg-config, which the build's CMake needs, and what the tests need.
for p in pkg-config cmake ninja-build libgtest-dev libbenchmark-dev lintian chromium; do
  grep -qx "  $p" "$SOURCE/tools/setup.sh" || fail "tools/setup.sh does not list $p"
done
echo "setup script: ok"
