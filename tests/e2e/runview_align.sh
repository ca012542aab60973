#!/usr/bin/env bash
# runview in a real terminal (tmux) larger than the screen: without CORVIL_ALIGN the 80x25
# screen stands at the top left; with CORVIL_ALIGN=center it stands in the middle (column 11,
# row 4 of a 100x31 pane) and nothing is drawn beside it, a click (raw SGR mouse bytes) on a link
# at its centred place follows it, a click beside the screen does nothing, and a resize to
# 120x40 centres it again.
set -u
BUILD=$(cd "${1:-build}" && pwd)
SOCK=rvalign$$
. "$(dirname "$0")/lib/tmux.sh"
fail() {
  echo "FAIL: $*"
  T capture-pane -t app -p -N | sed 's/^/|/;s/$/|/'
  exit 1
}
export LC_ALL=C.UTF-8  # columns counted in characters, not bytes
capture() { T capture-pane -t app -p -N; }
# The 80x25 cells of the pane from column $1, row $2 on.
area() {
  local line
  capture | sed -n "$2,$(($2 + 24))p" | while IFS= read -r line; do
    printf '%s\n' "${line:$(($1 - 1)):80}"
  done
}
# Everything of the pane outside that area, blanks removed: empty when nothing is drawn there.
outside() {
  local line n=0
  capture | while IFS= read -r line; do
    n=$((n + 1))
    if [ "$n" -lt "$2" ] || [ "$n" -gt $(($2 + 24)) ]; then
      printf '%s' "$line"
    else
      printf '%s%s' "${line:0:$(($1 - 1))}" "${line:$(($1 + 79))}"
    fi
  done | tr -d ' '
}
size() { T display -p -t app '#{pane_width} #{pane_height}'; }

cat >"$WORK/align.hls" <<'SRC'
!CATEGORY=Main "  Align test  "
!WINDOW 1 1 80 25
TOP-LEFT-TEXT of the page: ~(Second)Second link~ and ~(Third)Third link~
!CATEGORY=Second "  Second  "
This is SECOND-PAGE.
!CATEGORY=Third "  Third  "
This is THIRD-PAGE.
SRC
(cd "$WORK" && "$BUILD/corvilc" align.hls >/dev/null) || fail "cannot compile the help file"

T new-session -d -s app -x 100 -y 31 -c "$WORK" -e LANG=C.UTF-8 -e CORVIL_COLORS=16 \
  "exec bash --norc --noprofile" || fail "cannot start tmux"
T send-keys -t app "PS1='ready> '; clear" Enter

# Without CORVIL_ALIGN: the screen at the top left, nothing beside it.
T send-keys -t app "$BUILD/runview align; echo status=\$?" Enter
wait_equal yes screen_has 'TOP-LEFT-TEXT' || fail "runview did not show the first page"
sleep 0.2
reference=$(area 1 1)
[ "$(row_of 'TOP-LEFT-TEXT')" = 2 ] || fail "top left: the text is not on row 2"
[ "$(column_of 'TOP-LEFT-TEXT')" = 2 ] || fail "top left: the text is not in column 2"
[ -z "$(outside 1 1)" ] || fail "top left: something drawn beside the screen"
T send-keys -t app Escape
wait_equal yes screen_has 'status=0' || fail "runview did not end"

# CORVIL_ALIGN=center on 100x31: the same screen from column 11, row 4.
T send-keys -t app "clear; CORVIL_ALIGN=center $BUILD/runview align; echo status=\$?" Enter
wait_equal yes screen_has 'TOP-LEFT-TEXT' || fail "runview did not start centred"
sleep 0.2
[ "$(row_of 'TOP-LEFT-TEXT')" = 5 ] || fail "centred: the text is not on row 5"
[ "$(column_of 'TOP-LEFT-TEXT')" = 12 ] || fail "centred: the text is not in column 12"
[ "$(area 11 4)" = "$reference" ] || fail "centred: not the screen shown at the top left"
[ -z "$(outside 11 4)" ] || fail "centred: something drawn beside the screen"

# A click beside the screen, left of the link's row, does nothing; one on the link selects it
# and a second click follows it.
row=$(row_of 'Third link')
column=$(column_of 'Third link')
click 5 "$row"
click 95 "$row"
sleep 0.5
wait_equal yes selected_is 'Second link' || fail "a click beside the screen moved the selection"
click "$column" "$row"
wait_equal yes selected_is 'Third link' || fail "a click at the centred place did not select the link"
sleep 0.5  # not a double click
click $((column + 2)) "$row"
wait_equal yes screen_has 'THIRD-PAGE' || fail "a second click did not follow the link"
T send-keys -t app BSpace
wait_equal yes screen_has 'TOP-LEFT-TEXT' || fail "BackSpace after the click"

# A resize centres the screen again: 120x40 puts it at column 21, row 8.
T resize-window -t app -x 120 -y 40
wait_equal "120 40" size || fail "no resize"
wait_equal 9 row_of 'TOP-LEFT-TEXT' || fail "resized: the text is not on row 9"
sleep 0.2
[ "$(column_of 'TOP-LEFT-TEXT')" = 22 ] || fail "resized: the text is not in column 22"
[ -z "$(outside 21 8)" ] || fail "resized: something drawn beside the screen"
second=$(column_of 'Second link')
click "$second" 9
click "$second" 9
wait_equal yes screen_has 'SECOND-PAGE' || fail "resized: a double click did not follow the link"
T send-keys -t app Escape
wait_equal yes screen_has 'status=0' || fail "runview did not end with status 0"
echo "runview align: ok"
