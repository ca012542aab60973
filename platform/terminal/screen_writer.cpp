// Diffing screen writer: changed cells only, cursor moves chosen by their byte cost, SGR sent as
// a change from the attribute the terminal draws in, exact PC colours per colour mode.
#include "platform/terminal/screen_writer.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/codepage.h"
#include "platform/palette.h"

namespace platform {
namespace {

struct Rgb {
  uint8_t r, g, b;
};

// The VGA text palette, by PC colour number, as its three channels.
constexpr std::array<Rgb, 16> vgaRgb = [] {
  std::array<Rgb, 16> rgb{};
  for (std::size_t i = 0; i < rgb.size(); ++i) {
    const uint32_t c = vgaPalette[i];
    rgb[i] =
        Rgb{static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)};
  }
  return rgb;
}();

// The nearest 256-colour index (cube and grey ramp, least squares) of each PC colour.
constexpr std::array<uint8_t, 16> nearest256 = {16,  19, 34, 37, 124, 127, 130, 248,
                                                240, 63, 83, 87, 203, 207, 227, 231};
static_assert(nearest256.size() == 16);

// The ANSI colour index of a PC colour number 0..7: red and blue bits swapped.
constexpr int AnsiIndex(int pc) {
  return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2);
}
static_assert(AnsiIndex(1) == 4 && AnsiIndex(4) == 1 && AnsiIndex(6) == 3);

// How an attribute looks in a mode: colours as SGR parameter text, plus the flag renditions.
struct Look {
  std::string fg;  // "34", "38;5;19", "38;2;0;0;170"; empty in mono
  std::string bg;
  bool bold = false;
  bool underline = false;
  bool reverse = false;
  bool blink = false;
  bool operator==(const Look&) const = default;
};

void AppendNumber(std::string& out, int n) {
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (count > 0) out.push_back(digits[--count]);
}

std::string ColourText(ColourMode mode, int pc, bool background) {
  std::string out;
  switch (mode) {
    case ColourMode::TrueColour: {
      const Rgb& c = vgaRgb[static_cast<std::size_t>(pc)];
      out = background ? "48;2;" : "38;2;";
      AppendNumber(out, c.r);
      out.push_back(';');
      AppendNumber(out, c.g);
      out.push_back(';');
      AppendNumber(out, c.b);
      return out;
    }
    case ColourMode::Ansi256:
      out = background ? "48;5;" : "38;5;";
      AppendNumber(out, nearest256[static_cast<std::size_t>(pc)]);
      return out;
    case ColourMode::Ansi16:
      AppendNumber(out, (background ? 40 : (pc >= 8 ? 90 : 30)) + AnsiIndex(pc & 7));
      return out;
    case ColourMode::Ansi8:
      AppendNumber(out, (background ? 40 : 30) + AnsiIndex(pc & 7));
      return out;
    case ColourMode::Mono:
      return out;
  }
  return out;
}

Look LookOf(ColourMode mode, uint8_t attr) {
  Look look;
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  look.blink = (attr & 0x80) != 0;
  if (mode == ColourMode::Mono) {
    // The monochrome adapter's rules: light grey behind black is reverse video, blue (1) on
    // black is underlined, the intensity bit is bold.
    look.bold = (fg & 0x08) != 0;
    if (bg == 7 && (fg & 7) == 0) {
      look.reverse = true;
    } else if ((fg & 7) == 1 && bg == 0) {
      look.underline = true;
    }
    return look;
  }
  look.fg = ColourText(mode, fg, false);
  look.bg = ColourText(mode, bg, true);
  if (mode == ColourMode::Ansi8) look.bold = (fg & 0x08) != 0;
  return look;
}

void AppendFullLook(const Look& look, std::string& params) {
  params = "0";
  if (look.bold) params += ";1";
  if (look.underline) params += ";4";
  if (look.blink) params += ";5";
  if (look.reverse) params += ";7";
  if (!look.fg.empty()) params += ";" + look.fg;
  if (!look.bg.empty()) params += ";" + look.bg;
}

void AddParam(std::string& params, std::string_view p) {
  if (!params.empty()) params.push_back(';');
  params += p;
}

bool BlankGlyph(uint8_t c) {
  return c == ' ' || c == 0;
}

std::size_t GlyphBytes(uint8_t c) {
  const char16_t u = cp437Glyphs[c];
  return u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
}

uint8_t CharOf(uint32_t cell) {
  return static_cast<uint8_t>(cell & 0xFF);
}
uint8_t AttrOf(uint32_t cell) {
  return static_cast<uint8_t>((cell >> 8) & 0xFF);
}

// In the colour modes a blank shows only its background and blink (which the Linux console
// shows as a bright background), not its foreground or the bold that brightens it.
constexpr uint8_t blankLook = 0xF0;

// What a cell shows, as the writer keeps it: character | attribute << 8. A blank drawn as 0x00
// or a space looks the same, a blank in a colour mode keeps only the bits it shows, and on a
// monochrome display black on black is not displayed, as in the colour modes, where its exact
// colours hide it the same way.
uint32_t CellKey(const ScreenWriter& w, uint8_t ch, uint8_t attr) {
  if (BlankGlyph(ch) || (w.mode == ColourMode::Mono && (attr & 0x7F) == 0)) {
    ch = ' ';
    if (w.mode != ColourMode::Mono) attr &= blankLook;
  }
  return uint32_t{ch} | uint32_t{attr} << 8;
}

// Whether the terminal's attribute draws cell as it looks.
bool DrawsAs(const ScreenWriter& w, uint32_t cell) {
  if (w.style < 0) return false;
  if (CharOf(cell) == ' ' && w.mode != ColourMode::Mono) {
    return (w.style & blankLook) == AttrOf(cell);
  }
  return w.style == AttrOf(cell);
}

// "ESC [ n X" with n omitted when it is 1.
void AppendCsi(std::string& out, int n, char final, bool omitOne = true) {
  out += "\x1b[";
  if (!(omitOne && n == 1)) AppendNumber(out, n);
  out.push_back(final);
}

// "ESC [ row ; column H" for a cell of the screen, at its place on the terminal.
void AppendPosition(const ScreenWriter& w, int row, int column, std::string& out) {
  const int terminalRow = row + w.originRow, terminalColumn = column + w.originColumn;
  out += "\x1b[";
  if (terminalRow != 1 || terminalColumn != 1) {
    AppendNumber(out, terminalRow);
    if (terminalColumn != 1) {
      out.push_back(';');
      AppendNumber(out, terminalColumn);
    }
  }
  out.push_back('H');
}

// The shorter of a relative step along a row from column to column (both known, not equal):
// forward (CUF) or back (CUB, or as many backspaces when that is shorter).
std::string ColumnStep(int from, int to) {
  std::string step;
  if (to > from) {
    AppendCsi(step, to - from, 'C');
    return step;
  }
  AppendCsi(step, from - to, 'D');
  const auto back = static_cast<std::size_t>(from - to);
  return back < step.size() ? std::string(back, '\b') : step;
}

// The shortest bytes that move the cursor from (writer.row, writer.column) to (row, column),
// cells of the screen; the moves to a column are counted on the terminal.
std::string CursorMove(const ScreenWriter& w, int row, int column) {
  std::string best;
  AppendPosition(w, row, column, best);
  auto consider = [&best](const std::string& candidate) {
    if (candidate.size() < best.size()) best = candidate;
  };
  const int terminalColumn = column + w.originColumn;
  if (w.row == row) {
    if (w.column == column) return std::string();
    if (terminalColumn == 1) consider("\r");
    std::string cha;
    AppendCsi(cha, terminalColumn, 'G');
    consider(cha);
    if (w.column != 0) consider(ColumnStep(w.column, column));
  } else if (w.row != 0) {
    // Each way down or up, then the column: by its number, or by a step from the column the
    // cursor keeps (a backspace or two back from a cell just written).
    auto thenColumn = [&](const std::string& vertical) {
      if (w.column == column) consider(vertical);
      std::string cha = vertical;
      AppendCsi(cha, terminalColumn, 'G');
      consider(cha);
      if (w.column != 0 && w.column != column) consider(vertical + ColumnStep(w.column, column));
    };
    if (row > w.row && row - w.row <= 4) {
      const std::string down(static_cast<std::size_t>(row - w.row), '\n');
      if (terminalColumn == 1) consider("\r" + down);
      thenColumn(down);
    }
    // Up or down by a count.
    std::string vertical;
    AppendCsi(vertical, row > w.row ? row - w.row : w.row - row, row > w.row ? 'B' : 'A');
    thenColumn(vertical);
  }
  return best;
}

// Moves to (row, column), or bridges a short gap on the same row by writing the unchanged cells
// in between again when that costs fewer bytes and needs no change of attribute.
void MoveTo(ScreenWriter& w, int row, int column, std::string& out) {
  if (w.row == row && w.column == column) return;
  const std::string move = CursorMove(w, row, column);
  if (move.empty()) return;
  if (w.row == row && w.column != 0 && w.column < column && w.style >= 0) {
    const std::size_t first = static_cast<std::size_t>((row - 1) * screenColumns + (w.column - 1));
    const std::size_t end = first + static_cast<std::size_t>(column - w.column);
    std::size_t cost = 0;
    bool sameStyle = true;
    for (std::size_t at = first; at < end && sameStyle; ++at) {
      if (w.shown[at] == unknownCell || !DrawsAs(w, w.shown[at])) sameStyle = false;
      cost += GlyphBytes(CharOf(w.shown[at]));
    }
    if (sameStyle && cost <= move.size()) {
      for (std::size_t at = first; at < end; ++at) AppendGlyphUtf8(CharOf(w.shown[at]), out);
      w.column = column;
      return;
    }
  }
  out += move;
  w.row = row;
  w.column = column;
}

// Before an edit that brings blanks into the columns beside the screen: a terminal erases in
// the colours it draws in, and those columns keep its default ones.
void KeepSidesBlank(ScreenWriter& w, std::string& out) {
  constexpr int defaultStyle = -2;
  if (!w.sideMargins || w.style == defaultStyle) return;
  out += "\x1b[0m";
  w.style = defaultStyle;
}

// Makes the terminal draw cell as it looks; a blank keeps whatever foreground is set.
void SetStyle(ScreenWriter& w, uint32_t cell, std::string& out) {
  if (DrawsAs(w, cell)) return;
  uint8_t attr = AttrOf(cell);
  if (CharOf(cell) == ' ' && w.mode != ColourMode::Mono && w.style >= 0) {
    attr = static_cast<uint8_t>((w.style & ~blankLook) | attr);
  }
  AppendAttributeChange(w.mode, w.style, attr, out);
  w.style = attr;
}

// DECSCUSR for a BIOS cursor shape: a shape of three or more scan lines is a block, anything
// thinner an underline; both blink as the PC cursor does.
int CursorShapeOf(uint8_t start, uint8_t end) {
  const int first = start & 0x1F;
  return end >= first && end - first + 1 >= 3 ? 1 : 3;
}

void PlaceCursor(ScreenWriter& w, const ScreenImage& frame, std::string& out) {
  const bool visible = frame.cursorRow >= 1 && frame.cursorRow <= screenRows &&
                       frame.cursorColumn >= 1 && frame.cursorColumn <= screenColumns &&
                       (frame.cursorStart & 0x20) == 0;
  if (!visible) {
    if (w.cursorShown != 0) out += "\x1b[?25l";
    w.cursorShown = 0;
    return;
  }
  MoveTo(w, frame.cursorRow, frame.cursorColumn, out);
  const int shape = CursorShapeOf(frame.cursorStart, frame.cursorEnd);
  if (w.cursorShapes && shape != w.cursorShape) {
    out += "\x1b[";
    AppendNumber(out, shape);
    out += " q";
    w.cursorShape = shape;
  }
  if (w.cursorShown != 1) out += "\x1b[?25h";
  w.cursorShown = 1;
}

using Cells = std::array<uint32_t, screenCells>;

constexpr std::size_t RowStart(int row) {  // row 0-based
  return static_cast<std::size_t>(row * screenColumns);
}

// About the bytes one colour change costs in a mode, for choosing between ways to draw.
std::size_t ColourCost(ColourMode mode) {
  switch (mode) {
    case ColourMode::TrueColour:
      return 19;
    case ColourMode::Ansi256:
      return 11;
    default:
      return 5;
  }
}

// About the bytes that bring the cells have[from..79] of a row to want: the glyphs of the cells
// that differ, a cursor move (or the cells in between) per gap, a colour change per change of
// attribute. An estimate for choosing between ways to draw, not what is sent.
std::size_t RowCost(ColourMode mode, const uint32_t* want, const uint32_t* have, int from = 0) {
  constexpr std::size_t moveCost = 6;
  std::size_t cost = 0;
  std::size_t gap = moveCost;  // bytes to reach the next changed cell
  uint32_t attr = unknownCell;
  for (int c = from; c < screenColumns; ++c) {
    const auto i = static_cast<std::size_t>(c);
    if (want[i] == have[i]) {
      gap += GlyphBytes(CharOf(want[i]));
      continue;
    }
    cost += std::min(gap, moveCost);
    gap = 0;
    if (AttrOf(want[i]) != attr) {
      cost += ColourCost(mode);
      attr = AttrOf(want[i]);
    }
    cost += GlyphBytes(CharOf(want[i]));
  }
  return cost;
}

// A row's cells as one number; a row with a cell the terminal may not show as kept is never
// equal to any other.
constexpr uint64_t unknownRow = ~uint64_t{0};
uint64_t RowHash(const uint32_t* cells) {
  uint64_t hash = 1469598103934665603u;
  for (int c = 0; c < screenColumns; ++c) {
    const uint32_t cell = cells[c];
    if (cell == unknownCell) return unknownRow;
    hash = (hash ^ cell) * 1099511628211u;
  }
  return hash == unknownRow ? 0 : hash;
}

// Moves the 0-based rows top..bottom of the terminal by lines (> 0 up, < 0 down) with a scroll
// region and delete or insert lines at its top, and the writer's picture with them: the rows
// that come in are not known. Setting and resetting the region homes the cursor on some
// terminals only, so its place is not known either.
void AppendRowMove(ScreenWriter& w, int top, int bottom, int lines, std::string& out) {
  out += "\x1b[";
  AppendNumber(out, top + 1 + w.originRow);
  out.push_back(';');
  AppendNumber(out, bottom + 1 + w.originRow);
  out.push_back('r');
  // The Linux console has no SU/SD, but every terminal of the VT102 kind has DL/IL, and they
  // keep to the scroll region.
  AppendPosition(w, top + 1, 1, out);
  KeepSidesBlank(w, out);
  AppendCsi(out, lines > 0 ? lines : -lines, lines > 0 ? 'M' : 'L');
  out += "\x1b[r";
  w.row = 0;
  w.column = 0;
  if (lines > 0) {
    for (int row = top; row <= bottom; ++row) {
      const int from = row + lines;
      for (int c = 0; c < screenColumns; ++c) {
        w.shown[RowStart(row) + static_cast<std::size_t>(c)] =
            from <= bottom ? w.shown[RowStart(from) + static_cast<std::size_t>(c)] : unknownCell;
      }
    }
  } else {
    for (int row = bottom; row >= top; --row) {
      const int from = row + lines;
      for (int c = 0; c < screenColumns; ++c) {
        w.shown[RowStart(row) + static_cast<std::size_t>(c)] =
            from >= top ? w.shown[RowStart(from) + static_cast<std::size_t>(c)] : unknownCell;
      }
    }
  }
}

// Finds rows of the new frame that the terminal shows higher or lower (a deleted or inserted
// line, a scrolled page) by their hashes, and scrolls each band of them into place while that
// saves bytes: a band of rows that all moved by the same count, weighed against the rows that
// its scroll region uncovers and that must then be drawn whole.
void MoveRows(ScreenWriter& w, const Cells& want, std::string& out) {
  std::array<uint64_t, screenRows> wantHash{}, haveHash{};
  for (int r = 0; r < screenRows; ++r) {
    wantHash[static_cast<std::size_t>(r)] = RowHash(&want[RowStart(r)]);
    haveHash[static_cast<std::size_t>(r)] = RowHash(&w.shown[RowStart(r)]);
  }
  // Nothing to look for unless a changed row is found elsewhere on the terminal.
  bool found = false;
  for (std::size_t r = 0; r < screenRows && !found; ++r) {
    if (wantHash[r] == haveHash[r]) continue;
    found = std::find(haveHash.begin(), haveHash.end(), wantHash[r]) != haveHash.end();
  }
  if (!found) return;
  std::array<std::size_t, screenRows> cost{};
  std::array<long, screenRows> whole{};  // -1 until needed
  whole.fill(-1);
  for (int r = 0; r < screenRows; ++r) {
    const auto i = static_cast<std::size_t>(r);
    if (wantHash[i] != haveHash[i])
      cost[i] = RowCost(w.mode, &want[RowStart(r)], &w.shown[RowStart(r)]);
  }
  const auto wholeCost = [&](int r) {
    const auto i = static_cast<std::size_t>(r);
    if (whole[i] < 0) {
      std::array<uint32_t, screenColumns> unknown;
      unknown.fill(unknownCell);
      whole[i] = static_cast<long>(RowCost(w.mode, &want[RowStart(r)], unknown.data()));
    }
    return whole[i];
  };
  constexpr long moveBytes = 18;  // region, cursor, delete or insert, region reset
  constexpr int maxMoves = 6;
  const uint64_t* wantHashes = wantHash.data();
  const uint64_t* haveHashes = haveHash.data();
  const std::size_t* costs = cost.data();
  for (int pass = 0; pass < maxMoves; ++pass) {
    long bestSaving = 0;
    int bestTop = 0, bestBottom = 0, bestLines = 0;
    for (int lines = 1 - screenRows; lines < screenRows; ++lines) {
      if (lines == 0) continue;
      int start = -1;
      for (int r = std::max(0, -lines); r <= screenRows; ++r) {
        const int from = r + lines;
        const bool match = r < screenRows && from < screenRows && haveHashes[from] != unknownRow &&
                           wantHashes[r] == haveHashes[from];
        if (match) {
          if (start < 0) start = r;
          continue;
        }
        if (start < 0) {
          if (from >= screenRows) break;
          continue;
        }
        // Rows start..r-1 are found lines away; the region reaches over their old places, and
        // the rows it uncovers are drawn whole.
        const int top = lines > 0 ? start : start + lines;
        const int bottom = lines > 0 ? r - 1 + lines : r - 1;
        const int uncoveredFirst = lines > 0 ? r : top;
        const int uncoveredLast = lines > 0 ? bottom : start - 1;
        long saving = -moveBytes;
        for (int k = start; k < r; ++k) saving += static_cast<long>(costs[k]);
        for (int k = uncoveredFirst; k <= uncoveredLast && saving > bestSaving; ++k) {
          saving -= wholeCost(k) - static_cast<long>(costs[k]);
        }
        if (saving > bestSaving) {
          bestSaving = saving;
          bestTop = top;
          bestBottom = bottom;
          bestLines = lines;
        }
        start = -1;
        if (from >= screenRows) break;
      }
    }
    if (bestSaving <= 0) return;
    AppendRowMove(w, bestTop, bestBottom, bestLines, out);
    for (int r = bestTop; r <= bestBottom; ++r) {
      const auto i = static_cast<std::size_t>(r);
      haveHash[i] = RowHash(&w.shown[RowStart(r)]);
      cost[i] = RowCost(w.mode, &want[RowStart(r)], &w.shown[RowStart(r)]);
    }
  }
}

// Draws the cells of the 1-based row that differ from what the terminal shows: runs of blanks
// erased where that is shorter, every other cell as its glyph.
void DrawRow(ScreenWriter& w, const uint32_t* wantRow, int row, std::string& out) {
  constexpr int minErase = 6;  // "ESC [ n X" costs 4 or 5 bytes
  uint32_t* shownRow = w.shown.data() + RowStart(row - 1);
  for (int column = 1; column <= screenColumns; ++column) {
    const auto c = static_cast<std::size_t>(column - 1);
    if (shownRow[c] == wantRow[c]) continue;
    if (CharOf(wantRow[c]) == ' ' && w.eraseCharacters && w.mode != ColourMode::Mono) {
      int end = column;  // 0-based end of the run of blanks that need drawing
      while (end < screenColumns && wantRow[end] == wantRow[c]) ++end;
      while (shownRow[end - 1] == wantRow[c]) --end;
      const int count = end - column + 1;
      if (count >= minErase) {
        MoveTo(w, row, column, out);
        SetStyle(w, wantRow[c], out);
        AppendCsi(out, count, 'X');  // the cursor stays
        std::fill(shownRow + c, shownRow + end, wantRow[c]);
        column = end;
        continue;
      }
    }
    MoveTo(w, row, column, out);
    SetStyle(w, wantRow[c], out);
    AppendGlyphUtf8(CharOf(wantRow[c]), out);
    shownRow[c] = wantRow[c];
    // Autowrap is off: after the last column the cursor stays there, or on a wider
    // terminal moves one on; either way its column is no longer known.
    w.column = column == screenColumns ? 0 : column + 1;
  }
}

// What drawing a row changes in the writer, kept to try ways of drawing it and go back.
struct RowState {
  int row = 0, column = 0, style = -1;
  std::array<uint32_t, screenColumns> cells{};
};

RowState SaveRow(const ScreenWriter& w, int row) {
  RowState s;
  s.row = w.row;
  s.column = w.column;
  s.style = w.style;
  std::copy_n(w.shown.begin() + static_cast<std::ptrdiff_t>(RowStart(row)), screenColumns,
              s.cells.begin());
  return s;
}

void RestoreRow(ScreenWriter& w, int row, const RowState& s) {
  w.row = s.row;
  w.column = s.column;
  w.style = s.style;
  std::copy(s.cells.begin(), s.cells.end(),
            w.shown.begin() + static_cast<std::ptrdiff_t>(RowStart(row)));
}

// Shifts the 0-based row's cells from first on by shift (> 0 insert, < 0 delete characters);
// with keepTail the cells after last are held in place by the opposite edit behind it. The
// cells a shift uncovers are not known.
void AppendShift(ScreenWriter& w, int row, int first, int last, int shift, bool keepTail,
                 std::string& out) {
  uint32_t* have = &w.shown[RowStart(row)];
  std::array<uint32_t, screenColumns> shifted{};
  const int end = keepTail ? last : screenColumns - 1;  // the cells that move
  for (int c = 0; c < screenColumns; ++c) {
    const int from = c < first || c > end ? c : c - shift;
    const bool kept = from >= (c < first || c > end ? 0 : first) && from <= end;
    shifted[static_cast<std::size_t>(c)] = kept || c > end ? have[from] : unknownCell;
  }
  const int n = shift > 0 ? shift : -shift;
  const int behind = last - n + 2;  // 1-based column where the tail is held in place
  if (keepTail && shift > 0) {
    MoveTo(w, row + 1, behind, out);
    KeepSidesBlank(w, out);
    AppendCsi(out, n, 'P');
  }
  MoveTo(w, row + 1, first + 1, out);
  if (shift < 0) KeepSidesBlank(w, out);  // blanks come in at the terminal's right edge
  AppendCsi(out, n, shift > 0 ? '@' : 'P');
  if (keepTail && shift < 0) {
    // A plain move: the cells on the way are no longer those the writer keeps.
    out += CursorMove(w, row + 1, behind);
    w.column = behind;
    AppendCsi(out, n, '@');
  }
  std::copy(shifted.begin(), shifted.end(), have);
}

// A row whose changed cells are the terminal's cells moved right (inserted text) or left
// (deleted text) is shifted with insert or delete characters at its first change, where that
// and the cells still to draw cost fewer bytes than drawing them all. Where the cells after the
// last change stay (a border, a status field), the shift is undone behind that change with the
// opposite edit, so that they need not be drawn again. The cells a shift uncovers are not known.
void ShiftRow(ScreenWriter& w, const uint32_t* want, int row, std::string& out) {
  if (!w.insertCharacters && !w.deleteCharacters) return;
  const uint32_t* have = &w.shown[RowStart(row)];
  int first = 0;
  while (first < screenColumns && want[first] == have[first]) ++first;
  int last = screenColumns - 1;
  while (last > first && want[last] == have[last]) --last;
  if (last - first < 2) return;
  constexpr int maxShift = 16;
  // Each way is tried for what it really sends: the shift's own edits and moves, then the
  // cells still to draw, colour changes included; the writer goes back after each try.
  const RowState saved = SaveRow(w, row);
  std::string trial;
  DrawRow(w, want, row + 1, trial);
  std::size_t best = trial.size();
  RestoreRow(w, row, saved);
  int bestShift = 0;  // > 0 insert, < 0 delete
  bool bestKeepsTail = false;
  const bool both = w.insertCharacters && w.deleteCharacters;
  for (int n = 1; n <= maxShift && n <= last - first; ++n) {
    for (const int shift : {n, -n}) {
      // Only worth a look when the cell just past the change already lines up.
      if (shift > 0 ? want[first + n] != have[first] : want[first] != have[first + n]) continue;
      for (const bool keepTail : {false, true}) {
        if (keepTail ? !both || last == screenColumns - 1
                     : (shift > 0 ? !w.insertCharacters : !w.deleteCharacters)) {
          continue;
        }
        trial.clear();
        AppendShift(w, row, first, last, shift, keepTail, trial);
        DrawRow(w, want, row + 1, trial);
        if (trial.size() < best) {
          best = trial.size();
          bestShift = shift;
          bestKeepsTail = keepTail;
        }
        RestoreRow(w, row, saved);
      }
    }
  }
  if (bestShift != 0) AppendShift(w, row, first, last, bestShift, bestKeepsTail, out);
}

// Shifts and draws every row that differs, top to bottom, with the 1-based row last (0: none).
void DrawRows(ScreenWriter& w, const Cells& want, int last, std::string& out) {
  auto draw = [&](int row) {
    const uint32_t* wantRow = want.data() + RowStart(row - 1);
    if (w.insertCharacters || w.deleteCharacters) ShiftRow(w, wantRow, row - 1, out);
    DrawRow(w, wantRow, row, out);
  };
  for (int row = 1; row <= screenRows; ++row) {
    if (row != last) draw(row);
  }
  if (last != 0) draw(last);
}

}  // namespace

void AppendAttributeChange(ColourMode mode, int from, uint8_t to, std::string& out) {
  const Look want = LookOf(mode, to);
  std::string full;
  AppendFullLook(want, full);
  if (from < 0) {
    out += "\x1b[" + full + "m";
    return;
  }
  const Look have = LookOf(mode, static_cast<uint8_t>(from));
  if (have == want) return;
  std::string diff;
  if (have.bold != want.bold) AddParam(diff, want.bold ? "1" : "22");
  if (have.underline != want.underline) AddParam(diff, want.underline ? "4" : "24");
  if (have.blink != want.blink) AddParam(diff, want.blink ? "5" : "25");
  if (have.reverse != want.reverse) AddParam(diff, want.reverse ? "7" : "27");
  if (have.fg != want.fg) AddParam(diff, want.fg);
  if (have.bg != want.bg) AddParam(diff, want.bg);
  out += "\x1b[" + (diff.size() < full.size() ? diff : full) + "m";
}

void ResetScreenWriter(ScreenWriter& writer, ColourMode mode, bool cursorShapes) {
  writer = ScreenWriter{};
  writer.mode = mode;
  writer.cursorShapes = cursorShapes;
  InvalidateScreenWriter(writer);
}

void InvalidateScreenWriter(ScreenWriter& writer) {
  writer.known = false;
  writer.shown.fill(unknownCell);
  writer.row = 0;
  writer.column = 0;
  writer.style = -1;
  writer.cursorShown = -1;
  writer.cursorShape = -1;
}

void WriteFrame(ScreenWriter& w, const ScreenImage& frame, std::string& out) {
  if (!w.known) {
    out += "\x1b[0m\x1b[2J";
    w.shown.fill(unknownCell);
    w.style = -1;
    w.known = true;
  }
  Cells want;
  uint32_t* to = want.data();
  for (const uint8_t* cell = frame.cells; cell < frame.cells + 2 * screenCells; cell += 2) {
    *to++ = CellKey(w, cell[0], cell[1]);
  }
  if (w.lineMoves) MoveRows(w, want, out);
  // Rows top to bottom; but where the cursor's row changes and so does a row below it, the
  // cursor's row drawn last as well, which spares the way back to it (a typed character and the
  // line preview below it): the shorter of the two is sent.
  const int cursorRow = frame.cursorRow;
  auto changed = [&](int row) {
    return !std::equal(want.begin() + static_cast<std::ptrdiff_t>(RowStart(row - 1)),
                       want.begin() + static_cast<std::ptrdiff_t>(RowStart(row)),
                       w.shown.begin() + static_cast<std::ptrdiff_t>(RowStart(row - 1)));
  };
  bool changeBelow = false;
  if (cursorRow >= 1 && cursorRow < screenRows && changed(cursorRow)) {
    for (int row = cursorRow + 1; row <= screenRows && !changeBelow; ++row) {
      changeBelow = changed(row);
    }
  }
  if (!changeBelow) {
    DrawRows(w, want, 0, out);
    PlaceCursor(w, frame, out);
    return;
  }
  ScreenWriter cursorRowLast = w;
  std::string last;
  DrawRows(cursorRowLast, want, cursorRow, last);
  PlaceCursor(cursorRowLast, frame, last);
  std::string inOrder;
  DrawRows(w, want, 0, inOrder);
  PlaceCursor(w, frame, inOrder);
  if (last.size() < inOrder.size()) {
    w = cursorRowLast;
    out += last;
  } else {
    out += inOrder;
  }
}

void WriteScroll(ScreenWriter& w, int x1, int y1, int x2, int y2, int lines, std::string& out) {
  if (!w.known || !w.lineMoves || x1 != 1 || x2 != screenColumns || y1 < 1 || y2 > screenRows ||
      y1 >= y2) {
    return;
  }
  const int height = y2 - y1 + 1;
  if (lines == 0 || lines >= height || -lines >= height) return;
  AppendRowMove(w, y1 - 1, y2 - 1, lines, out);
}

std::string TerminalSetupBytes() {
  // Alternate screen, Alt sends an ESC prefix (old setting saved), autowrap off, cursor keys
  // and keypad in normal mode, cursor hidden until the first frame places it.
  return "\x1b[?1049h\x1b[?1036s\x1b[?1036h\x1b[?7l\x1b[?1l\x1b>\x1b[?25l\x1b[0m\x1b[2J";
}

std::string TerminalRestoreOnNormalBytes(bool cursorShapes) {
  std::string bytes = "\x1b[0m\x1b[?1036r\x1b[?7h";
  if (cursorShapes) bytes += "\x1b[0 q";
  bytes += "\x1b[?1l\x1b>\x1b[?25h";
  return bytes;
}

std::string TerminalRestoreBytes(bool leaveAlternate, bool cursorShapes) {
  std::string bytes = "\x1b[0m\x1b[r\x1b[?1036r\x1b[?7h";
  if (cursorShapes) bytes += "\x1b[0 q";
  bytes += "\x1b[?1l\x1b>\x1b[?25h";
  if (leaveAlternate) bytes += "\x1b[?1049l";
  return bytes;
}

}  // namespace platform
