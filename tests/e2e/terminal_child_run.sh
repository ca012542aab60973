#!/usr/bin/env bash
# Child programs in a real terminal (tmux), through runview on the demo help file: a command
# link's echo line, the command's output and "Any key to return.." show in order on the normal
# screen, then the page comes back intact; the DOS shell keeps its prompts and the commands'
# output in order with nothing shown twice, also when the text scrolls and when a command does
# not end its last line; a stop meanwhile leaves the lines where they are; after the viewer
# ends, the shell prompt stands on a line of its own.
set -u
BUILD=$(cd "${1:-build}" && pwd)
RUNVIEW=$BUILD/runview
HELP=$BUILD/examples/demo.hlp
SOCK=tchild$$
. "$(dirname "$0")/lib/tmux.sh"
# The pane with its history, trailing blanks cut.
pane() { T capture-pane -t app -p -S - | sed 's/ *$//'; }
fail_pane() { pane; }
fail_extra() { echo "flags: $(flags)"; }
flags() { T display -p -t app '#{alternate_on} #{cursor_flag} #{wrap_flag} #{keypad_flag} #{keypad_cursor_flag}'; }
alt() { T display -p -t app '#{alternate_on}'; }
# How many lines of the pane and its history are exactly the given text.
count_lines() { pane | grep -cxF -- "$1"; }
# The lines of the history from the first one that is exactly $1 on, as many as $2 has.
lines_from() {
  local n
  n=$(printf '%s\n' "$2" | wc -l)
  pane | grep -xF -A $((n - 1)) -- "$1" | head -n "$n"
}
expect_lines() {
  local got
  got=$(lines_from "$1" "$2")
  [ "$got" = "$2" ] || { echo "want:"; printf '%s\n' "$2"; echo "got:"; printf '%s\n' "$got"; fail "$3"; }
}
page_intact() {
  screen_has 'Commands and printing' >/dev/null && screen_has 'Open a shell' >/dev/null &&
    screen_has 'Print the whole help file' >/dev/null && echo yes
}

[ -f "$HELP" ] || { echo "no $HELP"; exit 1; }
T new-session -d -s app -x 80 -y 25 -c "$WORK" -e LANG=C.UTF-8 "exec bash --norc --noprofile" ||
  fail "cannot start tmux"
T send-keys -t app "PS1='ready> '; clear; echo BEFORE" Enter
wait_equal yes screen_has 'BEFORE' || fail "no shell"
# Started alone, as a job of its own: the stop below must not run the rest of a command list.
T send-keys -t app "$RUNVIEW $HELP" Enter
wait_equal yes screen_has 'Welcome to Corvil.' || fail "runview did not start"
T send-keys -t app C
T send-keys -t app Enter
wait_equal yes page_intact || fail "no Commands page"
DIR=$(cd "$WORK" && pwd -P | tr a-z/ A-Z'\\')
PROMPT="C:$DIR >"

# A command link that waits for a key.
T send-keys -t app Enter  # the first link, "Say hello", is selected
wait_equal yes screen_has 'Run: echo Hello from a help page (Y/N)?' || fail "no question"
T send-keys -t app y
wait_equal yes screen_has 'Any key to return..' || fail "no Any key line"
[ "$(alt)" = 0 ] || fail "the command's output is not on the normal screen"
expect_lines "${PROMPT}echo Hello from a help page" "${PROMPT}echo Hello from a help page
Hello from a help page
Any key to return.." "echo line, output and Any key line not in order"
# A stop while the text is on the normal screen leaves it where it is; fg draws the screen.
PANE_TTY=$(T display -p -t app '#{pane_tty}')
pid=$(pgrep -t "${PANE_TTY#/dev/}" -x runview)
[ -n "$pid" ] || fail "no runview process"
kill -TSTP "$pid"
wait_equal yes screen_has 'Stopped' || fail "SIGTSTP: no Stopped line from the shell"
expect_lines "${PROMPT}echo Hello from a help page" "${PROMPT}echo Hello from a help page
Hello from a help page
Any key to return.." "SIGTSTP: the command's lines were overwritten"
[ "$(pane | grep -n 'Stopped' | cut -d: -f1)" -gt "$(pane | grep -n 'Any key to return' | cut -d: -f1)" ] ||
  fail "SIGTSTP: Stopped is not below the command's lines"
T send-keys -t app fg Enter
wait_equal 1 alt || fail "fg: not back on the alternate screen"
wait_equal yes screen_has 'Any key to return..' || fail "fg: screen not drawn again"
T send-keys -t app x
wait_equal 1 alt || fail "not back on the alternate screen"
wait_equal yes page_intact || fail "page not back intact after the command"

# The DOS shell: the prompts and each command's output in order, nothing twice.
T send-keys -t app O Enter
wait_equal yes screen_has 'DOS command, or <Enter> for shell' || fail "no shell prompt box"
T send-keys -t app Enter
wait_equal yes screen_has 'DOS shell - type EXIT to return' || fail "no DOS shell"
# Each command is typed once the shell asks again: keys typed while a child runs are the
# child's, echoed by the terminal.
last_line() { pane | grep -v '^$' | tail -1; }
for command in 'echo one' 'printf no-end' 'seq 101 130' 'true' 'echo two'; do
  wait_equal "$PROMPT" last_line || fail "no prompt before: $command"
  T send-keys -t app -l "$command"
  T send-keys -t app Enter
done
wait_equal "$PROMPT" last_line || fail "no prompt after the last command"
[ "$(alt)" = 0 ] || fail "the shell is not on the normal screen"
expect_lines 'DOS shell - type EXIT to return' "DOS shell - type EXIT to return" "banner"
expect_lines "${PROMPT}echo one" "${PROMPT}echo one
one
${PROMPT}printf no-end
no-end
${PROMPT}seq 101 130
$(seq 101 130)
${PROMPT}true
${PROMPT}echo two
two
${PROMPT}" "shell lines not in order"
for line in 'DOS shell - type EXIT to return' "${PROMPT}echo one" "${PROMPT}seq 101 130" \
  "${PROMPT}echo Hello from a help page" 'Any key to return..'; do
  [ "$(count_lines "$line")" = 1 ] || fail "shown $(count_lines "$line") times: $line"
done
T send-keys -t app -l exit
T send-keys -t app Enter
wait_equal 1 alt || fail "EXIT: not back on the alternate screen"
wait_equal yes page_intact || fail "EXIT: page not back intact"

# Esc ends the viewer: the shell's prompt stands on a line of its own.
T send-keys -t app Escape
wait_equal "ready>" last_line || fail "the shell's prompt does not stand on a line of its own"
wait_equal "0 1 1 0 0" flags || fail "terminal not restored"
T send-keys -t app 'echo status=$?' Enter
wait_equal yes screen_has 'status=0' || fail "runview did not end with status 0"
echo "terminal child run: ok"
exit 0
