#!/usr/bin/env bash
# keyview started from a shell in a real terminal (tmux): after a normal exit, SIGTERM, SIGINT,
# SIGHUP, a fatal signal, and a suspend (SIGTSTP) the pane shows the terminal restored
# (alternate screen off, cursor visible, wrap on, keypad modes off); after fg the screen is
# drawn again in full.
set -u
BUILD=$(cd "${1:-build}" && pwd)
KEYVIEW=$BUILD/keyview
SOCK=kvrest$$
WAIT_TRIES=150
. "$(dirname "$0")/lib/tmux.sh"
fail_extra() { echo "flags: $(flags)"; }
flags() { T display -p -t app '#{alternate_on} #{cursor_flag} #{wrap_flag} #{keypad_flag} #{keypad_cursor_flag}'; }

T new-session -d -s app -x 80 -y 25 -e LANG=C.UTF-8 "exec bash --norc --noprofile" ||
  fail "cannot start tmux"
T send-keys -t app "PS1='ready> '" Enter
wait_equal yes screen_has 'ready>' || fail "no shell prompt"
PANE_TTY=$(T display -p -t app '#{pane_tty}')

# Starts keyview from the shell and waits until it runs on the alternate screen with a key
# shown; prints its pid. In a subshell the status is printed even when a signal ended keyview
# (an interactive shell drops the rest of the line after SIGINT); job control needs it direct.
start_keyview() {
  if [ "${1:-}" = direct ]; then
    T send-keys -t app "clear; $KEYVIEW; echo status=\$?" Enter
  else
    T send-keys -t app "clear; ($KEYVIEW; echo status=\$?)" Enter
  fi
  wait_equal yes screen_has 'Esc twice quits' || fail "keyview did not start"
  wait_equal 1 flags_alt || fail "keyview not on the alternate screen"
  T send-keys -t app F1
  wait_equal yes screen_has '0 59 F1' || fail "F1 not shown"
  pgrep -t "${PANE_TTY#/dev/}" -x keyview
}
flags_alt() { T display -p -t app '#{alternate_on}'; }
expect_restored() {
  wait_equal yes screen_has "status=$1" || fail "$2: no status=$1"
  wait_equal "0 1 1 0 0" flags || fail "$2: terminal not restored"
}

start_keyview >/dev/null
T send-keys -t app Escape
sleep 0.1
T send-keys -t app Escape
expect_restored 0 "Esc twice"

for sig in TERM:143 INT:130 HUP:129 QUIT:131 SEGV:; do
  pid=$(start_keyview)
  [ -n "$pid" ] || fail "no keyview process"
  kill -"${sig%%:*}" "$pid"
  # A fatal signal goes on to its previous action (a sanitizer's report, or a core dump).
  expect_restored "${sig##*:}" "SIG${sig%%:*}"
done

# Suspend and resume.
pid=$(start_keyview direct)
kill -TSTP "$pid"
wait_equal yes screen_has 'Stopped' || fail "SIGTSTP: no Stopped line from the shell"
case $(ps -o stat= -p "$pid") in T*) ;; *) fail "SIGTSTP: keyview not stopped" ;; esac
wait_equal "0 1 1 0 0" flags || fail "SIGTSTP: terminal not restored"
T send-keys -t app "fg" Enter
wait_equal 1 flags_alt || fail "fg: not back on the alternate screen"
wait_equal yes screen_has '0 59 F1' || fail "fg: screen not drawn again"
screen_has 'Esc twice quits' >/dev/null || fail "fg: title not drawn again"
T send-keys -t app F2
wait_equal yes screen_has '0 60 F2' || fail "fg: keys no longer read"
T send-keys -t app Escape
sleep 0.1
T send-keys -t app Escape
wait_equal "" pgrep -t "${PANE_TTY#/dev/}" -x keyview || fail "Esc twice after fg: still running"
wait_equal "0 1 1 0 0" flags || fail "Esc twice after fg: terminal not restored"
echo "keyview restore: all passed"
exit 0
