#!/usr/bin/env bash
# runview's slide show in a real terminal (tmux): the keyboard cuts a slide's wait short, Esc
# ends the show; with /X Esc only cuts the wait and Alt-X ends it. Afterwards the shell's screen
# is back and the terminal restored. Keys typed before the Run question of a command link shows
# never answer it.
set -u
BUILD=$(cd "${1:-build}" && pwd)
RUNVIEW=$BUILD/runview
SOCK=rvslide$$
. "$(dirname "$0")/lib/tmux.sh"
HELP=$WORK/slides.hlp
flags() { T display -p -t app '#{alternate_on} #{cursor_flag}'; }

# A help file of three pages, compiled by the batch compiler.
printf '%s\r\n' '!CATEGORY=Show "  Slides  "' 'This is the first slide.' \
  '!PAGE 2 "  Second  "' 'This is the second slide.' '!PAGE 3 "  Third  "' 'The third.' \
  >"$WORK/slides.hls"
"$BUILD/corvilc" --quiet "$WORK/slides.hls" || { echo "FAIL: cannot compile the slides"; exit 1; }

# Each slide waits 60 seconds, far longer than the test waits for anything: only keys move it.
printf 'A show of long slides\r\n6000 9\r\n6000 9\r\n6000 14\r\n' >"$WORK/slides.shw"
FIRST='This is the first slide.'
SECOND='This is the second slide.'

T new-session -d -s app -x 80 -y 25 -c "$WORK" -e LANG=C.UTF-8 -e CORVIL_COLORS=16 \
  "exec bash --norc --noprofile" || fail "cannot start tmux"
T send-keys -t app "PS1='ready> '; clear; echo BEFORE-SHOW" Enter
wait_equal yes screen_has 'BEFORE-SHOW' || fail "no shell"

# Without /X: a letter cuts the first wait (the next call turns the page), Esc ends the show.
T send-keys -t app "$RUNVIEW '$HELP' slides; echo status=\$?" Enter
wait_equal yes screen_has "$FIRST" || fail "the show did not start on the first page"
T send-keys -t app q
wait_equal yes screen_has "$SECOND" || fail "a letter did not cut the wait"
T send-keys -t app Escape
wait_equal yes screen_has 'status=0' || fail "Esc did not end the show with status 0"
wait_equal "0 1" flags || fail "terminal not restored after Esc"
screen_has 'BEFORE-SHOW' >/dev/null || fail "the shell's screen was not put back"

# With /X: Esc only cuts the wait, Alt-X ends the show.
T send-keys -t app "clear; $RUNVIEW '$HELP' slides /x; echo status=\$?" Enter
wait_equal yes screen_has "$FIRST" || fail "the /X show did not start"
T send-keys -t app Escape
wait_equal yes screen_has "$SECOND" || fail "Esc with /X did not cut the wait"
[ "$(T display -p -t app '#{alternate_on}')" = 1 ] || fail "Esc with /X ended the show"
T send-keys -t app M-x
wait_equal yes screen_has 'status=0' || fail "Alt-X did not end the show"
wait_equal "0 1" flags || fail "terminal not restored after Alt-X"

# Two y typed at once during a slide's wait: the first cuts the wait short and the show follows
# the command link; the second was typed ahead and is dropped, so the question stays up and the
# command has not run until a y is pressed while it shows.
printf '%s\r\n' '!CATEGORY=Show "  Commands  "' \
  'Press: ~(SPECIAL,249)[echo ran > ran.txt]Run it~' >"$WORK/run.hls"
"$BUILD/corvilc" --quiet "$WORK/run.hls" || fail "cannot compile the command link"
printf 'Run a command\r\n6000 1\r\n6000 14\r\n' >"$WORK/run.shw"
QUESTION=' Run: echo ran > ran.txt (Y/N)? '
ran() { [ -e "$WORK/ran.txt" ] && echo yes; }
T send-keys -t app "clear; $RUNVIEW '$WORK/run.hlp' run; echo status=\$?" Enter
wait_equal yes screen_has 'Run it' || fail "the command show did not start"
T send-keys -t app yy
wait_equal yes screen_has "$QUESTION" || fail "the question did not show"
sleep 0.5
screen_has "$QUESTION" >/dev/null || fail "a typed-ahead y answered the question"
[ "$(ran)" != yes ] || fail "the command ran on a key typed before the question"
T send-keys -t app y
wait_equal yes ran || fail "a y pressed at the question did not run the command"
T send-keys -t app Escape
wait_equal yes screen_has 'status=0' || fail "the command show did not end"
echo "runview slides: ok"
