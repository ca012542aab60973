# Shared by the end-to-end tests that drive a program in a real terminal: a private tmux server
# (its socket named by the caller's SOCK, read at each call) with a known configuration kept in
# a fresh $WORK directory, both removed at exit, and helpers that drive and read its pane "app".
# Without tmux the test is skipped. TMUX_HISTORY (2000 unless set) is the pane's history limit.
. "$(dirname "${BASH_SOURCE[0]}")/skip.sh"
command -v tmux >/dev/null || skip "no tmux"
WORK=$(mktemp -d)
cat >"$WORK/tmux.conf" <<EOF2
set -g default-terminal tmux-256color
set -s escape-time 0
set -g remain-on-exit on
set -g status off
set -g history-limit ${TMUX_HISTORY:-2000}
EOF2
T() { tmux -L "$SOCK" -f "$WORK/tmux.conf" "$@"; }
cleanup() { T kill-server 2>/dev/null; rm -rf "$WORK"; }
trap cleanup EXIT
# Ends the test as failed: the message, the pane as fail_pane shows it (its screen unless the
# caller defines fail_pane) and what the caller's fail_extra adds, when it defines one.
fail_pane() { T capture-pane -t app -p; }
fail() {
  echo "FAIL: $*"
  fail_pane | sed 's/^/| /'
  if declare -F fail_extra >/dev/null; then fail_extra; fi
  exit 1
}
# Waits (up to WAIT_TRIES × 20 ms; 10 s unless the caller sets it) until command's output
# equals want; says what it got when it never does.
wait_equal() {
  local want=$1 i
  shift
  for i in $(seq 1 "${WAIT_TRIES:-500}"); do
    [ "$("$@")" = "$want" ] && return 0
    sleep 0.02
  done
  echo "want: $want"
  echo "got:  $("$@")"
  return 1
}
screen_has() { T capture-pane -t app -p | grep -qF -- "$1" && echo yes; }
# Keys to the pane: tmux key names, Esc with time to be taken alone, and literal text.
keys() { T send-keys -t app "$@"; }
esc() { T send-keys -t app Escape; sleep 0.3; }
text() { T send-keys -t app -l "$1"; }

# The row of the pane "app" that shows text first (1-based; empty when none does), and "yes" when
# text is drawn there as the selected link, yellow on magenta (0x5E).
row_of() { T capture-pane -t app -p | grep -nF -- "$1" | head -1 | cut -d: -f1; }
selected_is() {
  local row
  row=$(row_of "$1")
  [ -n "$row" ] || return 0
  T capture-pane -t app -p -e -N -S $((row - 1)) -E $((row - 1)) | grep -q "45m[^"$'\e'"]*$1" && echo yes
}
# The column of the pane "app" where text first starts (1-based, counted in characters; empty
# when no row holds it).
column_of() {
  local LC_ALL=C.UTF-8 line
  line=$(T capture-pane -t app -p | grep -F -- "$1" | head -1)
  [ -n "$line" ] || return 0
  line=${line%%"$1"*}
  echo $((${#line} + 1))
}
# Typed into the pane as the terminal's raw bytes: an SGR mouse report (button, column, row, and
# M for a press or m for a release), and a click of the first button.
mouse_report() { T send-keys -t app -H $(printf '\033[<%d;%d;%d%s' "$1" "$2" "$3" "$4" | od -An -tx1); }
click() {
  mouse_report 0 "$1" "$2" M
  mouse_report 0 "$1" "$2" m
}
