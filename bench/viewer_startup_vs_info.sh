#!/usr/bin/env bash
# Start-up side by side: runview on the 2000-page help file and the info reader on an info file
# of the same text, each in an 80 x 25 tmux pane: the time from starting the program until its
# first frame shows, and until it has quit after the quit key (Alt-X for runview, q for info).
# Alt-X arrives as Esc and x in one write, so it is a key at once; a lone Esc is a key only
# after the terminal front end's Esc delay, which is timed too, for comparison.
# Medians of several runs.
# Then, in a pseudo-terminal of its own (bench/pty_keys, TERM=xterm-256color): the microseconds
# from the start of runview, less and info to the last byte of their first frame, in interleaved
# rounds, and runview against less (goal: at most 1).
# Usage: bench/viewer_startup_vs_info.sh BUILD_DIR [RUNS]
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
runs=${2:-7}
have_info=yes
command -v info >/dev/null && command -v tmux >/dev/null || have_info=no
runview=$build/runview
gen=$build/bench/viewer_search_bench
[ -x "$gen" ] || gen=$build/viewer_search_bench
[ -x "$runview" ] && [ -x "$gen" ] || { echo "SKIP: build runview and viewer_search_bench first"; exit 0; }

work=$(mktemp -d)
sock="vps-start-$$"
cat > "$work/tmux.conf" <<'CONF'
set -g default-terminal tmux-256color
set -s escape-time 0
set -g status off
CONF
T() { tmux -L "$sock" -f "$work/tmux.conf" "$@"; }
trap 'T kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
"$gen" --write-help="$work/big.hlp"
"$gen" --write-info="$work/big.info"
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
if [ "$have_info" = no ]; then
  echo "SKIP: the info reader or tmux is not installed: no start-to-quit times beside info"
else
T new-session -d -s keep -x 80 -y 25 'sleep 100000'

now() { date +%s%N; }

# One run: prints "first-frame-us total-us".
once() {
  local command=$1 marker=$2 key=$3 start first end i
  start=$(now)
  T new-window -d -n app "$command"
  for i in $(seq 1 20000); do
    T capture-pane -t app -p 2>/dev/null | grep -qF -- "$marker" && break
  done
  first=$(now)
  T send-keys -t app "$key"
  for i in $(seq 1 20000); do
    T list-windows -F '#{window_name}' | grep -qx app || break
  done
  end=$(now)
  echo "$(( (first - start) / 1000 )) $(( (end - start) / 1000 ))"
}

series() {
  local out="$work/series"
  : > "$out"
  for _ in $(seq "$runs"); do once "$@" >> "$out"; done
  echo "$(cut -d' ' -f1 "$out" | median) $(cut -d' ' -f2 "$out" | median)"
}

read -r rv_first rv_total < <(series "'$runview' '$work/big.hlp'" "Page 1" M-x)
read -r in_first in_total < <(series "info -f '$work/big.info'" "Info: (big)Top" q)
# A lone Esc is a key only after the Esc delay (35 ms unless ESCDELAY says otherwise).
read -r re_first re_total < <(series "'$runview' '$work/big.hlp'" "Page 1" Escape)

printf 'runview: %d bytes, first frame %d us, quit with Alt-X %d us after start\n' \
  "$(stat -c %s "$work/big.hlp")" "$rv_first" "$rv_total"
printf 'runview quitting with Esc: first frame %d us, quit %d us after start\n' "$re_first" "$re_total"
printf 'info:    %d bytes, first frame %d us, quit %d us after start\n' \
  "$(stat -c %s "$work/big.info")" "$in_first" "$in_total"
awk -v a="$rv_first" -v b="$in_first" -v c="$rv_total" -v d="$in_total" -v e="$re_total" 'BEGIN {
  printf "runview / info: first frame %.2f, start to quit %.2f (aim: at most 1); quitting with Esc %.2f\n",
         a / b, c / d, e / d }'
fi

pty=$build/bench/pty_keys
[ -x "$pty" ] || pty=$build/pty_keys
if [ ! -x "$pty" ] || ! command -v less >/dev/null; then
  echo "SKIP: the first frame in a pty needs pty_keys and less"; exit 0
fi
# first COMMAND...: the microseconds to the first frame of one run.
first() {
  local line
  line=$(LESSHISTFILE=- "$pty" '' '' -- "$@")
  line=${line##*first_us=}
  echo "${line%% *}"
}
: > "$work/rv"; : > "$work/less"; : > "$work/info"
for _ in $(seq "$runs"); do
  first "$runview" "$work/big.hlp" >> "$work/rv"
  first less "$work/big.info" >> "$work/less"
  [ "$have_info" = no ] || first info -f "$work/big.info" >> "$work/info"
done
rv=$(median < "$work/rv"); ls=$(median < "$work/less")
least() { sort -n | head -1; }
printf 'first frame in a pty, %d interleaved rounds: runview median %d us (least %d), less %d us (least %d)\n' \
  "$runs" "$rv" "$(least < "$work/rv")" "$ls" "$(least < "$work/less")"
awk -v a="$rv" -v b="$ls" 'BEGIN { printf "runview / less: %.2f (aim: at most 1)\n", a / b }'
if [ "$have_info" = yes ]; then
  inf=$(median < "$work/info")
  awk -v a="$rv" -v c="$inf" 'BEGIN { printf "runview / info: %.2f (info %d us)\n", a / c, c }'
fi
