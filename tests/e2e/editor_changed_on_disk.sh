#!/usr/bin/env bash
# corvil in a real terminal (tmux) saves only the file it loaded: started on "my file.hls" (the
# alias MYFILE~1.HLS), it keeps writing that file after "my file 0.hls" appears, which a fresh
# listing would give the alias; and when another program changes the file on disk, F2 asks
# " File changed on disk since it was loaded. Overwrite (Y/N)? ": N leaves both texts, Y saves.
set -u
BUILD=$(cd "${1:-build}" && pwd)
CORVIL=$BUILD/corvil
SOCK=cvdisk$$
. "$(dirname "$0")/lib/tmux.sh"
[ -x "$CORVIL" ] || skip "corvil not built"
question=' File changed on disk since it was loaded. Overwrite (Y/N)? '
wait_file() {  # file, wanted content
  for i in $(seq 1 200); do [ "$(cat "$1" 2>/dev/null)" = "$2" ] && return 0; sleep 0.05; done
  return 1
}

printf 'mine\r\n' >"$WORK/my file.hls"
T new-session -d -s app -x 80 -y 25 -c "$WORK" -e LANG=C.UTF-8 -e CORVIL_COLORS=256 \
  "exec bash --norc --noprofile" || fail "cannot start tmux"
keys "PS1='ready> '; clear; echo BEFORE-CORVIL" Enter
wait_equal yes screen_has 'BEFORE-CORVIL' || fail "no shell"
keys "$CORVIL 'my file.hls'; echo status=\$?" Enter
wait_equal yes screen_has 'MYFILE~1.HLS' || fail "editor not shown"

# A file that would take the alias in a fresh listing appears; F2 still saves "my file.hls".
printf 'other\r\n' >"$WORK/my file 0.hls"
text 'A'; keys F2
wait_file "$WORK/my file.hls" "$(printf 'Amine\r')" || fail "my file.hls holds $(od -An -c "$WORK/my file.hls")"
[ "$(cat "$WORK/my file 0.hls")" = "$(printf 'other\r')" ] || fail "my file 0.hls was written"

# Another program writes the file: F2 asks, N keeps its text and the editor's.
sleep 0.05
printf 'theirs\r\n' >"$WORK/my file.hls"
text 'B'; keys F2
wait_equal yes screen_has "$question" || fail "no question about the changed file"
text 'n'
sleep 0.3
[ "$(cat "$WORK/my file.hls")" = "$(printf 'theirs\r')" ] || fail "N wrote the file"
wait_equal yes screen_has 'ABmine' || fail "the editor's text changed"
# Y overwrites.
keys F2
wait_equal yes screen_has "$question" || fail "no question the second time"
text 'y'
wait_file "$WORK/my file.hls" "$(printf 'ABmine\r')" || fail "Y did not save: $(od -An -c "$WORK/my file.hls")"
keys M-x
wait_equal yes screen_has 'status=0' || fail "corvil did not end"
exit 0
