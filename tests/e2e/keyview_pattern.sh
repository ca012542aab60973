#!/usr/bin/env bash
# keyview --test-pattern in a real terminal (tmux): a screen full of every code-page-437 code in
# every attribute shows each code's glyph in its PC colours, in 8-colour (bright as bold),
# 16-colour, 256-colour and truecolor mode, and in mono (bold, underline, reverse; black on black
# not displayed). The capture (capture-pane -p -e -N) is read by a small SGR interpreter and
# compared cell by cell with the pattern.
set -u
BUILD=$(cd "${1:-build}" && pwd)
KEYVIEW=$BUILD/keyview
SOCK=kvpat$$
. "$(dirname "$0")/lib/tmux.sh"

cat >"$WORK/check.py" <<'EOF'
import re, sys

mode, path = sys.argv[1], sys.argv[2]
glyphs = bytes(range(256)).decode("cp437")
glyphs = " " + "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼" + glyphs[32:127] + "⌂" + glyphs[128:]
vga = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
       0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]
cube = [16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231]
ansi = [0, 4, 2, 6, 1, 5, 3, 7]

# (fg, bg, blink, bold, underline, reverse)
def expected(attr):
    fg, bg, blink = attr & 15, (attr >> 4) & 7, bool(attr & 0x80)
    if mode == "mono":
        reverse = bg == 7 and fg & 7 == 0
        return (None, None, blink, fg >= 8, not reverse and bg == 0 and fg & 7 == 1, reverse)
    if mode == "8":
        return (("i", ansi[fg & 7]), ("i", ansi[bg]), blink, fg >= 8, False, False)
    if mode == "16":
        return (("i", ansi[fg & 7] + (8 if fg >= 8 else 0)), ("i", ansi[bg]), blink, False, False,
                False)
    if mode == "256":
        return (("i", cube[fg]), ("i", cube[bg]), blink, False, False, False)
    return (("rgb", vga[fg]), ("rgb", vga[bg]), blink, False, False, False)

text = open(path, encoding="utf-8").read()
rows = text.split("\n")[:25]
fg, bg, blink, bold, under, rev = None, None, False, False, False, False
faults = 0
for r, line in enumerate(rows):
    cells = []
    for token in re.findall(r"\x1b\[[0-9;:]*m|[^\x1b]", line):
        if token.startswith("\x1b"):
            p = [int(x) if x else 0 for x in token[2:-1].replace(":", ";").split(";")]
            i = 0
            while i < len(p):
                v = p[i]
                if v == 0: fg, bg, blink, bold, under, rev = None, None, False, False, False, False
                elif v == 1: bold = True
                elif v == 22: bold = False
                elif v == 4: under = True
                elif v == 24: under = False
                elif v == 7: rev = True
                elif v == 27: rev = False
                elif v == 5: blink = True
                elif v == 25: blink = False
                elif 30 <= v <= 37: fg = ("i", v - 30)
                elif 90 <= v <= 97: fg = ("i", v - 90 + 8)
                elif 40 <= v <= 47: bg = ("i", v - 40)
                elif 100 <= v <= 107: bg = ("i", v - 100 + 8)
                elif v in (38, 48) and p[i + 1] == 5:
                    if v == 38: fg = ("i", p[i + 2])
                    else: bg = ("i", p[i + 2])
                    i += 2
                elif v in (38, 48) and p[i + 1] == 2:
                    rgb = p[i + 2] << 16 | p[i + 3] << 8 | p[i + 4]
                    if v == 38: fg = ("rgb", rgb)
                    else: bg = ("rgb", rgb)
                    i += 4
                elif v == 39: fg = None
                elif v == 49: bg = None
                i += 1
        else:
            cells.append((token, (fg, bg, blink, bold, under, rev)))
    if len(cells) != 80:
        print(f"row {r + 1}: {len(cells)} cells"); faults += 1; continue
    for c, (ch, look) in enumerate(cells):
        i = r * 80 + c
        code, attr = i % 256, (i + i // 256) % 256
        want_ch = glyphs[code]
        if mode == "mono" and attr & 0x7F == 0: want_ch = " "  # black on black: not displayed
        if want_ch == "\u00a0" and ch == " ": want_ch = " "
        want_look = expected(attr)
        if want_ch == " " and mode != "mono":
            # A blank shows its background and blink only: its foreground and bold may be any.
            look, want_look = look[1:3], want_look[1:3]
        if (ch, look) != (want_ch, want_look):
            if faults < 10:
                print(f"cell {c + 1},{r + 1} code {code} attr {attr:02X}: got {ch!r} {look},"
                      f" want {want_ch!r} {want_look}")
            faults += 1
print(f"{mode}: {faults} cells wrong")
sys.exit(1 if faults else 0)
EOF

status=0
for mode in mono 8 16 256 truecolor; do
  T kill-server 2>/dev/null
  SOCK=kvpat$$$mode  # a fresh server for each run
  T new-session -d -s app -x 80 -y 25 -e LANG=C.UTF-8 -e CORVIL_COLORS=$mode \
    "exec $KEYVIEW --test-pattern" || { echo "cannot start tmux"; exit 1; }
  # The pattern is up once the last cell (code 207) is drawn.
  for i in $(seq 1 150); do
    T capture-pane -t app -p -N | sed -n 25p | grep -q '╧' && break
    sleep 0.02
  done
  T capture-pane -t app -p -e -N >"$WORK/capture.txt"
  python3 "$WORK/check.py" "$mode" "$WORK/capture.txt" || status=1
  [ "$(T display -p -t app '#{cursor_flag}')" = 0 ] || { echo "$mode: cursor shown"; status=1; }
  T send-keys -t app q
done
exit $status
