#!/usr/bin/env bash
# A question is answered by a key only, in a real terminal (tmux): while runview asks
# " Run: touch RAN (Y/N)? ", mouse reports in the old form (ESC [ M and three bytes, where a
# click at column 57 carries the byte Y and one at column 89 a y) and in the urxvt form come in;
# the command does not run and the question stays. Then a typed y runs it.
set -u
BUILD=$(cd "${1:-build}" && pwd)
SOCK=rvquestion$$
. "$(dirname "$0")/lib/tmux.sh"
# Raw bytes typed into the pane, given as printf text.
raw() { T send-keys -t app -H $(printf "$1" | od -An -tx1); }

cat >"$WORK/question.hls" <<'SRC'
!CATEGORY=Main "  Question test  "
A command: ~(SPECIAL,249)[touch RAN]Make the file~ here.
SRC
(cd "$WORK" && "$BUILD/corvilc" -o question.hlp question.hls >/dev/null) ||
  fail "cannot compile the help file"

T new-session -d -s app -x 80 -y 25 -c "$WORK" -e LANG=C.UTF-8 -e CORVIL_COLORS=16 \
  "exec bash --norc --noprofile" || fail "cannot start tmux"
T send-keys -t app "PS1='ready> '; clear" Enter
T send-keys -t app "$BUILD/runview question.hlp; echo status=\$?" Enter
wait_equal yes screen_has 'A command:' || fail "runview did not show the page"
T send-keys -t app Enter # the only link is selected
wait_equal yes screen_has 'Run: touch RAN (Y/N)?' || fail "no question"

# Presses and releases at column 57 (Y) and 89 (y) of row 5, the wheel, and the urxvt form.
for _ in 1 2 3; do
  raw '\033[M Y%%\033[M#Y%%'
  raw '\033[M y%%\033[M#y%%'
  raw '\033[M`Y%%\033[MaY%%'
  raw '\033[32;57;5M\033[35;57;5M'
done
sleep 0.5
[ -e "$WORK/RAN" ] && fail "a mouse report answered the question: the command ran"
[ "$(screen_has 'Run: touch RAN (Y/N)?')" = yes ] || fail "the question went away on mouse reports"

T send-keys -t app y
for _ in $(seq 1 250); do
  [ -e "$WORK/RAN" ] && break
  sleep 0.02
done
[ -e "$WORK/RAN" ] || fail "a typed y did not run the command"
T send-keys -t app Escape
wait_equal yes screen_has 'status=0' || fail "runview did not end with status 0"
echo "runview mouse question: ok"
