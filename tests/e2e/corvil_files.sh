#!/usr/bin/env bash
# corvil in a real terminal (tmux), the file keys: F3 loads another file and Alt-F3 brings the
# first back at its cursor, F4 includes a file as a block, F8 inserts an extended character,
# F2 saves the exact bytes, Alt-U shows another compiled file, ^K ^Q quits after a save.
set -u
BUILD=$(cd "${1:-build}" && pwd)
CORVIL=$BUILD/corvil
SOCK=cvfile$$
. "$(dirname "$0")/lib/tmux.sh"
flags() { T display -p -t app '#{alternate_on} #{cursor_flag} #{wrap_flag}'; }
# A lone Esc is told from the start of a key sequence by the pause after it.

[ -x "$CORVIL" ] || skip "corvil not built"

printf 'one\r\ntwo\r\nthree\r\n' >"$WORK/a.hls"
printf 'other file\r\n' >"$WORK/b.hls"
printf 'included text\r\n' >"$WORK/part.hls"
printf '!CATEGORY=Contents "Other"\r\nAnother compiled file\r\n' >"$WORK/o.hls"
"$BUILD/corvilc" --quiet "$WORK/o.hls" -o "$WORK/o.hlp" || fail "corvilc"

T new-session -d -s app -x 80 -y 25 -c "$WORK" -e LANG=C.UTF-8 -e CORVIL_COLORS=256 \
  "exec bash --norc --noprofile" || fail "cannot start tmux"
keys "PS1='ready> '; clear; echo BEFORE-CORVIL" Enter
wait_equal yes screen_has 'BEFORE-CORVIL' || fail "no shell"
keys "$CORVIL a.hls; echo status=\$?" Enter
wait_equal yes screen_has 'C:A.HLS' || fail "editor not shown"

# F3: load b.hls; Alt-F3: back to a.hls on its third line.
keys Down Down F3
wait_equal yes screen_has 'Load file name' || fail "no load prompt"
text 'b'; keys Enter
wait_equal yes screen_has 'C:B.HLS' || fail "b.hls not loaded"
keys M-F3
wait_equal yes screen_has 'Pick File' || fail "no recent files"
keys Enter
wait_equal yes screen_has 'C:A.HLS' || fail "a.hls not back"
wait_equal yes screen_has 'Line 3 ' || fail "cursor not on the line it was left on"

# F4: include part.hls at the cursor; F8: an extended character (row 2, column 1: code 151).
keys F4
wait_equal yes screen_has 'Include file name' || fail "no include prompt"
text 'part'; keys Enter
wait_equal yes screen_has 'included text' || fail "file not included"
keys F8
wait_equal yes screen_has 'Select an extended character' || fail "no character picker"
keys Down Enter
wait_equal yes screen_has 'ùincluded text' || fail "character not inserted"
keys F2
for i in $(seq 1 100); do [ -f "$WORK/a.bak" ] && break; sleep 0.05; done
[ -f "$WORK/a.bak" ] || fail "no backup"
printf 'one\r\ntwo\r\n\x97included text\r\nthree\r\n' >"$WORK/want"
for i in $(seq 1 100); do cmp -s "$WORK/want" "$WORK/a.hls" && break; sleep 0.05; done
cmp -s "$WORK/want" "$WORK/a.hls" || fail "saved bytes: $(od -An -c "$WORK/a.hls")"
cmp -s "$WORK/a.bak" <(printf 'one\r\ntwo\r\nthree\r\n') || fail "backup bytes"

# Alt-U: another compiled file.
keys M-u
wait_equal yes screen_has 'Use file:' || fail "no Use prompt"
text 'o'; keys Enter
wait_equal yes screen_has 'Another compiled file' || fail "other file not shown"
esc
wait_equal yes screen_has 'F1-Help  F2-Save' || fail "not back in the editor"

# ^K ^Q after the save: no question.
keys C-k C-q
wait_equal yes screen_has 'status=0' || fail "corvil did not end with status 0"
wait_equal "0 1 1" flags || fail "terminal not restored: $(flags)"
echo "corvil files: all passed"
exit 0
