#!/usr/bin/env bash
# runview's Run question in a real terminal (tmux): keys typed before it shows never answer it.
# Two y typed at once during a slide's wait: the first cuts the wait short and the show follows
# the command link; the second was typed ahead and is dropped, so the question stays up and the
# command has not run until a y is pressed while it shows.
set -u
BUILD=$(cd "${1:-build}" && pwd)
RUNVIEW=$BUILD/runview
SOCK=rvquestion$$
. "$(dirname "$0")/lib/tmux.sh"
HELP=$WORK/run.hlp
test_ran() { [ -e "$WORK/ran.txt" ] && echo yes; }
fail() {
  echo "FAIL: $*"
  T capture-pane -t app -p | sed 's/^/| /'
  exit 1
}

printf '%s\r\n' '!CATEGORY=Show "  Commands  "' \
  'Press: ~(SPECIAL,249)[echo ran > ran.txt]Run it~' >"$WORK/run.hls"
"$BUILD/corvilc" --quiet "$WORK/run.hls" || { echo "FAIL: cannot compile the help file"; exit 1; }
# A long first slide, then Enter on its link; the last slide waits long enough to be seen.
printf 'Run a command\r\n6000 1\r\n6000 14\r\n' >"$WORK/run.shw"

T new-session -d -s app -x 80 -y 25 -c "$WORK" -e LANG=C.UTF-8 -e CORVIL_COLORS=16 \
  "exec bash --norc --noprofile" || fail "cannot start tmux"
T send-keys -t app "PS1='ready> '; clear; echo BEFORE-SHOW" Enter
wait_equal yes screen_has 'BEFORE-SHOW' || fail "no shell"

T send-keys -t app "$RUNVIEW '$HELP' run; echo status=\$?" Enter
wait_equal yes screen_has 'Run it' || fail "the show did not start"
T send-keys -t app yy
wait_equal yes screen_has ' Run: echo ran > ran.txt (Y/N)? ' || fail "the question did not show"
sleep 0.5
screen_has ' Run: echo ran > ran.txt (Y/N)? ' >/dev/null || fail "a typed-ahead y answered it"
[ ! -e "$WORK/ran.txt" ] || fail "the command ran on a key typed before the question"
T send-keys -t app y
wait_equal yes test_ran || fail "a y pressed at the question did not run the command"
T send-keys -t app Escape
wait_equal yes screen_has 'status=0' || fail "the show did not end"
echo "runview command question: ok"
