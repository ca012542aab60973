#!/usr/bin/env bash
# keyview in a real terminal (tmux) that is resized: larger, the 80x25 screen stays at the top
# left and nothing else is drawn; smaller, a notice says how large the terminal must be; back
# at 80x25 (or more), the whole screen is drawn again, with the keys typed meanwhile.
set -u
BUILD=$(cd "${1:-build}" && pwd)
KEYVIEW=$BUILD/keyview
SOCK=kvsize$$
WAIT_TRIES=150
. "$(dirname "$0")/lib/tmux.sh"
fail_pane() { T capture-pane -t app -p -N | sed 's/$/|/'; }
capture() { T capture-pane -t app -p -N; }
# Row r of the pane, columns a..b.
cells() { capture | sed -n "$1p" | cut -c "$2-$3"; }
# All of the pane outside the top-left 80x25, blanks removed: empty when nothing is there.
outside() { capture | awk '{ if (NR > 25) print; else print substr($0, 81) }' | tr -d ' \n'; }

row25() { capture | sed -n 25p | sed 's/ *$//'; }
top_left() { capture | head -25 | cut -c 1-80; }
has_notice() { capture | tr '\n' ' ' | grep -q 'The terminal is 60 x 20' && echo yes; }
size() { T display -p -t app '#{pane_width} #{pane_height}'; }

T new-session -d -s app -x 80 -y 25 -e LANG=C.UTF-8 "$KEYVIEW; echo \$? >$WORK/status" || fail "cannot start tmux"
T send-keys -t app F1 F2
wait_equal "0 60 F2" row25 || fail "keys not shown"
before=$(capture)

T resize-window -t app -x 100 -y 30
wait_equal "100 30" size || fail "no resize"
sleep 0.2
wait_equal "$before" top_left || fail "larger: the screen is not at the top left"
[ -z "$(outside)" ] || fail "larger: something drawn outside 80x25"

T resize-window -t app -x 60 -y 20
wait_equal yes has_notice || fail "smaller: no notice"
capture | tr '\n' ' ' | grep -q 'needs at least 80 x 25' || fail "smaller: the notice does not say the size needed"
[ "$(T display -p -t app '#{cursor_flag}')" = 0 ] || fail "smaller: cursor shown"
T send-keys -t app F3

T resize-window -t app -x 80 -y 25
wait_equal "0 61 F3" row25 || fail "back: the key typed while small is not shown"
after=$(capture)
[ "$(printf '%s\n' "$before" | sed -n 1p)" = "$(printf '%s\n' "$after" | sed -n 1p)" ] &&
  [ "$(printf '%s\n' "$before" | sed -n 3,25p)" = "$(printf '%s\n' "$after" | sed -n 2,24p)" ] ||
  fail "back: the screen is not drawn again in full"
capture | grep -q 'The terminal is' && fail "back: the notice is still there"
T send-keys -t app Escape
sleep 0.1
T send-keys -t app Escape
wait_equal 0 cat "$WORK/status" 2>/dev/null || fail "no clean exit"
echo "keyview resize: all passed"
exit 0
