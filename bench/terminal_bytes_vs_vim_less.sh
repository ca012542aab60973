#!/usr/bin/env bash
# Bytes sent to the terminal after one key press, side by side: the real corvil and runview
# against vim and less on the same text (the on-line help's source, examples/corvil_lang.hls,
# and its compiled file) and the same keys, each program in an 80 x 25 pseudo-terminal with
# TERM=xterm-256color (bench/pty_keys counts the bytes and sorts them).
#   editor ^Y        corvil: six lines down, ^Y       vim: jjjjjj, dd         goal: <= vim
#   typed character  corvil: 6 down, 4 right, x       vim: the same, i, x     goal: <= vim
#   viewer PgDn      runview, 256 colours: the Language topic, PgDn; less: space
#                    goal: <= 1.5 x (glyph bytes + cursor moves + erased runs)
#   preview PgDn     corvil: Alt-P, PgDn              vim: PgDn
#                    goal: <= 1.2 x the page text (the rows that changed, trailing blanks cut,
#                    as tmux shows them)
# vim and less come from Debian; they are installed here when missing (as root).
# Usage: bench/terminal_bytes_vs_vim_less.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
pty=$build/bench/pty_keys
[ -x "$pty" ] || pty=$build/pty_keys
[ -x "$pty" ] && [ -x "$build/corvil" ] && [ -x "$build/runview" ] ||
  { echo "SKIP: build corvil, runview and pty_keys first"; exit 0; }
if ! command -v vim >/dev/null || ! command -v less >/dev/null; then
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq vim less >/dev/null
  else
    echo "SKIP: vim or less is missing (apt-get install vim less)"; exit 0
  fi
fi
command -v tmux >/dev/null || { echo "SKIP: tmux is missing"; exit 0; }

work=$(mktemp -d)
sock="tbvl-$$"
T() { tmux -L "$sock" -f /dev/null "$@"; }
trap 'T kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$here"/../examples/*.hls "$work"/
cp "$build/examples/corvil.hlp" "$work"/ 2>/dev/null ||
  (cd "$work" && "$build/corvilc" corvil.hls >/dev/null)
cd "$work"
T new-session -d -s keep -x 80 -y 25 'sleep 100000'
source=corvil_lang.hls
vim=(vim --clean -n -i NONE)

# count SETUP MEASURE COMMAND...: the figures of pty_keys as shell variables.
count() {
  local line
  line=$("$pty" "$1" "$2" -- "${@:3}")
  eval "$line"
}

# The page text: the rows that differ between the screens before and after the last key, with
# their trailing blanks cut, in UTF-8 bytes, as tmux shows them.
page_text() {
  local setup=$1 key=$2
  shift 2
  T new-session -d -s p -x 80 -y 25 "env TERM=xterm-256color $*"
  sleep 1.5
  local k
  for k in $setup; do T send-keys -t p "$k"; sleep 0.5; done
  T capture-pane -t p -p > before.txt
  T send-keys -t p "$key"
  sleep 1
  T capture-pane -t p -p > after.txt
  T kill-session -t p
  { diff <(sed 's/ *$//' before.txt) <(sed 's/ *$//' after.txt) || true; } |
    sed -n 's/^> //p' | tr -d '\n' | wc -c
}

printf '%-18s %8s %8s %8s  %s\n' "key press" "corvil" "vim" "less" "goal"
down='\e[B|\e[B|\e[B|\e[B|\e[B|\e[B'

count "$down" '\x19' "$build/corvil" "$source"; ours=$bytes
count 'jjjjjj' 'dd' "${vim[@]}" "$source"; theirs=$bytes
printf '%-18s %8d %8d %8s  <= vim: %s\n' "editor ^Y" "$ours" "$theirs" "-" \
  "$([ "$ours" -le "$theirs" ] && echo met || echo MISSED)"

count "$down|\\e[C|\\e[C|\\e[C|\\e[C" 'x' "$build/corvil" "$source"; ours=$bytes
count 'jjjjjj|llll|i' 'x' "${vim[@]}" "$source"; theirs=$bytes
printf '%-18s %8d %8d %8s  <= vim: %s\n' "typed character" "$ours" "$theirs" "-" \
  "$([ "$ours" -le "$theirs" ] && echo met || echo MISSED)"

count 'L|\r' '\e[6~' env CORVIL_COLORS=256 "$build/runview" corvil.hlp
ours=$bytes; floor=$((glyphs + moves + other)); parts="glyphs $glyphs, moves $moves, erase and the rest $other; colour codes $colours"
count '' ' ' less "$source"; theirs=$bytes
printf '%-18s %8d %8s %8d  <= 1.5 x %d (%s): %s x, %s\n' \
  "viewer PgDn" "$ours" "-" "$theirs" "$floor" "$parts" \
  "$(awk -v a="$ours" -v b="$floor" 'BEGIN { printf "%.2f", a / b }')" \
  "$(awk -v a="$ours" -v b="$floor" 'BEGIN { print (a <= 1.5 * b ? "met" : "MISSED") }')"

count '\ep' '\e[6~' "$build/corvil" "$source"; ours=$bytes
count '' '\e[6~' "${vim[@]}" "$source"; theirs=$bytes
oursText=$(page_text 'M-p' PageDown "$build/corvil" "$source")
theirText=$(page_text '' PageDown "${vim[*]}" "$source")
printf '%-18s %8d %8d %8s  <= 1.2 x the page text: corvil %s x (%d B), vim %s x (%d B): %s\n' \
  "preview PgDn" "$ours" "$theirs" "-" \
  "$(awk -v a="$ours" -v b="$oursText" 'BEGIN { printf "%.2f", a / b }')" "$oursText" \
  "$(awk -v a="$theirs" -v b="$theirText" 'BEGIN { printf "%.2f", a / b }')" "$theirText" \
  "$(awk -v a="$ours" -v b="$oursText" 'BEGIN { print (a <= 1.2 * b ? "met" : "MISSED") }')"
