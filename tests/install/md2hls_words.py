#!/usr/bin/env python3
"""No text lost: for each converted Markdown file (names on standard input, files in the
directory given), the words of cmark-gfm's plain-text rendering (NAME.plain) must appear in
order in hlp2txt's text of its help file (NAME.txt). Both are compared as md2hls writes them:
characters code page 437 lacks in their usual form or left out, words reduced to their letters
and digits. The words md2hls adds (the contents, link numbers, page headings) may stand between;
words of a table row may come in another order within a few lines, as cells wrap; the words of a
code line that a code-cut warning names may be missing. Exits 1 after listing any file that
differs and where."""
import collections
import difflib
import re
import sys
import unicodedata

REORDER = 120  # words back from the current place where a word of a wrapped table row may stand
JOIN_GAP = 40  # words between two pieces of a word cut in a table cell
LINK_NUMBER = re.compile(r"\[[0-9]+\]")


# Letters without a decomposition that md2hls writes as a bare letter, as it does them,
BARE = {"ø": "o", "Ø": "O", "đ": "d", "Đ": "D", "ł": "l", "Ł": "L", "þ": "th", "Þ": "Th",
        "ı": "i", "œ": "oe", "Œ": "OE", "ĳ": "ij", "Ĳ": "IJ", "ħ": "h", "Ħ": "H", "ŧ": "t",
        "Ŧ": "T", "ŋ": "n", "Ŋ": "N", "ĸ": "k", "ſ": "s", "ð": "d", "Ð": "D",
        # and symbols in their usual form
        "×": "x", "©": "(c)", "®": "(R)", "€": "EUR", "¾": "3/4", "⁄": "/"}


def fold(text):
    out = []
    for ch in text:
        try:
            ch.encode("cp437")
            out.append(ch)
            continue
        except UnicodeEncodeError:
            pass
        if ch in BARE:
            out.append(BARE[ch])
            continue
        bare = "".join(c for c in unicodedata.normalize("NFKD", ch) if not unicodedata.combining(c))
        out.append(bare if bare.isascii() else "?")
    return "".join(out)


def words(text):
    result = []
    for token in fold(text).split():
        word = "".join(c for c in token if c.isalnum())
        if word:
            result.append(word)
    return result


def cut_words(source_lines, warnings):
    """The words of the code lines a code-cut warning names: they may be missing."""
    allowed = set()
    for line in warnings:
        match = re.match(r".*?:(\d+):\d+: warning: .*\[code-cut\]$", line)
        if match:
            number = int(match.group(1))
            if 0 < number <= len(source_lines):
                allowed.update(words(source_lines[number - 1]))
    return allowed


def joins(word, region):
    """True when word is the concatenation of words of region in order: a word cut where a
    line ended, its pieces in a table cell apart by the words of the cells beside it."""
    for j, piece in enumerate(region):
        if not word.startswith(piece) or piece == word:
            continue
        joined, k = piece, j + 1
        while len(joined) < len(word):
            for m in range(k, min(len(region), k + JOIN_GAP)):
                if word.startswith(joined + region[m]):
                    joined += region[m]
                    k = m + 1
                    break
            else:
                break
        if joined == word:
            return True
    return False


def check(base):
    with open(base + ".plain", encoding="utf-8", errors="replace") as f:
        # A "[n]" in the text reads as a link number once converted: it is left out of both.
        plain = words(LINK_NUMBER.sub(" ", f.read()))
    with open(base + ".txt", encoding="utf-8", errors="replace") as f:
        # Without the heading line hlp2txt gives each page (its category, number and title: the
        # page's text begins with the heading itself) and without the link numbers.
        text = re.sub(r"(?m)^[A-Z0-9]+:[0-9]+(  .*)?$", " ", f.read())
        shown = words(LINK_NUMBER.sub(" ", text))
    with open(base, encoding="utf-8", errors="replace") as f:
        source_lines = f.read().split("\n")
    with open(base + ".warnings", encoding="utf-8", errors="replace") as f:
        allowed = cut_words(source_lines, f.read().split("\n"))
    # The words in order: the longest common runs of both, then each word of the plain text
    # outside them looked for near where it should stand.
    matcher = difflib.SequenceMatcher(None, plain, shown, autojunk=False)
    missing = []
    for tag, i1, i2, j1, j2 in matcher.get_opcodes():
        if tag not in ("replace", "delete"):
            continue
        region = shown[max(0, j1 - REORDER):j2 + REORDER]
        near = collections.Counter(region)
        for word in plain[i1:i2]:
            if near[word] > 0:
                near[word] -= 1
            elif word not in allowed and not joins(word, region):
                missing.append(word)
    return missing


def main():
    directory = sys.argv[1]
    differ = 0
    checked = 0
    for name in sys.stdin.read().split():
        checked += 1
        missing = check(directory + "/" + name)
        if missing:
            differ += 1
            print("DIFFERS %s: %d words missing, first: %s" % (name, len(missing),
                                                             " ".join(missing[:8])))
    print("no text lost: %d of %d Markdown files" % (checked - differ, checked))
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
