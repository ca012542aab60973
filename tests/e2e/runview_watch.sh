#!/usr/bin/env bash
# runview --watch in a real terminal (tmux), the source edited from a second pane: written in
# place, replaced by mv, and saved by a real Vim with and without 'writebackup'. Each time the
# viewer follows within a second at the same page; a save that does not compile shows its error
# on the bottom row until the next good one; a removed include is told there too. Nothing is
# written beside the source, and the viewer takes almost no CPU time while nothing changes.
set -u
BUILD=$(cd "${1:-build}" && pwd)
RUNVIEW=$BUILD/runview
SOCK=rvwatch$$
. "$(dirname "$0")/lib/tmux.sh"
WAIT_TRIES=50  # a second, in 20 ms steps

src=$WORK/guide
mkdir -p "$src"
page() {  # the source with the word $1 on the second page of KEYS
  cat >"$src/guide.hls.new" <<EOF2
!CATEGORY=Contents "  Guide  "
See ~(Keys)the keys~.
!CATEGORY=Keys "  Keys  "
!INCLUDE keys.inc
!PAGE 2 "  More keys  "
Second page says $1.
EOF2
}
page FIRST
mv "$src/guide.hls.new" "$src/guide.hls"
printf 'Esc leaves.\n' >"$src/keys.inc"

T new-session -d -s app -x 80 -y 51 -c "$src" -e LANG=C.UTF-8 -e CORVIL_COLORS=16 \
  "exec bash --norc --noprofile" || fail "cannot start tmux"
T split-window -d -v -l 25 -t app -c "$src" "exec bash --norc --noprofile" || fail "no second pane"
T send-keys -t app "PS1='ready> '; clear" Enter
T send-keys -t app "$RUNVIEW --watch guide.hls; echo status=\$?" Enter
wait_equal yes screen_has 'See the keys' || fail "runview did not show the source"
keys Enter
wait_equal yes screen_has 'Esc leaves.' || fail "did not follow the link"
keys PgDn
wait_equal yes screen_has 'Second page says FIRST.' || fail "no second page"

# 1. Written in place.
sed -i.orig 's/FIRST/SECOND/' "$src/guide.hls" && rm -f "$src/guide.hls.orig"
wait_equal yes screen_has 'Second page says SECOND.' || fail "a write in place was not followed"

# 2. A new file moved over it.
page THIRD
mv "$src/guide.hls.new" "$src/guide.hls"
wait_equal yes screen_has 'Second page says THIRD.' || fail "a save by rename was not followed"

# 3. A broken save: the error on the bottom row, the page still shown; the next good one
# clears it.
page FOURTH
sed -i 's/~(Keys)the keys~/~(Nope)the keys~/' "$src/guide.hls.new"
mv "$src/guide.hls.new" "$src/guide.hls"
wait_equal yes screen_has 'guide.hls:2:11: error: Category NOPE not found' ||
  fail "no error row after a broken save"
screen_has 'Second page says THIRD.' >/dev/null || fail "the last good page went"
page FIFTH
mv "$src/guide.hls.new" "$src/guide.hls"
wait_equal yes screen_has 'Second page says FIFTH.' || fail "not followed after the error"
[ -z "$(screen_has 'error:')" ] || fail "the error row stayed"

# 4. The include removed, then back.
mv "$src/keys.inc" "$WORK/keys.inc.away"
wait_equal yes screen_has 'guide.hls:4:1: error: File not found' || fail "no notice for the removed include"
mv "$WORK/keys.inc.away" "$src/keys.inc"
wait_equal "" screen_has 'error:' || fail "the notice stayed after the include came back"

# 5. Saved by Vim, with and without writebackup (rename, then write in place).
if command -v vim >/dev/null; then
  for backup in writebackup nowritebackup; do
    word=VIM$backup
    T send-keys -t app.1 "vim -u NONE -N -c 'set $backup' -c '%s/Second page says [A-Za-z]*\./Second page says $word./' -c 'wq' guide.hls" Enter
    wait_equal yes screen_has "Second page says $word." || fail "a Vim save ($backup) was not followed"
  done
fi

# Nothing was written beside the source.
[ "$(cd "$src" && ls | sort | tr '\n' ' ')" = "guide.hls keys.inc " ] ||
  fail "files written: $(ls "$src")"

# 6. Idle: ten seconds without a change take almost no CPU time.
pid=$(pgrep -n -f "$RUNVIEW --watch guide.hls")
[ -n "$pid" ] || fail "no runview process"
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
before=$(ticks)
sleep 10
used=$(( $(ticks) - before ))
hz=$(getconf CLK_TCK)
echo "idle CPU over 10 s: $used ticks of 1/$hz s"
[ "$used" -le $((hz / 5)) ] || fail "runview used $used ticks of 1/$hz s while idle"

keys Escape
WAIT_TRIES=250 wait_equal yes screen_has 'status=0' || fail "runview did not end with status 0"
echo "PASS"
