#!/usr/bin/env bash
# runview and the mouse in a real terminal (tmux), with the terminal's mouse reports injected as
# raw bytes: the viewer asks for reports while it waits for a key; a click selects a link, a
# second click follows it, a double click follows at once, the wheel pages; the reports are off
# again after Esc and after SIGTERM, and CORVIL_MOUSE=0 never turns them on.
set -u
BUILD=$(cd "${1:-build}" && pwd)
SOCK=rvmouse$$
. "$(dirname "$0")/lib/tmux.sh"
fail_extra() { echo "mouse flags: $(mouse)"; }
mouse() { T display -p -t app '#{mouse_standard_flag} #{mouse_sgr_flag}'; }

cat >"$WORK/mouse.hls" <<'SRC'
!CATEGORY=Main "  Mouse test  "
Start page: ~(Second)Second link~ and ~(Third)Third link~
!PAGE 2 "  Page two  "
This is PAGE-TWO.
!CATEGORY=Second "  Second  "
This is SECOND-PAGE.
!CATEGORY=Third "  Third  "
This is THIRD-PAGE.
SRC
(cd "$WORK" && "$BUILD/corvilc" mouse.hls >/dev/null) || fail "cannot compile the help file"

T new-session -d -s app -x 80 -y 25 -c "$WORK" -e LANG=C.UTF-8 -e CORVIL_COLORS=16 \
  "exec bash --norc --noprofile" || fail "cannot start tmux"
T send-keys -t app "PS1='ready> '; clear" Enter
T send-keys -t app "$BUILD/runview mouse; echo status=\$?" Enter
wait_equal yes screen_has 'Start page:' || fail "runview did not show the first page"
wait_equal "1 1" mouse || fail "no mouse reports asked for while the viewer waits"
row=$(row_of 'Third link')
column=$(column_of 'Third link')

click "$column" "$row"
wait_equal yes selected_is 'Third link' || fail "a click did not select the link"
sleep 0.5  # not a double click
click $((column + 3)) "$row"
wait_equal yes screen_has 'THIRD-PAGE' || fail "a click on the selected link did not follow it"
T send-keys -t app BSpace
wait_equal yes screen_has 'Start page:' || fail "BackSpace after the click"

second=$(column_of 'Second link')
click "$second" "$row"
click "$second" "$row"
wait_equal yes screen_has 'SECOND-PAGE' || fail "a double click did not follow the link"
T send-keys -t app BSpace
wait_equal yes screen_has 'Start page:' || fail "BackSpace after the double click"

mouse_report 65 40 12 M
wait_equal yes screen_has 'PAGE-TWO' || fail "the wheel did not page down"
mouse_report 64 40 12 M
wait_equal yes screen_has 'Start page:' || fail "the wheel did not page up"

T send-keys -t app Escape
wait_equal yes screen_has 'status=0' || fail "runview did not end with status 0"
wait_equal "0 0" mouse || fail "mouse reports still on after Esc"

# SIGTERM while the viewer waits for a key: the handler turns the reports off too.
T send-keys -t app "clear; $BUILD/runview mouse; echo status=\$?" Enter
wait_equal yes screen_has 'Start page:' || fail "runview did not start again"
wait_equal "1 1" mouse || fail "no mouse reports the second time"
shell=$(T display -p -t app '#{pane_pid}')
viewer=$(pgrep -P "$shell" -x runview)
[ -n "$viewer" ] || fail "no runview process under the pane's shell"
kill -TERM "$viewer"
wait_equal yes screen_has 'status=' || fail "runview did not end on SIGTERM"
wait_equal "0 0" mouse || fail "mouse reports still on after SIGTERM"

# CORVIL_MOUSE=0: never asked for.
T send-keys -t app "clear; CORVIL_MOUSE=0 $BUILD/runview mouse; echo status=\$?" Enter
wait_equal yes screen_has 'Start page:' || fail "runview did not start with CORVIL_MOUSE=0"
sleep 0.2
[ "$(mouse)" = "0 0" ] || fail "mouse reports asked for with CORVIL_MOUSE=0"
T send-keys -t app Escape
wait_equal yes screen_has 'status=0' || fail "runview did not end"
echo "runview mouse: ok"
