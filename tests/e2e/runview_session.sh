#!/usr/bin/env bash
# runview in a real terminal (tmux): open a help file, move between links, follow one, go back,
# search with F3, print a page with F2 into a file, run a command link (answering its
# question), quit with Esc; afterwards the shell's screen is back and the terminal restored.
set -u
BUILD=$(cd "${1:-build}" && pwd)
RUNVIEW=$BUILD/runview
SOCK=rvsess$$
. "$(dirname "$0")/lib/tmux.sh"
fail_extra() { echo "flags: $(flags)"; }
flags() { T display -p -t app '#{alternate_on} #{cursor_flag} #{wrap_flag} #{keypad_flag} #{keypad_cursor_flag}'; }

# --- A compiled help file of two pages, written byte by byte.
attrs='\x01\x01\x50\x19\x17\x17\x1e\x5e\x07\x07\x0f\x70\x02'
page1='\x00Start page\rWelcome to the session test.\r\x01\x01\x02Second page\x01 and \x01\x01\x02Other link\x01\r\x01\xff\xf9[echo ran > ran.txt]Run the command\x01\r\x00\x00\x00'
page2='\x00Second page\rThis page holds the word ZEBRA.\r\x01\x01\x01Back to the start\x01\r\x00\x00\x00'
printf '%b' "$page1$attrs" >"$WORK/p1"
printf '%b' "$page2$attrs" >"$WORK/p2"
size() { stat -c %s "$1"; }
le16() { printf '\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)); }
le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)); }
p1=34
p2=$((p1 + $(size "$WORK/p1")))
table=$((p2 + $(size "$WORK/p2")))
index=$((table + 2 + 13))
{
  printf '%b' "HH1\\x01\\x01\\x50\\x19\\x01$(le16 2)$(le32 $table)$(le32 $index)"
  printf '%b' "$(le32 $index)$(le32 $index)\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00"
  cat "$WORK/p1" "$WORK/p2"
  printf '%b' "$(le16 1)\\x04MAIN\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00"
  printf '%b' "$(le32 $p1)$(le32 $p2)"
} >"$WORK/demo.hlp"

# --- The session, started from a shell that has something on its screen.
T new-session -d -s app -x 80 -y 25 -c "$WORK" -e LANG=C.UTF-8 -e CORVIL_COLORS=16 -e CORVIL_PRINTER="$WORK/printed.txt" \
  "exec bash --norc --noprofile" || fail "cannot start tmux"
T send-keys -t app "PS1='ready> '; clear; echo BEFORE-RUNVIEW" Enter
wait_equal yes screen_has 'BEFORE-RUNVIEW' || fail "no shell"
T send-keys -t app "$RUNVIEW demo; echo status=\$?" Enter
wait_equal yes screen_has 'Welcome to the session test.' || fail "runview did not show page 1"
wait_equal 1 T display -p -t app '#{alternate_on}' || fail "not on the alternate screen"
wait_equal yes selected_is 'Second page' || fail "first link not selected"

# Move to the next link and back, then follow the first link.
T send-keys -t app Right
wait_equal yes selected_is 'Other link' || fail "Right did not select the second link"
T send-keys -t app Left
wait_equal yes selected_is 'Second page' || fail "Left did not go back"
T send-keys -t app Enter
wait_equal yes screen_has 'ZEBRA' || fail "Enter did not follow the link"
T send-keys -t app BSpace
wait_equal yes screen_has 'Welcome to the session test.' || fail "BackSpace did not go back"

# F3: find a word on the other page.
T send-keys -t app F3
wait_equal yes screen_has 'Find:' || fail "no Find prompt"
T send-keys -t app -l 'zebra'
T send-keys -t app Enter
wait_equal yes screen_has 'This page holds the word ZEBRA.' || fail "search did not find page 2"
T send-keys -t app BSpace
wait_equal yes screen_has 'Welcome to the session test.' || fail "BackSpace after the search"

# F2: print the current page into the printer file.
T send-keys -t app F2
wait_equal yes screen_has 'Print:' || fail "no print menu"
T send-keys -t app p
for i in $(seq 1 100); do grep -qF 'Welcome to the session test.' "$WORK/printed.txt" 2>/dev/null && break; sleep 0.05; done
grep -qF 'Welcome to the session test.' "$WORK/printed.txt" || fail "page not printed"

# The command link: the question shows the hidden command; y runs it.
T send-keys -t app End
T send-keys -t app Enter
wait_equal yes screen_has 'Run: echo ran > ran.txt (Y/N)?' || fail "no question before the command"
T send-keys -t app y
for i in $(seq 1 100); do [ -f "$WORK/ran.txt" ] && break; sleep 0.05; done
[ -f "$WORK/ran.txt" ] || fail "the command did not run"
wait_equal yes screen_has 'Welcome to the session test.' || fail "page not back after the command"

# Esc quits: the shell's screen is back and the terminal restored.
T send-keys -t app Escape
wait_equal yes screen_has 'status=0' || fail "runview did not end with status 0"
screen_has 'BEFORE-RUNVIEW' >/dev/null || fail "the shell's screen was not put back"
wait_equal "0 1 1 0 0" flags || fail "terminal not restored"
screen_has 'Welcome' >/dev/null && fail "the viewer's page is left on the shell's screen"
# The cursor is back in column 1 of the shell's own screen, on the line after the program's
# last output (where the shell's next prompt stands).
status_row=$(row_of 'status=0')
wait_equal "0 $status_row" T display -p -t app '#{cursor_x} #{cursor_y}' ||
  wait_equal "7 $status_row" T display -p -t app '#{cursor_x} #{cursor_y}' ||
  fail "cursor not below the program's output: $(T display -p -t app '#{cursor_x} #{cursor_y}')"
echo "runview session: ok"
