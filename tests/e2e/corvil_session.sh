#!/usr/bin/env bash
# corvil in a real terminal (tmux): start on a new file, type a small help source, Alt-R
# compiles and shows it, Esc returns to the editor; an error puts the cursor on its line and F6
# shows it; F2 saves with a .BAK of the previous version; F1 opens the on-line help; Alt-X with
# unsaved changes asks and saves; afterwards the shell's screen is back and the terminal restored.
set -u
BUILD=$(cd "${1:-build}" && pwd)
CORVIL=$BUILD/corvil
SOCK=cvsess$$
. "$(dirname "$0")/lib/tmux.sh"
flags() { T display -p -t app '#{alternate_on} #{cursor_flag} #{wrap_flag}'; }
# A lone Esc is told from the start of a key sequence by the pause after it.

[ -x "$CORVIL" ] || skip "corvil not built"

T new-session -d -s app -x 80 -y 25 -c "$WORK" -e LANG=C.UTF-8 -e CORVIL_COLORS=16 \
  "exec bash --norc --noprofile" || fail "cannot start tmux"
keys "PS1='ready> '; clear; echo BEFORE-CORVIL" Enter
wait_equal yes screen_has 'BEFORE-CORVIL' || fail "no shell"
keys "$CORVIL first.hls; echo status=\$?" Enter
wait_equal yes screen_has 'F1-Help  F2-Save  F3-Load' || fail "editor not shown"
wait_equal 1 T display -p -t app '#{alternate_on}' || fail "not on the alternate screen"
screen_has 'C:FIRST.HLS' >/dev/null || fail "file name not on the status row"

# Type a source and run it.
text '!CATEGORY=Contents "Welcome"'; keys Enter
text 'Hello ~(More)more~'; keys Enter
text '!CATEGORY=More "More"'; keys Enter
text 'Second page.'
wait_equal yes screen_has 'Second page.' || fail "typed text not shown"
# The help rows follow the cursor: a directive line shows its help, a text line as the viewer
# shows it, and the clock stands on the status line.
keys Up Up Up
wait_equal yes screen_has 'Define new category/title/animation' || fail "no directive help"
keys Down
wait_equal yes screen_has ' Hello more' || fail "text line not rendered in the help rows"
T capture-pane -t app -p | tail -1 | grep -qE ' [0-9]{2}:[0-9]{2}' || fail "no clock"
keys Down Down End
keys M-r
wait_equal yes screen_has 'Done. Any key..' || fail "no compile window"
keys Enter
wait_equal yes screen_has 'Hello more' || fail "compiled file not shown"
keys Enter
wait_equal yes screen_has 'Second page.' || fail "link not followed"
esc
wait_equal yes screen_has 'F1-Help  F2-Save' || fail "Esc did not return to the editor"
[ -f "$WORK/first.hlp" ] || fail "no compiled file"

# F2 saves; a second save keeps the first in FIRST.BAK.
keys F2
for i in $(seq 1 100); do [ -f "$WORK/first.hls" ] && break; sleep 0.05; done
[ -f "$WORK/first.hls" ] || fail "F2 did not save"
keys Home; text 'X'; keys F2
for i in $(seq 1 100); do [ -f "$WORK/first.bak" ] && break; sleep 0.05; done
[ -f "$WORK/first.bak" ] || fail "no backup after the second save"
for i in $(seq 1 100); do grep -q 'XSecond page.' "$WORK/first.hls" 2>/dev/null && break; sleep 0.05; done
grep -q 'XSecond page.' "$WORK/first.hls" || fail "second save did not write the change"

# An error: the cursor goes to its line, F6 shows the message again.
keys C-PgDn Enter
text '!BOGUS'
keys M-r
wait_equal yes screen_has 'Command not recognised' || fail "no error message"
esc
wait_equal yes screen_has 'F1-Help  F2-Save' || fail "not back in the editor after the error"
screen_has 'Line 5 ' >/dev/null || fail "cursor not on the error line"
keys F6
wait_equal yes screen_has 'Command not recognised' || fail "F6 did not show the message"
esc
keys BSpace BSpace BSpace BSpace BSpace BSpace

# F1: the on-line help.
keys F1
wait_equal yes screen_has 'The Corvil authoring tool - Contents' || fail "no on-line help"
wait_equal yes screen_has 'Esc-QuitHelp' || fail "no help status line"
esc
wait_equal yes screen_has 'F1-Help  F2-Save' || fail "help did not return to the editor"

# Alt-X with unsaved changes asks; Y saves and ends.
text 'Z'
keys M-x
wait_equal yes screen_has 'File modified. Save before Quit? (Y/N)' || fail "no quit question"
keys y
wait_equal yes screen_has 'status=0' || fail "corvil did not end with status 0"
screen_has 'BEFORE-CORVIL' >/dev/null || fail "the shell's screen was not put back"
wait_equal "0 1 1" flags || fail "terminal not restored: $(flags)"
screen_has 'F1-Help' >/dev/null && fail "the editor is left on the shell's screen"
grep -q 'Z' "$WORK/first.hls" || fail "the last change was not saved"
[ "$(tail -c 1 "$WORK/first.hls" | od -An -tx1 | tr -d ' ')" = 1a ] || fail "no final ^Z"
echo "corvil session: all passed"
exit 0
