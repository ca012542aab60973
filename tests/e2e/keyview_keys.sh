#!/usr/bin/env bash
# keyview in a real terminal (tmux): every key of the PC key table sent with send-keys shows
# the right PC code, under TERM=tmux-256color, screen-256color, xterm-256color, linux and
# rxvt-unicode (tmux sends its own sequences whatever TERM says, so all but the first exercise
# the built-in decoder where terminfo does not match); raw rxvt, Linux console and garbage
# sequences injected as bytes.
set -u
BUILD=$(cd "${1:-build}" && pwd)
KEYVIEW=$BUILD/keyview
SOCK=kvkeys$$
TMUX_HISTORY=100
. "$(dirname "$0")/lib/tmux.sh"

# The last n rows of the pane, trailing blanks cut.
bottom() { T capture-pane -t app -p | sed 's/ *$//' | head -25 | tail -n "$1"; }

# Waits (up to 3 s) until the bottom rows show the expected lines.
expect_bottom() {
  local want=$1 n i
  n=$(printf '%s\n' "$want" | wc -l)
  for i in $(seq 1 150); do
    [ "$(bottom "$n")" = "$want" ] && return 0
    sleep 0.02
  done
  echo "want:"; printf '%s\n' "$want"; echo "got:"; bottom "$n"
  return 1
}

letters=(q:16 w:17 e:18 r:19 t:20 y:21 u:22 i:23 o:24 p:25 a:30 s:31 d:32 f:33 g:34 h:35
         j:36 k:37 l:38 z:44 x:45 c:46 v:47 b:48 n:49 m:50)
cases=()
for i in $(seq 1 10); do
  cases+=("F$i|0 $((58 + i)) F$i" "S-F$i|0 $((83 + i)) Shift-F$i"
          "C-F$i|0 $((93 + i)) Ctrl-F$i" "M-F$i|0 $((103 + i)) Alt-F$i")
done
cases+=("Home|0 71 Home" "Up|0 72 Up" "PPage|0 73 PgUp" "Left|0 75 Left" "Right|0 77 Right"
        "End|0 79 End" "Down|0 80 Down" "NPage|0 81 PgDn" "IC|0 82 Ins" "DC|0 83 Del"
        "C-Left|0 115 Ctrl-Left" "C-Right|0 116 Ctrl-Right" "C-End|0 117 Ctrl-End"
        "C-NPage|0 118 Ctrl-PgDn" "C-Home|0 119 Ctrl-Home" "C-PPage|0 132 Ctrl-PgUp")
for pair in "${letters[@]}"; do
  l=${pair%%:*}
  cases+=("M-$l|0 ${pair##*:} Alt-${l^^}")
done
cases+=("Enter|13 Enter" "Tab|9 Tab" "BTab|0 15 Shift-Tab" "BSpace|8 Backspace"
        "C-a|1 Ctrl-A" "C-c|3 Ctrl-C" "C-s|19 Ctrl-S" "C-q|17 Ctrl-Q" "C-z|26 Ctrl-Z"
        "a|97 a" "Z|90 Z" "Space|32 Space"
        "M-,|0 51 Alt-," "M-.|0 52 Alt-." "M-/|0 53 Alt-/" "M-]|0 27 Alt-]")

for term in tmux-256color screen-256color xterm-256color linux rxvt-unicode; do
  T kill-server 2>/dev/null
  SOCK=kvkeys$$${term%%-*}  # a fresh server for each run
  T new-session -d -s app -x 80 -y 25 -e LANG=C.UTF-8 -e TERM=$term "$KEYVIEW; echo \$? >$WORK/status" ||
    fail "cannot start tmux"
  for i in $(seq 1 150); do T capture-pane -t app -p | grep -q 'Esc twice quits' && break; sleep 0.02; done
  # The keys in batches of twelve, each batch in one send-keys call.
  for ((start = 0; start < ${#cases[@]}; start += 12)); do
    keys=()
    want=""
    for ((k = start; k < start + 12 && k < ${#cases[@]}; ++k)); do
      keys+=("${cases[k]%%|*}")
      want+="${cases[k]#*|}"$'\n'
    done
    T send-keys -t app "${keys[@]}"
    expect_bottom "${want%$'\n'}" || fail "TERM=$term keys ${keys[*]}"
  done
  # A lone Esc is a key once the Esc delay has passed.
  T send-keys -t app Escape
  expect_bottom "27 Esc" || fail "TERM=$term lone Esc"
  T send-keys -t app x
  expect_bottom "120 x" || fail "TERM=$term key after a lone Esc"
  if [ $term = tmux-256color ]; then
    # Forms tmux does not send, as raw bytes: Linux console F1, rxvt Ctrl-Home and Ctrl-Left,
    # a split sequence, an unknown sequence (dropped whole), typed UTF-8.
    T send-keys -t app -H 1b 5b 5b 41
    T send-keys -t app -H 1b 5b 37 5e
    T send-keys -t app -H 1b 4f 64
    T send-keys -t app -H 1b 5b 31 3b \; send-keys -t app -H 35 50
    T send-keys -t app -H 1b 5b 39 39 7a 79
    T send-keys -t app -l 'é'
    expect_bottom $'0 59 F1\n0 119 Ctrl-Home\n0 115 Ctrl-Left\n0 94 Ctrl-F1\n121 y\n130 é' ||
      fail "raw sequences"
  fi
  T send-keys -t app Escape
  sleep 0.1
  T send-keys -t app Escape
  for i in $(seq 1 150); do
    [ -s "$WORK/status" ] && break
    sleep 0.02
  done
  [ "$(cat "$WORK/status" 2>/dev/null)" = 0 ] || fail "TERM=$term: Esc twice did not end keyview with status 0"
  rm -f "$WORK/status"
done
echo "keyview keys: all passed under five TERM values"
exit 0
