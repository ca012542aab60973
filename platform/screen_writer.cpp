// Diffing screen writer: changed cells only, cursor moves chosen by their byte cost, SGR sent as
// a change from the attribute the terminal draws in, exact PC colours per colour mode.
#include "platform/screen_writer.h"

#include <array>
#include <string_view>

#include "platform/codepage.h"

namespace platform {
namespace {

struct Rgb {
  uint8_t r, g, b;
};

// The VGA text palette, by PC colour number.
constexpr std::array<Rgb, 16> vgaPalette = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};
static_assert(vgaPalette.size() == 16);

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
      const Rgb& c = vgaPalette[static_cast<std::size_t>(pc)];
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

// The character a cell shows: on a monochrome display black on black is not displayed, as in
// the colour modes, where its exact colours hide it the same way.
uint8_t ShownCharacter(const ScreenWriter& w, uint8_t ch, uint8_t attr) {
  return w.mode == ColourMode::Mono && (attr & 0x7F) == 0 ? uint8_t{' '} : ch;
}

uint8_t CharOf(uint32_t cell) {
  return static_cast<uint8_t>(cell & 0xFF);
}
uint8_t AttrOf(uint32_t cell) {
  return static_cast<uint8_t>((cell >> 8) & 0xFF);
}

// "ESC [ n X" with n omitted when it is 1.
void AppendCsi(std::string& out, int n, char final, bool omitOne = true) {
  out += "\x1b[";
  if (!(omitOne && n == 1)) AppendNumber(out, n);
  out.push_back(final);
}

// The shortest bytes that move the cursor from (writer.row, writer.column) to (row, column).
std::string CursorMove(const ScreenWriter& w, int row, int column) {
  std::string best = "\x1b[";
  if (row != 1 || column != 1) {
    AppendNumber(best, row);
    if (column != 1) {
      best.push_back(';');
      AppendNumber(best, column);
    }
  }
  best.push_back('H');
  auto consider = [&best](const std::string& candidate) {
    if (candidate.size() < best.size()) best = candidate;
  };
  if (w.row == row) {
    if (w.column == column) return std::string();
    if (column == 1) consider("\r");
    std::string cha;
    AppendCsi(cha, column, 'G');
    consider(cha);
    if (w.column != 0) {
      std::string rel;
      if (column > w.column) {
        AppendCsi(rel, column - w.column, 'C');
      } else {
        AppendCsi(rel, w.column - column, 'D');
      }
      consider(rel);
    }
  } else if (w.row != 0 && row > w.row && row - w.row <= 4) {
    const std::string down(static_cast<std::size_t>(row - w.row), '\n');
    if (column == 1) consider("\r" + down);
    if (w.column == column) consider(down);
    std::string cha = down;
    AppendCsi(cha, column, 'G');
    consider(cha);
  }
  return best;
}

// Moves to (row, column), or bridges a short gap on the same row by writing the unchanged cells
// in between again when that costs fewer bytes and needs no change of attribute.
void MoveTo(ScreenWriter& w, const uint8_t* cells, int row, int column, std::string& out) {
  if (w.row == row && w.column == column) return;
  const std::string move = CursorMove(w, row, column);
  if (move.empty()) return;
  if (w.row == row && w.column != 0 && w.column < column && w.style >= 0) {
    std::size_t cost = 0;
    bool sameStyle = true;
    for (int c = w.column; c < column && sameStyle; ++c) {
      const std::size_t at = static_cast<std::size_t>((row - 1) * screenColumns + (c - 1));
      if (w.shown[at] == unknownCell || AttrOf(w.shown[at]) != w.style) sameStyle = false;
      cost += GlyphBytes(ShownCharacter(w, cells[at * 2], cells[at * 2 + 1]));
    }
    if (sameStyle && cost <= move.size()) {
      for (int c = w.column; c < column; ++c) {
        const std::size_t at = static_cast<std::size_t>((row - 1) * screenColumns + (c - 1));
        AppendGlyphUtf8(ShownCharacter(w, cells[at * 2], cells[at * 2 + 1]), out);
      }
      w.column = column;
      return;
    }
  }
  out += move;
  w.row = row;
  w.column = column;
}

void SetStyle(ScreenWriter& w, uint8_t attr, std::string& out) {
  if (w.style == attr) return;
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
  MoveTo(w, frame.cells, frame.cursorRow, frame.cursorColumn, out);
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
  for (int row = 1; row <= screenRows; ++row) {
    for (int column = 1; column <= screenColumns; ++column) {
      const std::size_t at = static_cast<std::size_t>((row - 1) * screenColumns + (column - 1));
      const uint8_t ch = frame.cells[at * 2];
      const uint8_t attr = frame.cells[at * 2 + 1];
      const uint32_t cell = uint32_t{ch} | uint32_t{attr} << 8;
      const uint32_t was = w.shown[at];
      // A blank drawn as 0x00 or a space looks the same.
      if (was == cell || (was != unknownCell && AttrOf(was) == attr && BlankGlyph(CharOf(was)) &&
                          BlankGlyph(ch))) {
        continue;
      }
      MoveTo(w, frame.cells, row, column, out);
      SetStyle(w, attr, out);
      AppendGlyphUtf8(ShownCharacter(w, ch, attr), out);
      w.shown[at] = cell;
      // Autowrap is off: after the last column the cursor stays there, or on a wider
      // terminal moves one on; either way its column is no longer known.
      w.column = column == screenColumns ? 0 : column + 1;
    }
  }
  PlaceCursor(w, frame, out);
}

void WriteScroll(ScreenWriter& w, int x1, int y1, int x2, int y2, int lines, std::string& out) {
  if (!w.known || x1 != 1 || x2 != screenColumns || y1 < 1 || y2 > screenRows || y1 >= y2) {
    return;
  }
  const int height = y2 - y1 + 1;
  if (lines == 0 || lines >= height || -lines >= height) return;
  out += "\x1b[";
  AppendNumber(out, y1);
  out.push_back(';');
  AppendNumber(out, y2);
  out.push_back('r');
  // Delete or insert lines at the region's top: the Linux console has no SU/SD, but every
  // terminal of the VT102 kind has DL/IL, and they keep to the scroll region.
  out += "\x1b[";
  AppendNumber(out, y1);
  out.push_back('H');
  AppendCsi(out, lines > 0 ? lines : -lines, lines > 0 ? 'M' : 'L');
  out += "\x1b[r";
  w.row = 0;  // setting and resetting the region homes the cursor on some terminals only
  w.column = 0;
  const auto rowStart = [](int row) { return static_cast<std::size_t>((row - 1) * screenColumns); };
  if (lines > 0) {
    for (int row = y1; row <= y2; ++row) {
      for (int c = 0; c < screenColumns; ++c) {
        const int from = row + lines;
        w.shown[rowStart(row) + static_cast<std::size_t>(c)] =
            from <= y2 ? w.shown[rowStart(from) + static_cast<std::size_t>(c)] : unknownCell;
      }
    }
  } else {
    for (int row = y2; row >= y1; --row) {
      for (int c = 0; c < screenColumns; ++c) {
        const int from = row + lines;
        w.shown[rowStart(row) + static_cast<std::size_t>(c)] =
            from >= y1 ? w.shown[rowStart(from) + static_cast<std::size_t>(c)] : unknownCell;
      }
    }
  }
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
