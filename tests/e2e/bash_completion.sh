#!/usr/bin/env bash
# Bash completion in a real terminal (tmux): with the kit installed under a prefix whose bin/ is
# on the PATH and whose share/ is in XDG_DATA_DIRS (as /usr/local/share and /usr/share are by
# default), bash-completion loads each program's completion from the install's
# share/bash-completion/completions/ on the first Tab, and Tab completes the file arguments by
# extension and the options.
set -u
BUILD=$(cd "${1:-build}" && pwd)
SOCK=bashcomp$$
# The first Tab loads bash-completion's own scripts, which can take seconds on a busy machine.
WAIT_TRIES=${WAIT_TRIES:-1500}
. "$(dirname "$0")/lib/tmux.sh"
BASH_COMPLETION=/usr/share/bash-completion/bash_completion
[ -f "$BASH_COMPLETION" ] || { echo "FAIL: bash-completion is not installed (see .ci/run)"; exit 1; }

PREFIX=/opt/corvil-kit
DESTDIR=$WORK/stage cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" 2>&1 ||
  { echo "FAIL: install: $(cat "$WORK/install.log")"; exit 1; }
mkdir "$WORK/files" && cd "$WORK/files" || exit 1
touch guide.hlp guide.hls tour.shw notes.txt

T new-session -d -s app -x 100 -y 25 -c "$WORK/files" -e LANG=C.UTF-8 \
  -e PATH="$WORK/stage$PREFIX/bin:/usr/bin:/bin" -e XDG_DATA_DIRS="$WORK/stage$PREFIX/share:/usr/share" \
  -e HOME="$WORK" -e HISTFILE= "exec bash --norc --noprofile" ||
  fail "cannot start tmux"
T send-keys -t app ". $BASH_COMPLETION; PS1='ready> '; clear" Enter
wait_equal yes screen_has 'ready>' || fail "no shell"

# Types text, then Tab, and waits for the prompt line to read want.
line_is() {
  [ "$(T capture-pane -t app -p | grep '^ready>' | tail -1)" = "$(echo "ready> $1" | sed 's/ *$//')" ] &&
    echo yes
}
complete_to() {
  local typed=$1 want=$2
  T send-keys -t app -l "$typed"
  T send-keys -t app Tab
  wait_equal yes line_is "$want" || fail "'$typed' + Tab: want 'ready> $want'"
  T send-keys -t app C-u
  wait_equal yes line_is "" || fail "the line was not cleared"
}
complete_to "runview g" "runview guide.hlp "
complete_to "runview guide.hlp " "runview guide.hlp tour.shw "
complete_to "corvil g" "corvil guide.hls "
complete_to "corvilc --qu" "corvilc --quiet "
complete_to "corvilc -o g" "corvilc -o guide.hlp "
complete_to "keyview --t" "keyview --test-pattern "
echo "bash completion in a terminal: ok"
