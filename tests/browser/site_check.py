#!/usr/bin/env python3
"""The web sites that hlp2html makes of the demo and of the on-line help, read back from headless
Chromium and held against the viewer.

For each help file: the site is made twice (byte for byte the same), every HTML file passes tidy,
and a crawl page loads it in Chromium from its index and follows every link. Each page reached
is then shown by runview headless (the key path found through the site's own links and paging
bar) and its dumped screen compared cell for cell with the cells the browser shows: character,
colour, background and blink. hlp2txt's text of the same page is held against the viewer's
window interior. One page's screen as the browser shows it is kept as a golden dump.

Usage: site_check.py BUILD_DIR
"""
import html
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CRAWL = os.path.join(SOURCE, "tests", "browser", "crawl.html")
GOLDEN = os.path.join(SOURCE, "tests", "golden", "site_demo_page.txt")
FILES = [os.path.join(BUILD, "examples", "demo.hlp"), os.path.join(BUILD, "corvil.hlp")]

failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message)


def chromium():
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    sys.exit("chromium is not installed")


def make_site(help_file, folder):
    subprocess.run([os.path.join(BUILD, "hlp2html"), help_file, folder], check=True)


def read_folder(folder):
    out = {}
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as f:
            out[name] = f.read()
    return out


def check_tidy(folder):
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".html"):
            continue
        run = subprocess.run(["tidy", "-q", "-e", os.path.join(folder, name)],
                             capture_output=True, text=True)
        if run.returncode != 0:
            fail("tidy: %s: %s" % (name, run.stderr.strip()[:500]))


def check_forms(folder):
    """Every form has a submit button, as the accessibility rules of HTML checkers ask (the
    search form searches as one types; Enter or the button then do nothing more)."""
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".html"):
            continue
        with open(os.path.join(folder, name), encoding="utf-8") as f:
            page = f.read()
        for form in re.findall(r"<form\b.*?</form>", page, re.S):
            if not re.search(r'<(button|input)\b[^>]*\btype="submit"', form):
                fail("%s: a <form> without a submit button" % name)


def crawl(folder):
    shutil.copy(CRAWL, os.path.join(folder, "crawl.html"))
    run = subprocess.run(
        [chromium(), "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
         "--user-data-dir=" + os.path.join(folder, ".chromium"),
         "--allow-file-access-from-files", "--force-prefers-reduced-motion",
         "--virtual-time-budget=600000", "--dump-dom",
         "file://" + os.path.join(folder, "crawl.html")],
        capture_output=True, text=True, timeout=240)
    match = re.search(r'<pre id="result">(.*?)</pre>', run.stdout, re.S)
    if not match or not match.group(1):
        sys.exit("the crawl gave no result:\n" + run.stderr[-2000:])
    return json.loads(html.unescape(match.group(1)))


def check_styles(folder, site):
    """Every rule and declaration of the style sheet is one the browser kept."""
    with open(os.path.join(folder, "corvil.css"), encoding="utf-8") as f:
        css = re.sub(r"/\*.*?\*/", "", f.read(), flags=re.S)
    written = re.findall(r"([^{}]+)\{([^{}]*)\}", css)
    kept = site["styles"]
    if len(written) != len(kept):
        fail("corvil.css: %d rules written, %d kept by the browser" % (len(written), len(kept)))
        return
    for (selector, declarations), (_, text) in zip(written, kept):
        for declaration in filter(str.strip, declarations.split(";")):
            name = declaration.split(":")[0].strip()
            if not re.search(r"(^|; )" + re.escape(name) + ":", text):
                fail("corvil.css: %s { %s } was dropped by the browser (kept: %s)"
                     % (selector.strip(), declaration.strip(), text))


def key_paths(site):
    """The keys that bring runview from its first page to each page: breadth first over the
    paging bar (PgDn, PgUp) and the links (Home, Right to the link, Enter)."""
    paths = {"page-1.html": ""}
    queue = ["page-1.html"]
    while queue:
        url = queue.pop(0)
        page = site["pages"][url]
        steps = []
        if "Next" in page["paging"]:
            steps.append((page["paging"]["Next"], "<PgDn>"))
        if "Previous" in page["paging"]:
            steps.append((page["paging"]["Previous"], "<PgUp>"))
        for link in page["links"]:
            steps.append((link["href"], "<Home>" + "<Right>" * (link["number"] - 1) + "<Enter>"))
        for target, keys in steps:
            if target not in paths and target in site["pages"]:
                paths[target] = paths[url] + keys
                queue.append(target)
    return paths


def viewer_dump(help_file, keys, folder):
    """The screen runview shows after keys, as (25 rows of text, 25 rows of attributes)."""
    screen = os.path.join(folder, "screen.txt")
    if os.path.exists(screen):
        os.remove(screen)
    env = dict(os.environ, CORVIL_KEYS=keys, CORVIL_SCREEN=screen)
    env.pop("CORVIL_KEYFILE", None)
    subprocess.run([os.path.join(BUILD, "runview"), help_file], env=env, cwd=folder,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
    with open(screen, encoding="utf-8") as f:
        lines = f.read().split("\n")
    end = len(lines) - 1 - lines[::-1].index("==")
    text = lines[end - 51:end - 26]
    hexes = lines[end - 25:end]
    attributes = [[int(row[i:i + 2], 16) for i in range(0, 160, 2)] for row in hexes]
    return text, attributes


def browser_screen(page):
    text = ["".join(cell[0] for cell in row) for row in page["cells"]]
    attributes = [[cell[1] | (cell[2] << 4) | (cell[3] << 7) for cell in row]
                  for row in page["cells"]]
    return text, attributes


def dump_text(text, attributes):
    out = "\n".join(text) + "\n--\n"
    out += "\n".join("".join("%02X" % a for a in row) for row in attributes)
    return out + "\n==\n"


def compare_screens(label, viewer, browser):
    vt, va = viewer
    bt, ba = browser
    if len(bt) != 25 or any(len(row) != 80 for row in bt):
        fail("%s: the browser shows %d rows of %s cells" % (label, len(bt),
                                                           sorted({len(r) for r in bt})))
        return
    for row in range(25):
        if vt[row] != bt[row] or va[row] != ba[row]:
            fail("%s: row %d differs\n  viewer:  %s\n  browser: %s\n  viewer:  %s\n  browser: %s"
                 % (label, row + 1, vt[row], bt[row], "".join("%02X" % a for a in va[row]),
                    "".join("%02X" % a for a in ba[row])))
            return


def interior_lines(text, attributes):
    """The window interior of a viewer screen: the cells inside the box of everything that is
    not a blank in 0x07, trailing blanks cut, blank rows at the bottom left out."""
    rows = [r for r in range(25) if any(text[r][c] != " " or attributes[r][c] != 0x07
                                        for c in range(80))]
    cols = [c for c in range(80) if any(text[r][c] != " " or attributes[r][c] != 0x07
                                        for r in range(25))]
    lines = [text[r][cols[0] + 1:cols[-1]].rstrip(" ") for r in range(rows[0] + 1, rows[-1])]
    while lines and not lines[-1]:
        lines.pop()
    return lines


def check_text(help_file, site, screens, page_count, folder):
    run = subprocess.run([os.path.join(BUILD, "hlp2txt"), help_file], capture_output=True,
                         check=True)
    lines = run.stdout.decode("utf-8").split("\n")
    at = 0
    for number in range(1, page_count + 1):
        url = "page-%d.html" % number
        with open(os.path.join(folder, url), encoding="utf-8") as f:
            place = re.search(r"<title>(\S+)", f.read()).group(1)
        heading = lines[at]
        if heading != place and not heading.startswith(place + "  "):
            fail("hlp2txt: page %d: heading %r, expected %s" % (number, heading, place))
            return
        expected = interior_lines(*screens[url])
        got = lines[at + 1:at + 1 + len(expected)]
        if got != expected or lines[at + 1 + len(expected)] != "":
            fail("hlp2txt: %s differs from the viewer\n  viewer:  %r\n  hlp2txt: %r"
                 % (place, expected, lines[at + 1:at + 2 + len(expected)]))
        at += len(expected) + 2


def check_golden(text):
    if os.environ.get("CORVIL_UPDATE_GOLDEN"):
        with open(GOLDEN, "w", encoding="utf-8") as f:
            f.write(text)
    if not os.path.exists(GOLDEN):
        with open(GOLDEN + ".actual.txt", "w", encoding="utf-8") as f:
            f.write(text)
        fail("missing golden %s (actual written beside it)" % GOLDEN)
        return
    with open(GOLDEN, encoding="utf-8") as f:
        golden = f.read()
    if golden != text:
        with open(GOLDEN + ".actual.txt", "w", encoding="utf-8") as f:
            f.write(text)
        for number, (a, b) in enumerate(zip(golden.split("\n"), text.split("\n"))):
            if a != b:
                print("golden line %d\n  golden: %s\n  actual: %s" % (number + 1, a, b))
        fail("the browser's screen differs from the golden " + GOLDEN)


def check_file(help_file, work):
    name = os.path.basename(help_file)
    folder = os.path.join(work, name)
    make_site(help_file, folder)
    make_site(help_file, folder + ".again")
    if read_folder(folder) != read_folder(folder + ".again"):
        fail("%s: two runs gave different sites" % name)
    check_tidy(folder)
    check_forms(folder)
    page_count = len([n for n in os.listdir(folder) if re.fullmatch(r"page-\d+\.html", n)])

    site = crawl(folder)
    for error in site["errors"]:
        fail("%s: crawl: %s" % (name, error))
    check_styles(folder, site)
    reached = set(site["pages"])
    for number in range(1, page_count + 1):
        if "page-%d.html" % number not in reached:
            fail("%s: page %d is not reached from the index" % (name, number))
    for url, page in site["pages"].items():
        for link in page["links"]:
            if not link["tabbable"]:
                fail("%s: %s: link %d cannot be reached with Tab" % (name, url, link["number"]))

    paths = key_paths(site)
    screens = {}
    for url in sorted(site["pages"], key=lambda u: int(re.search(r"\d+", u).group())):
        if url not in paths:
            fail("%s: %s has no key path from the first page" % (name, url))
            continue
        screens[url] = viewer_dump(help_file, paths[url], work)
        compare_screens("%s %s (keys %s)" % (name, url, paths[url] or "none"), screens[url],
                        browser_screen(site["pages"][url]))
    if len(screens) == page_count:
        check_text(help_file, site, screens, page_count, folder)
    print("%s: %d pages, %d links followed" % (
        name, len(site["pages"]), sum(len(p["links"]) for p in site["pages"].values())))
    return site


def main():
    work = tempfile.mkdtemp(prefix="site-check-")
    try:
        demo = None
        for help_file in FILES:
            site = check_file(help_file, work)
            if demo is None:
                demo = site
        check_golden(dump_text(*browser_screen(demo["pages"]["page-1.html"])))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print("%d failures" % len(failures))
        sys.exit(1)
    print("ok")


main()
