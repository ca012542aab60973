#!/usr/bin/env bash
# Pasting into corvil in a real terminal (tmux), where the terminal brackets a paste: a paste
# of 20 KB (paste-buffer -p) is inserted whole and exactly as one change, tabs and line ends
# included; a paste holding ^K ^Y (delete block) and ^Y (delete line) runs no command and
# deletes nothing: its control bytes stand in the text; 2,000 keys typed in one burst all
# arrive.
set -u
BUILD=$(cd "${1:-build}" && pwd)
CORVIL=$BUILD/corvil
SOCK=cvpaste$$
. "$(dirname "$0")/lib/tmux.sh"
[ -x "$CORVIL" ] || skip "corvil not built"
# The saved file without its CR bytes and the final ^Z.
saved() { tr -d '\r\032' <"$WORK/$1"; }
# Waits until file $1, as saved() gives it, equals file $2.
wait_saved() {
  local i
  for i in $(seq 1 250); do
    [ -f "$WORK/$1" ] && cmp -s <(saved "$1") "$2" && return 0
    sleep 0.04
  done
  return 1
}
show_diff() { diff <(saved "$1") "$2" | head -20; }

T new-session -d -s app -x 80 -y 25 -c "$WORK" -e LANG=C.UTF-8 -e CORVIL_COLORS=16 \
  "exec bash --norc --noprofile" || fail "cannot start tmux"
keys "PS1='ready> '; clear" Enter
keys "$CORVIL big.hls; echo status=\$?" Enter
wait_equal yes screen_has 'F1-Help  F2-Save' || fail "editor not shown"

# 20 KB of lines with tabs, blanks, punctuation and a line of 200 characters.
printf '%0200d\n' 7 >"$WORK/want.txt"
for i in $(seq 1 330); do
  printf 'Line %03d\tof the paste: the quick brown fox ~(jumps)over~ !IF the lazy dog.\n' \
    "$i" >>"$WORK/want.txt"
done
printf 'THE END OF THE PASTE\n' >>"$WORK/want.txt"
size=$(wc -c <"$WORK/want.txt")
[ "$size" -ge 20000 ] || fail "the paste text is only $size bytes"
T load-buffer -b big "$WORK/want.txt"
T paste-buffer -p -b big -t app
wait_equal yes screen_has 'THE END OF THE PASTE' || fail "the end of the paste is not shown"
keys F2
wait_saved big.hls "$WORK/want.txt" || {
  show_diff big.hls "$WORK/want.txt"
  fail "the saved text is not the 20 KB paste"
}

# A paste holding ^K ^Y and ^Y into a file with a block marked: nothing is deleted, the bytes
# stand in the text.
printf 'first line\nsecond line\nthird line\n' >"$WORK/keep.hls"
keys M-x
wait_equal yes screen_has 'status=' || fail "Alt-X did not end corvil"
keys "clear; $CORVIL keep.hls; echo status=\$?" Enter
wait_equal yes screen_has 'second line' || fail "keep.hls not shown"
keys C-k b Down C-k k Up # the block is the first line, the cursor at its start
printf 'A\x0b\x19B\x19' >"$WORK/controls.txt"
T load-buffer -b controls "$WORK/controls.txt"
T paste-buffer -p -b controls -t app
sleep 0.3
keys F2
printf 'A\x0b\x19B\x19first line\nsecond line\nthird line\n' >"$WORK/want2.txt"
wait_saved keep.hls "$WORK/want2.txt" || {
  show_diff keep.hls "$WORK/want2.txt"
  fail "a paste holding ^K ^Y ran a command"
}

# 2,000 keys in one burst, typed rather than pasted: 50 lines of 39 letters and Enter.
line=$(head -c 39 /dev/zero | tr '\0' 'k')
burst=
for i in $(seq 1 50); do burst+="$line"$'\r'; done
keys C-PgDn
text "$burst"
keys F2
cp "$WORK/want2.txt" "$WORK/want3.txt"
for i in $(seq 1 50); do echo "$line" >>"$WORK/want3.txt"; done
wait_saved keep.hls "$WORK/want3.txt" || {
  echo "saved: $(saved keep.hls | wc -c) bytes, want $(wc -c <"$WORK/want3.txt")"
  fail "a burst of 2,000 keys did not arrive whole"
}
keys M-x
wait_equal yes screen_has 'status=0' || fail "corvil did not end with status 0"
echo "corvil paste: ok"
