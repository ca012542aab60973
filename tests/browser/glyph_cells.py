#!/usr/bin/env python3
"""A web page of hlp2html as headless Chromium draws it, looked at pixel by pixel: a page full
of rows of "_", "g", "y", "│" and "█", each row in other colours than the next. Every glyph's
ink must stay inside its own cell (no row's background may cover the lowest pixels of the row
above: an underscore must show), and the box-drawing and block glyphs must join from row to row
(no gap of background between them).

Usage: glyph_cells.py BUILD_DIR
"""
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
WIDTH, HEIGHT = 1100, 700
PALETTE = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
           0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]
# Screen rows 2 to 10 of the page: the glyph, then the attribute (colour numbers) of the row.
# Each row's background differs from the next row's, so a row drawn over another shows.
YELLOW_ON_BLUE, GREEN_ON_RED = 0x1E, 0x4A
ROWS = [("_", YELLOW_ON_BLUE), ("g", GREEN_ON_RED), ("y", YELLOW_ON_BLUE), ("_", GREEN_ON_RED),
        ("│", YELLOW_ON_BLUE), ("│", GREEN_ON_RED), ("█", YELLOW_ON_BLUE), ("█", GREEN_ON_RED),
        ("_", YELLOW_ON_BLUE)]
GLYPHS = 60  # cells of each row that hold the glyph, from column 2

failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message)


def skip(message):
    print("SKIP: " + message)
    sys.exit(77)


def read_png(path):
    """The pixels of an 8-bit RGB or RGBA PNG, non-interlaced: rows of (r, g, b) tuples."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("not a PNG: " + path)
    at, idat, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        sys.exit("unexpected PNG form %r" % (header,))
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + pred) & 255
        rows.append([tuple(line[x:x + 3]) for x in range(0, stride, channels)])
        previous = line
    return rows


def distance(pixel, colour):
    return sum(abs(a - b) for a, b in zip(pixel, ((colour >> 16) & 255, (colour >> 8) & 255,
                                                   colour & 255)))


def is_ink(pixel, attribute):
    """True when the pixel is nearer the attribute's foreground than its background."""
    return distance(pixel, PALETTE[attribute & 15]) < distance(pixel, PALETTE[attribute >> 4])


def chromium(*arguments):
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return subprocess.run(
                [path, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                 "--hide-scrollbars", "--force-device-scale-factor=1",
                 "--window-size=%d,%d" % (WIDTH, HEIGHT)] + list(arguments),
                capture_output=True, text=True, timeout=120)
    skip("chromium is not installed")


def make_page(work):
    lines = ['!CATEGORY=Rows "  Rows  "', "!WINDOW 1 1 80 25"]
    for glyph, attribute in ROWS:
        lines.append("~C(%d)%s~C(0)" % (attribute, glyph * GLYPHS))
    source = os.path.join(work, "rows.hls")
    with open(source, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    subprocess.run([os.path.join(BUILD, "corvilc"), "-q", source], check=True)
    site = os.path.join(work, "site")
    subprocess.run([os.path.join(BUILD, "hlp2html"), os.path.join(work, "rows.hlp"), site],
                   check=True)
    return site


def measure(site, work):
    """Where the screen stands in the window: the page itself, with a script that writes the
    box of the screen and the height of its rows after it (below, so nothing moves)."""
    with open(os.path.join(site, "page-1.html"), encoding="utf-8") as f:
        page = f.read()
    script = ("<script>const r = document.getElementById('screen').getBoundingClientRect();"
              "const out = document.createElement('pre'); out.id = 'result';"
              "out.textContent = JSON.stringify([r.left, r.top, r.width, r.height]);"
              "document.body.appendChild(out);</script>")
    with open(os.path.join(site, "measure.html"), "w", encoding="utf-8") as f:
        f.write(page.replace("</body>", script + "</body>"))
    run = chromium("--user-data-dir=" + os.path.join(work, "profile1"), "--dump-dom",
                   "file://" + os.path.join(site, "measure.html"))
    match = re.search(r'<pre id="result">(.*?)</pre>', run.stdout)
    if not match:
        sys.exit("no measurement:\n" + run.stderr[-2000:])
    return json.loads(match.group(1))


def coverage(pixel, background, foreground):
    """How much of the pixel the glyph covers, 0 to 1: where it lies from the background colour
    to the foreground colour."""
    b = [(background >> 16) & 255, (background >> 8) & 255, background & 255]
    f = [(foreground >> 16) & 255, (foreground >> 8) & 255, foreground & 255]
    span = [fc - bc for fc, bc in zip(f, b)]
    length = sum(d * d for d in span)
    t = sum((pc - bc) * d for pc, bc, d in zip(pixel, b, span)) / length
    return min(1.0, max(0.0, t))


def screenshot(site, work, name, page):
    path = os.path.join(site, name + ".html")
    with open(path, "w", encoding="utf-8") as f:
        f.write(page)
    shot = os.path.join(work, name + ".png")
    chromium("--user-data-dir=" + os.path.join(work, "profile-" + name), "--screenshot=" + shot,
             "file://" + path)
    if not os.path.exists(shot):
        sys.exit("chromium made no screenshot of " + name)
    return read_png(shot), shot


def main():
    if not shutil.which("chromium") and not shutil.which("chromium-browser"):
        skip("chromium is not installed")
    # The style sheet's first font, whose line height the rows are drawn at.
    match = subprocess.run(["fc-match", "-f", "%{family}", "DejaVu Sans Mono"],
                           capture_output=True, text=True) if shutil.which("fc-match") else None
    if not match or "DejaVu Sans Mono" not in match.stdout:
        skip("the font DejaVu Sans Mono is not installed (fonts-dejavu-core)")
    work = tempfile.mkdtemp(prefix="corvil-glyphs-")
    try:
        site = make_page(work)
        left, top, width, height = measure(site, work)
        with open(os.path.join(site, "page-1.html"), encoding="utf-8") as f:
            page = f.read()
        shown, shot = screenshot(site, work, "shown", page)
        # The same page with no backgrounds behind the text: every glyph's whole ink, over black.
        bare = page.replace("</head>", "<style>.screen * { background-color: transparent "
                                       "!important; }</style></head>")
        reference, _ = screenshot(site, work, "bare", bare)
        check(shown, reference, left, top, width / 80.0, height / 25.0)
        if failures and os.environ.get("CORVIL_KEEP_SHOT"):
            shutil.copy(shot, os.environ["CORVIL_KEEP_SHOT"])
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        sys.exit(1)
    print("glyph cells: ok")


def check(shown, reference, left, top, cell_width, cell_height):
    def band(row):  # the pixel rows of a screen row (1-based)
        return range(round(top + (row - 1) * cell_height), round(top + row * cell_height))

    def columns(column):  # the pixel columns of a screen column (1-based)
        return range(round(left + (column - 1) * cell_width), round(left + column * cell_width))

    def ink(pixels, ys, xs, background, foreground):
        return sum(coverage(pixels[y][x], background, foreground) for y in ys for x in xs)

    for index, (glyph, attribute) in enumerate(ROWS):
        row = index + 2
        fg, bg = PALETTE[attribute & 15], PALETTE[attribute >> 4]
        cells = range(2, 2 + GLYPHS)
        if glyph in "_gy":
            # All of the glyph's ink shows: as much as it has with nothing drawn over it.
            for column in cells:
                whole = ink(reference, band(row), columns(column), 0x000000, fg)
                seen = ink(shown, band(row), columns(column), bg, fg)
                if whole == 0 or seen < 0.9 * whole:
                    fail("row %d (%s), column %d: %.1f of the glyph's %.1f pixels of ink show "
                         "(the row below covers the rest)" % (row, glyph, column, seen, whole))
                    break
            # Its ink stays in its cell: none of it reaches into the top of the row below.
            if index + 1 < len(ROWS):
                below = band(row + 1)
                spill = ink(reference, below[:3], columns(2), 0x000000, fg) - ink(
                    reference, below[:3], columns(2), 0x000000, PALETTE[ROWS[index + 1][1] & 15])
                if spill > 0.5:
                    fail("row %d (%s): the glyph's ink reaches into the row below" % (row, glyph))
        elif glyph == "█":
            # The block fills its cell: every pixel away from the cell's side edges is ink.
            for column in cells:
                xs = columns(column)
                for y in band(row):
                    for x in xs[1:-1]:
                        if coverage(shown[y][x], bg, fg) < 0.9:
                            fail("row %d (█), column %d: pixel %d,%d is not filled"
                                 % (row, column, x, y))
                            break
                    else:
                        continue
                    break
                else:
                    continue
                break
        elif glyph == "│":
            # The line runs through the whole height of its cell, so that lines join.
            for column in cells:
                xs = columns(column)
                x = max(xs, key=lambda c: sum(coverage(shown[y][c], bg, fg) for y in band(row)))
                peak = max(coverage(shown[y][x], bg, fg) for y in band(row))
                gaps = [y for y in band(row) if coverage(shown[y][x], bg, fg) < 0.5 * peak]
                if gaps:
                    fail("row %d (│), column %d: the line has a gap at pixel rows %s"
                         % (row, column, gaps[:4]))
                    break


if __name__ == "__main__":
    main()
