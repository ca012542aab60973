// Screen writer: the bytes it sends, read back by a small terminal model that accepts only the
// writer's own sequences. The model's screen must equal video memory after every frame.
#include "platform/terminal/screen_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/codepage.h"

namespace platform {
namespace {

// The colours each PC colour number must show as, per mode, written out from the PC palette.
constexpr std::array<int, 16> sgr16Foreground = {30, 34, 32, 36, 31, 35, 33, 37,
                                                 90, 94, 92, 96, 91, 95, 93, 97};
constexpr std::array<int, 16> cube256 = {16,  19, 34, 37, 124, 127, 130, 248,
                                         240, 63, 83, 87, 203, 207, 227, 231};
constexpr std::array<uint32_t, 16> vgaRgb = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// A colour as a terminal would hold it: 0 the default, else its kind and value.
constexpr uint32_t sgrColour = 1u << 24, cubeColour = 2u << 24, rgbColour = 3u << 24;

// The rendition of one cell as a terminal would hold it.
struct Pen {
  uint32_t fg = 0;
  uint32_t bg = 0;
  bool bold = false, underline = false, blink = false, reverse = false;
  // The pen as one number, for comparing screens quickly.
  uint64_t Key() const {
    const uint64_t flags =
        (bold ? 1u : 0u) | (underline ? 2u : 0u) | (blink ? 4u : 0u) | (reverse ? 8u : 0u);
    return fg | uint64_t{bg} << 26 | flags << 52;
  }
};

struct ModelCell {
  uint64_t glyph = ' ';
  uint64_t pen = 0;  // Pen::Key
};

// A terminal of 25 rows and 80 columns, or larger with the screen at an origin (autowrap off),
// that understands exactly the writer's allow-list: CUP, CHA, VPA, cursor steps, SGR, erase
// display, scroll region, insert and delete lines, insert, delete and erase characters, cursor
// show/hide and shape, CR, LF. Anything else is recorded as a fault, and so is a position sent
// (CUP, CHA, VPA, CR, a scroll region) that lies outside the screen's place.
struct TerminalModel {
  int width = 80, height = 25;
  int originColumn = 0, originRow = 0;  // the terminal's columns left of the screen, rows above
  std::vector<ModelCell> cells = std::vector<ModelCell>(2000);
  int row = 1, column = 1;
  int top = 1, bottom = 25;
  Pen pen;
  bool cursorVisible = true;
  std::vector<std::string> faults;
  int lineEdits = 0;       // insert or delete lines received
  int characterEdits = 0;  // insert or delete characters received

  // A terminal of columns x rows that shows the screen with the given origin.
  void SetSize(int columns, int rows, int leftOfScreen, int aboveScreen) {
    width = columns;
    height = rows;
    originColumn = leftOfScreen;
    originRow = aboveScreen;
    cells.assign(static_cast<std::size_t>(columns * rows), ModelCell{});
    bottom = rows;
  }

  ModelCell& At(int r, int c) { return cells[static_cast<std::size_t>((r - 1) * width + (c - 1))]; }
  const ModelCell& At(int r, int c) const {
    return cells[static_cast<std::size_t>((r - 1) * width + (c - 1))];
  }

  void Scroll(int n) {  // n > 0 up, < 0 down, inside the region
    const int regionRows = bottom - top + 1;
    const int k = std::min(n > 0 ? n : -n, regionRows);
    ModelCell* first = &At(top, 1);
    const auto rowCells = [this](int rows) { return static_cast<std::size_t>(rows * width); };
    if (n > 0) {
      std::memmove(first, first + rowCells(k), rowCells(regionRows - k) * sizeof(ModelCell));
      std::fill(first + rowCells(regionRows - k), first + rowCells(regionRows),
                ModelCell{' ', pen.Key()});
    } else {
      std::memmove(first + rowCells(k), first, rowCells(regionRows - k) * sizeof(ModelCell));
      std::fill(first, first + rowCells(k), ModelCell{' ', pen.Key()});
    }
  }

  bool ScreenRow(int r) const { return r > originRow && r <= originRow + 25; }
  bool ScreenColumn(int c) const { return c > originColumn && c <= originColumn + 80; }
  void CheckPosition(bool inside, const std::string& seq) {
    if (!inside) faults.push_back("position outside the screen: " + seq);
  }

  static uint32_t Colour(const std::vector<int>& p, std::size_t& i, bool& ok) {
    if (i + 2 < p.size() && p[i + 1] == 5) {
      i += 2;
      return cubeColour | static_cast<uint32_t>(p[i]);
    }
    if (i + 4 < p.size() && p[i + 1] == 2) {
      const uint32_t rgb = static_cast<uint32_t>(p[i + 2] << 16 | p[i + 3] << 8 | p[i + 4]);
      i += 4;
      return rgbColour | rgb;
    }
    ok = false;
    return 0;
  }

  void Sgr(const std::vector<int>& p) {
    for (std::size_t i = 0; i < p.size(); ++i) {
      const int v = p[i];
      bool ok = true;
      if (v == 0)
        pen = Pen{};
      else if (v == 1)
        pen.bold = true;
      else if (v == 22)
        pen.bold = false;
      else if (v == 4)
        pen.underline = true;
      else if (v == 24)
        pen.underline = false;
      else if (v == 5)
        pen.blink = true;
      else if (v == 25)
        pen.blink = false;
      else if (v == 7)
        pen.reverse = true;
      else if (v == 27)
        pen.reverse = false;
      else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97))
        pen.fg = sgrColour | static_cast<uint32_t>(v);
      else if (v >= 40 && v <= 47)
        pen.bg = sgrColour | static_cast<uint32_t>(v);
      else if (v == 38)
        pen.fg = Colour(p, i, ok);
      else if (v == 48)
        pen.bg = Colour(p, i, ok);
      else
        ok = false;
      if (!ok) faults.push_back("SGR parameter " + std::to_string(v));
    }
  }

  void Csi(const std::string& params, const std::string& inter, char final) {
    bool isPrivate = !params.empty() && params[0] == '?';
    std::vector<int> p;
    std::string digits = isPrivate ? params.substr(1) : params;
    int value = -1;
    for (char ch : digits) {
      if (ch == ';') {
        p.push_back(value < 0 ? 0 : value);
        value = -1;
      } else if (ch >= '0' && ch <= '9') {
        value = (value < 0 ? 0 : value * 10) + (ch - '0');
      } else {
        faults.push_back("parameter byte " + std::string(1, ch));
      }
    }
    if (value >= 0 || !p.empty()) p.push_back(value < 0 ? 0 : value);
    auto arg = [&p](std::size_t i, int dflt) { return i < p.size() && p[i] != 0 ? p[i] : dflt; };
    const std::string seq = params + inter + final;
    if (isPrivate) {
      if (!inter.empty() || (final != 'h' && final != 'l') || p.size() != 1 ||
          (p[0] != 25 && p[0] != 1049 && p[0] != 7 && p[0] != 1036 && p[0] != 1)) {
        faults.push_back("private mode " + seq);
      } else if (p[0] == 25) {
        cursorVisible = final == 'h';
      }
      return;
    }
    if (inter == " " && final == 'q') return;  // cursor shape
    if (!inter.empty()) {
      faults.push_back("intermediate in " + seq);
      return;
    }
    switch (final) {
      case 'H':
        row = arg(0, 1);
        column = arg(1, 1);
        CheckPosition(ScreenRow(row) && ScreenColumn(column), seq);
        break;
      case 'G':
        column = arg(0, 1);
        CheckPosition(ScreenColumn(column), seq);
        break;
      case 'd':
        row = arg(0, 1);
        CheckPosition(ScreenRow(row), seq);
        break;
      case 'A':
        row -= arg(0, 1);
        break;
      case 'B':
        row += arg(0, 1);
        break;
      case 'C':
        column += arg(0, 1);
        break;
      case 'D':
        column -= arg(0, 1);
        break;
      case 'm':
        Sgr(p.empty() ? std::vector<int>{0} : p);
        break;
      case 'J':
        if (arg(0, 0) != 2) faults.push_back("erase " + seq);
        for (ModelCell& c : cells) c = ModelCell{' ', pen.Key()};
        break;
      case 'r':
        top = arg(0, 1);
        bottom = arg(1, height);
        // A region set is within the screen's rows; "CSI r" resets it (and homes the cursor).
        if (!p.empty()) CheckPosition(ScreenRow(top) && ScreenRow(bottom), seq);
        row = 1;
        column = 1;
        break;
      case 'M':    // delete lines at the cursor row, inside the scroll region
      case 'L': {  // insert lines
        if (row < top || row > bottom) {
          faults.push_back("line edit outside the scroll region");
          break;
        }
        ++lineEdits;
        const int savedTop = top;
        top = row;
        Scroll(final == 'M' ? arg(0, 1) : -arg(0, 1));
        top = savedTop;
        column = 1;
        break;
      }
      case 'X':  // erase characters from the cursor on, in the pen; the cursor stays
        for (int c = column; c < column + arg(0, 1) && c <= width; ++c)
          At(row, c) = ModelCell{' ', pen.Key()};
        break;
      case '@':    // insert blanks at the cursor: the cells after it move right, the last ones
      case 'P': {  // go; delete: they move left, blanks come in at the end; the cursor stays
        ++characterEdits;
        const int n = std::min(arg(0, 1), width + 1 - column);
        const int shift = final == '@' ? n : -n;
        std::vector<ModelCell> before(static_cast<std::size_t>(width));
        for (int c = 1; c <= width; ++c) before[static_cast<std::size_t>(c - 1)] = At(row, c);
        for (int c = column; c <= width; ++c) {
          const int from = c - shift;
          At(row, c) = from >= column && from <= width ? before[static_cast<std::size_t>(from - 1)]
                                                       : ModelCell{' ', pen.Key()};
        }
        break;
      }
      default:
        faults.push_back("sequence CSI " + seq);
        break;
    }
    if (row < 1 || row > height || column < 1 || column > width) {
      faults.push_back("cursor outside the terminal after CSI " + seq);
      row = row < 1 ? 1 : row > height ? height : row;
      column = column < 1 ? 1 : column > width ? width : column;
    }
  }

  void Put(char32_t cp) {
    if (column > width) {
      faults.push_back("write past the last column");
      return;
    }
    At(row, column) = ModelCell{cp, pen.Key()};
    if (column < width) ++column;  // autowrap off: the cursor stays in the last column
  }

  // Reads a byte stream. C0 bytes other than CR and LF, DEL, C1 code points, bad UTF-8, ESC
  // not followed by '[', and CSI sequences outside the allow-list are faults.
  void Feed(const std::string& bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      const auto b = static_cast<uint8_t>(bytes[i]);
      if (b == 0x1b) {
        if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
          faults.push_back("ESC not starting a CSI");
          ++i;
          continue;
        }
        std::size_t j = i + 2;
        std::string params, inter;
        while (j < bytes.size() && bytes[j] >= 0x30 && bytes[j] <= 0x3F) params += bytes[j++];
        while (j < bytes.size() && bytes[j] >= 0x20 && bytes[j] <= 0x2F) inter += bytes[j++];
        if (j >= bytes.size() || bytes[j] < 0x40 || bytes[j] > 0x7E) {
          faults.push_back("unfinished CSI");
          i = j;
          continue;
        }
        Csi(params, inter, bytes[j]);
        i = j + 1;
      } else if (b == '\r') {
        column = 1;
        CheckPosition(ScreenColumn(column), "CR");
        ++i;
      } else if (b == '\b') {  // back one column, never past the first
        if (column > 1) --column;
        CheckPosition(ScreenColumn(column), "BS");
        ++i;
      } else if (b == '\n') {
        if (row == bottom)
          Scroll(1);
        else
          ++row;
        ++i;
      } else if (b < 0x20 || b == 0x7f) {
        faults.push_back("control byte " + std::to_string(b));
        ++i;
      } else if (b < 0x80) {
        Put(b);
        ++i;
      } else {
        const std::size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
        if (n == 0 || i + n > bytes.size()) {
          faults.push_back("bad UTF-8 lead " + std::to_string(b));
          ++i;
          continue;
        }
        char32_t cp = b & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
        bool ok = true;
        for (std::size_t k = 1; k < n; ++k) {
          const auto cont = static_cast<uint8_t>(bytes[i + k]);
          if ((cont & 0xC0) != 0x80) ok = false;
          cp = cp << 6 | (cont & 0x3Fu);
        }
        if (!ok || (cp >= 0x80 && cp <= 0x9F)) faults.push_back("bad UTF-8 or C1 character");
        Put(cp);
        i += n;
      }
    }
  }
};

// The pen a PC attribute must be drawn with in a mode.
Pen ExpectedPen(ColourMode mode, uint8_t attr) {
  Pen pen;
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  pen.blink = (attr & 0x80) != 0;
  const auto at = [](int pc) { return static_cast<std::size_t>(pc); };
  switch (mode) {
    case ColourMode::TrueColour:
      pen.fg = rgbColour | vgaRgb[at(fg)];
      pen.bg = rgbColour | vgaRgb[at(bg)];
      break;
    case ColourMode::Ansi256:
      pen.fg = cubeColour | static_cast<uint32_t>(cube256[at(fg)]);
      pen.bg = cubeColour | static_cast<uint32_t>(cube256[at(bg)]);
      break;
    case ColourMode::Ansi16:
      pen.fg = sgrColour | static_cast<uint32_t>(sgr16Foreground[at(fg)]);
      pen.bg = sgrColour | static_cast<uint32_t>(sgr16Foreground[at(bg)] + 10);
      break;
    case ColourMode::Ansi8:
      pen.fg = sgrColour | static_cast<uint32_t>(sgr16Foreground[at(fg & 7)]);
      pen.bg = sgrColour | static_cast<uint32_t>(sgr16Foreground[at(bg)] + 10);
      pen.bold = fg >= 8;
      break;
    case ColourMode::Mono:
      pen.bold = fg >= 8;
      pen.reverse = bg == 7 && (fg & 7) == 0;
      pen.underline = bg == 0 && (fg & 7) == 1;
      break;
  }
  return pen;
}

struct Frame {
  std::array<uint8_t, 4000> cells{};
  ScreenImage image;
  Frame() {
    for (std::size_t i = 0; i < cells.size(); i += 2) {
      cells[i] = ' ';
      cells[i + 1] = 0x07;
    }
    image.cells = cells.data();
  }
  void Set(int column, int row, uint8_t ch, uint8_t attr) {
    const std::size_t at = static_cast<std::size_t>((row - 1) * 160 + (column - 1) * 2);
    cells[at] = ch;
    cells[at + 1] = attr;
  }
};

// The pens of the 256 attributes in each mode, by mode number.
const std::array<std::array<uint64_t, 256>, 5> expectedPens = [] {
  std::array<std::array<uint64_t, 256>, 5> pens{};
  for (std::size_t m = 0; m < pens.size(); ++m) {
    for (std::size_t a = 0; a < 256; ++a) {
      pens[m][a] = ExpectedPen(static_cast<ColourMode>(m), static_cast<uint8_t>(a)).Key();
    }
  }
  return pens;
}();

// Compares the screen shown on the model with the frame cell by cell, and checks that the cells
// beside it are blank in the terminal's default colours; returns the first difference.
std::string FirstDifference(const TerminalModel& model, const Frame& frame, ColourMode mode) {
  std::array<ModelCell, 2000> shown;
  const bool exact = model.width == 80 && model.height == 25;
  if (exact) std::copy(model.cells.begin(), model.cells.end(), shown.begin());
  for (int r = 1; r <= model.height && !exact; ++r) {
    for (int c = 1; c <= model.width; ++c) {
      const ModelCell& cell = model.At(r, c);
      if (model.ScreenRow(r) && model.ScreenColumn(c)) {
        shown[static_cast<std::size_t>((r - model.originRow - 1) * 80 +
                                       (c - model.originColumn - 1))] = cell;
      } else if (cell.glyph != ' ' || cell.pen != 0) {
        return "terminal cell " + std::to_string(c) + "," + std::to_string(r) +
               " beside the screen is not blank in the default colours";
      }
    }
  }
  std::array<ModelCell, 2000> want;
  const uint8_t* cells = frame.cells.data();
  const uint64_t* pens = expectedPens[static_cast<std::size_t>(mode)].data();
  const char16_t* glyphs = cp437Glyphs.data();
  ModelCell* to = want.data();
  for (int i = 0; i < 2000; ++i, cells += 2) {
    // A monochrome display does not show black on black.
    const bool hidden = mode == ColourMode::Mono && (cells[1] & 0x7F) == 0;
    to[i] = ModelCell{glyphs[hidden ? ' ' : cells[0]], pens[cells[1]]};
  }
  if (std::memcmp(want.data(), shown.data(), sizeof want) == 0) return "";
  // In the colour modes a blank shows its background and blink, not its foreground or bold.
  const uint64_t blankShows =
      mode == ColourMode::Mono ? ~uint64_t{0} : ~(uint64_t{1} << 52 | ((uint64_t{1} << 26) - 1));
  for (std::size_t i = 0; i < want.size(); ++i) {
    const uint64_t shows = want[i].glyph == ' ' ? blankShows : ~uint64_t{0};
    if (want[i].glyph != shown[i].glyph || ((want[i].pen ^ shown[i].pen) & shows) != 0) {
      return "cell " + std::to_string(i % 80 + 1) + "," + std::to_string(i / 80 + 1) + " char " +
             std::to_string(frame.cells[i * 2]) + " attr " + std::to_string(frame.cells[i * 2 + 1]);
    }
  }
  return "";
}

const std::array<ColourMode, 5> allModes = {ColourMode::Mono, ColourMode::Ansi8, ColourMode::Ansi16,
                                            ColourMode::Ansi256, ColourMode::TrueColour};

// Every one of the 256 codes in every one of the 256 attributes, in every colour mode: the
// stream holds only the writer's own sequences and printable glyphs, and shows each cell as its
// glyph in its colours.
TEST(ScreenWriter, EveryCodeInEveryAttributeShowsItsGlyphAndNothingElse) {
  for (const ColourMode mode : allModes) {
    SCOPED_TRACE("mode " + std::to_string(static_cast<int>(mode)));
    ScreenWriter writer;
    ResetScreenWriter(writer, mode);
    TerminalModel model;
    Frame frame;
    for (int pair = 0; pair < 65536; pair += 2000) {
      for (int i = 0; i < 2000; ++i) {
        const int value = (pair + i) % 65536;
        frame.Set(i % 80 + 1, i / 80 + 1, static_cast<uint8_t>(value & 0xFF),
                  static_cast<uint8_t>(value >> 8));
      }
      frame.image.cursorRow = 26;
      std::string out;
      WriteFrame(writer, frame.image, out);
      model.Feed(out);
      ASSERT_TRUE(model.faults.empty()) << model.faults.front();
      ASSERT_EQ(FirstDifference(model, frame, mode), "") << "after pair " << pair;
      EXPECT_FALSE(model.cursorVisible);
    }
  }
}

// Where a terminal shows the screen: its size and the screen's origin on it.
struct Placement {
  const char* name;
  int columns, rows, originColumn, originRow;
};
constexpr std::array<Placement, 3> placements = {{{"80 x 25", 80, 25, 0, 0},
                                                  {"centred on 100 x 31", 100, 31, 10, 3},
                                                  {"top left of 101 x 26", 101, 26, 0, 0}}};

// A writer and a terminal model for a placement; insert characters only where the terminal is
// exactly as wide as the screen, as the terminal front end decides.
void Place(const Placement& place, ScreenWriter& writer, TerminalModel& model) {
  writer.originColumn = place.originColumn;
  writer.originRow = place.originRow;
  writer.sideMargins = place.columns > 80;
  if (writer.sideMargins) writer.insertCharacters = false;
  model.SetSize(place.columns, place.rows, place.originColumn, place.originRow);
}

// Random frames, random scrolls and random cursors, on a terminal of the screen's size and on
// larger ones: after every frame the terminal shows exactly video memory at its place with
// blanks in the default colours around it, and a frame without changes costs nothing.
TEST(ScreenWriter, RandomFramesAndScrollsAlwaysMatchVideoMemory) {
  std::mt19937 random(20261220);
  std::vector<std::pair<Placement, ColourMode>> runs;
  for (const Placement& place : placements) {
    for (const ColourMode mode : {ColourMode::Ansi16, ColourMode::TrueColour, ColourMode::Mono}) {
      runs.emplace_back(place, mode);
    }
  }
  for (const auto& [place, mode] : runs) {
    SCOPED_TRACE(place.name);
    ScreenWriter writer;
    ResetScreenWriter(writer, mode);
    TerminalModel model;
    Place(place, writer, model);
    Frame frame;
    for (int step = 0; step < 300; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      std::string out;
      const int changes = static_cast<int>(random() % 40);
      for (int k = 0; k < changes; ++k) {
        frame.Set(static_cast<int>(random() % 80) + 1, static_cast<int>(random() % 25) + 1,
                  static_cast<uint8_t>(random()),
                  static_cast<uint8_t>(random() % 4 == 0 ? random() : 0x1E));
      }
      if (random() % 4 == 0) {
        // A BIOS scroll of a full-width band, done in video memory and told to the writer.
        const int y1 = static_cast<int>(random() % 20) + 1;
        const int y2 = y1 + static_cast<int>(random() % static_cast<unsigned>(25 - y1)) + 1;
        const int n = static_cast<int>(random() % 3) + 1;
        const int lines = random() % 2 ? n : -n;
        std::array<uint8_t, 4000> before = frame.cells;
        for (int row = y1; row <= y2; ++row) {
          const int from = row + lines;
          for (int c = 1; c <= 80; ++c) {
            const std::size_t at = static_cast<std::size_t>((row - 1) * 160 + (c - 1) * 2);
            if (from >= y1 && from <= y2) {
              const std::size_t src = static_cast<std::size_t>((from - 1) * 160 + (c - 1) * 2);
              frame.cells[at] = before[src];
              frame.cells[at + 1] = before[src + 1];
            } else {
              frame.cells[at] = ' ';
              frame.cells[at + 1] = 0x17;
            }
          }
        }
        WriteScroll(writer, 1, y1, 80, y2, lines, out);
      }
      frame.image.cursorColumn = static_cast<int>(random() % 80) + 1;
      frame.image.cursorRow = static_cast<int>(random() % 27) + 1;
      WriteFrame(writer, frame.image, out);
      model.Feed(out);
      ASSERT_TRUE(model.faults.empty()) << model.faults.front();
      ASSERT_EQ(FirstDifference(model, frame, mode), "");
      if (frame.image.cursorRow <= 25) {
        EXPECT_TRUE(model.cursorVisible);
        EXPECT_EQ(model.row, frame.image.cursorRow + place.originRow);
        EXPECT_EQ(model.column, frame.image.cursorColumn + place.originColumn);
      } else {
        EXPECT_FALSE(model.cursorVisible);
      }
      std::string again;
      WriteFrame(writer, frame.image, again);
      ASSERT_EQ(again, "") << "an unchanged frame sends nothing";
    }
  }
}

// Edits a program makes to a framed text window (rows 2..24, border in columns 1 and 80):
// lines deleted or inserted, text typed or deleted in a row, a page moved, cells changed.
struct TextScreen {
  Frame frame;
  std::mt19937& random;

  int Pick(int low, int high) {
    return low + static_cast<int>(random() % static_cast<unsigned>(high - low + 1));
  }
  uint8_t& Char(int column, int row) {
    return frame.cells[static_cast<std::size_t>((row - 1) * 160 + (column - 1) * 2)];
  }
  uint8_t& Attr(int column, int row) {
    return frame.cells[static_cast<std::size_t>((row - 1) * 160 + (column - 1) * 2 + 1)];
  }

  // Words in the text colour, some in a link colour, blanks to the end; the border around.
  void TextRow(int row) {
    const int length = Pick(0, 78);
    frame.Set(1, row, 0xB3, 0x1F);
    frame.Set(80, row, 0xB3, 0x1F);
    uint8_t attr = 0x1E;
    for (int c = 2; c <= 79; ++c) {
      if (c - 2 >= length) {
        frame.Set(c, row, ' ', 0x1E);
        continue;
      }
      const bool gap = random() % 6 == 0;
      if (gap && random() % 4 == 0) attr = attr == 0x1E ? 0x1A : 0x1E;
      frame.Set(c, row, gap ? ' ' : static_cast<uint8_t>('a' + random() % 26), attr);
    }
  }
  void Fill() {
    for (int r = 1; r <= 25; ++r) TextRow(r);
  }
  // Rows top..bottom move by lines (> 0 up), new text comes in where they leave.
  void MoveBand(int top, int bottom, int lines) {
    const std::array<uint8_t, 4000> before = frame.cells;
    for (int r = top; r <= bottom; ++r) {
      const int from = r + lines;
      if (from < top || from > bottom) {
        TextRow(r);
        continue;
      }
      std::copy_n(before.begin() + (from - 1) * 160, 160, frame.cells.begin() + (r - 1) * 160);
    }
  }
  // n cells typed (> 0) or deleted (< 0) at column, inside the border.
  void ShiftText(int row, int column, int n) {
    std::array<uint8_t, 160> line{};
    std::copy_n(frame.cells.begin() + (row - 1) * 160, 160, line.begin());
    for (int c = column; c <= 79; ++c) {
      const int from = c - n;
      if (from >= column && from <= 79) {
        Char(c, row) = line[static_cast<std::size_t>((from - 1) * 2)];
        Attr(c, row) = line[static_cast<std::size_t>((from - 1) * 2 + 1)];
      } else {
        Char(c, row) = n > 0 ? static_cast<uint8_t>('A' + random() % 26) : ' ';
        Attr(c, row) = 0x1E;
      }
    }
  }
  void Edit() {
    switch (random() % 8) {
      case 0:
      case 1: {  // a line deleted or inserted, or a page moved, in a band of the window
        const int top = Pick(1, 20);
        const int bottom = Pick(top + 1, 25);
        const int lines = Pick(1, std::min(12, bottom - top));
        MoveBand(top, bottom, random() % 2 ? lines : -lines);
        break;
      }
      case 2:
      case 3:
        ShiftText(Pick(1, 25), Pick(2, 78), random() % 2 ? Pick(1, 5) : -Pick(1, 5));
        break;
      case 4:
        TextRow(Pick(1, 25));
        break;
      case 5:  // blank rows that equal each other
        for (int r = Pick(1, 25), n = Pick(1, 6); n > 0 && r <= 25; --n, ++r) {
          for (int c = 1; c <= 80; ++c) frame.Set(c, r, ' ', 0x1E);
        }
        break;
      default:
        for (int k = Pick(1, 10); k > 0; --k) {
          frame.Set(Pick(1, 80), Pick(1, 25), static_cast<uint8_t>(random()),
                    random() % 3 == 0 ? static_cast<uint8_t>(random()) : uint8_t{0x1E});
        }
        break;
    }
  }
};

// 10,000 frame pairs of random edits per case: in each colour mode on a terminal with every
// edit and on one without insert and erase characters (wider than 80 columns, no background
// colour erase), and on terminals larger than the screen, centred and at the top left: after
// every frame the terminal shows exactly video memory at its place, blanks in the default
// colours beside it, and the writer has used line and character edits along the way. One case
// per mode and terminal, so that they run side by side.
struct RandomEditsCase {
  ColourMode mode;
  bool allEdits;
  std::size_t placement = 0;  // index in placements
};

class ScreenWriterRandomEdits : public ::testing::TestWithParam<RandomEditsCase> {};

TEST_P(ScreenWriterRandomEdits, RowMovesAndShiftsMatchVideoMemory) {
  const ColourMode mode = GetParam().mode;
  const bool allEdits = GetParam().allEdits;
  std::mt19937 random(1207u + static_cast<unsigned>(mode) * 2u + (allEdits ? 1u : 0u));
  constexpr int frames = 10000;
  const Placement& place = placements[GetParam().placement];
  ScreenWriter writer;
  ResetScreenWriter(writer, mode);
  writer.insertCharacters = allEdits;
  writer.eraseCharacters = allEdits;
  TerminalModel model;
  Place(place, writer, model);
  TextScreen screen{Frame(), random};
  screen.frame.image.cells = screen.frame.cells.data();
  screen.Fill();
  screen.frame.image.cursorRow = 26;
  for (int step = 0; step < frames; ++step) {
    for (int edits = screen.Pick(1, 3); edits > 0; --edits) screen.Edit();
    screen.frame.image.cursorColumn = screen.Pick(1, 80);
    screen.frame.image.cursorRow = screen.Pick(1, 26);
    std::string out;
    WriteFrame(writer, screen.frame.image, out);
    model.Feed(out);
    ASSERT_TRUE(model.faults.empty()) << model.faults.front() << " at step " << step;
    ASSERT_EQ(FirstDifference(model, screen.frame, mode), "") << "at step " << step;
    if (screen.frame.image.cursorRow <= 25) {
      ASSERT_EQ(model.row, screen.frame.image.cursorRow + place.originRow) << "at step " << step;
      ASSERT_EQ(model.column, screen.frame.image.cursorColumn + place.originColumn)
          << "at step " << step;
    }
  }
  EXPECT_GT(model.lineEdits, frames / 10);
  // A shift is taken only where it sends fewer bytes than drawing the cells: beside a screen
  // on a wider terminal, where the edits must be sent in the default colours, that is rarer.
  EXPECT_GT(model.characterEdits, frames / 25);
}

std::string RandomEditsName(const ::testing::TestParamInfo<RandomEditsCase>& param) {
  const std::array<std::string, 5> names = {"Mono", "Ansi8", "Ansi16", "Ansi256", "TrueColour"};
  const std::array<std::string, 3> placed = {"", "Centred", "WiderAtTopLeft"};
  return names[static_cast<std::size_t>(param.param.mode)] +
         (param.param.allEdits ? "AllEdits" : "NoInsertNoErase") + placed[param.param.placement];
}

INSTANTIATE_TEST_SUITE_P(EveryMode, ScreenWriterRandomEdits,
                         ::testing::Values(RandomEditsCase{ColourMode::Mono, true},
                                           RandomEditsCase{ColourMode::Mono, false},
                                           RandomEditsCase{ColourMode::Ansi8, true},
                                           RandomEditsCase{ColourMode::Ansi8, false},
                                           RandomEditsCase{ColourMode::Ansi16, true},
                                           RandomEditsCase{ColourMode::Ansi16, false},
                                           RandomEditsCase{ColourMode::Ansi256, true},
                                           RandomEditsCase{ColourMode::Ansi256, false},
                                           RandomEditsCase{ColourMode::TrueColour, true},
                                           RandomEditsCase{ColourMode::TrueColour, false},
                                           RandomEditsCase{ColourMode::Mono, true, 1},
                                           RandomEditsCase{ColourMode::Ansi16, true, 1},
                                           RandomEditsCase{ColourMode::Ansi256, false, 1},
                                           RandomEditsCase{ColourMode::TrueColour, true, 2}),
                         RandomEditsName);

// What small changes cost: one cell, ten cells in a new attribute, a scrolled band.
TEST(ScreenWriter, SmallChangesCostFewBytes) {
  ScreenWriter writer;
  ResetScreenWriter(writer, ColourMode::Ansi16);
  Frame frame;
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) frame.Set(c, r, static_cast<uint8_t>('A' + (r + c) % 26), 0x1E);
  frame.image.cursorRow = 26;
  std::string out;
  WriteFrame(writer, frame.image, out);

  out.clear();
  frame.Set(40, 12, 'z', 0x1E);
  WriteFrame(writer, frame.image, out);
  EXPECT_EQ(out, "\x1b[12;40Hz");

  out.clear();
  for (int c = 30; c < 40; ++c) frame.Set(c, 5, static_cast<uint8_t>('0' + c % 10), 0x4F);
  WriteFrame(writer, frame.image, out);
  EXPECT_EQ(out, "\x1b[5;30H\x1b[97;41m0123456789");

  // Deleting line 3 of a text area: scroll rows 3..25 up by one, then only row 25 is drawn.
  out.clear();
  std::array<uint8_t, 4000> before = frame.cells;
  std::copy(before.begin() + 3 * 160, before.end(), frame.cells.begin() + 2 * 160);
  for (int c = 1; c <= 80; ++c) frame.Set(c, 25, ' ', 0x1E);
  WriteScroll(writer, 1, 3, 80, 25, 1, out);
  WriteFrame(writer, frame.image, out);
  EXPECT_EQ(out.substr(0, 17), "\x1b[3;25r\x1b[3H\x1b[M\x1b[r");
  EXPECT_LE(out.size(), 17u + 80u + 20u) << "the scroll, then the one new row";

  // A narrow rectangle is left to the diff.
  out.clear();
  WriteScroll(writer, 2, 3, 79, 25, 1, out);
  EXPECT_EQ(out, "");
}

// Row moves, shifts and erased blanks without any hint from the program: a deleted line, a
// typed and a deleted character in a framed row, blanks in another foreground.
TEST(ScreenWriter, EditsFoundInTheFrames) {
  ScreenWriter writer;
  ResetScreenWriter(writer, ColourMode::Ansi256);
  Frame frame;
  for (int r = 1; r <= 25; ++r) {
    frame.Set(1, r, 0xB3, 0x1F);
    frame.Set(80, r, 0xB3, 0x1F);
    for (int c = 2; c <= 79; ++c) {
      frame.Set(c, r, c < 40 + r ? static_cast<uint8_t>('a' + (r * 7 + c) % 26) : ' ', 0x1E);
    }
  }
  frame.image.cursorRow = 26;
  std::string out;
  WriteFrame(writer, frame.image, out);

  // Row 3 deleted from rows 3..24: one scroll, then row 24 drawn (its blanks erased).
  out.clear();
  std::copy(frame.cells.begin() + 3 * 160, frame.cells.begin() + 24 * 160,
            frame.cells.begin() + 2 * 160);
  for (int c = 2; c <= 79; ++c) frame.Set(c, 24, c < 10 ? 'n' : ' ', 0x1E);
  WriteFrame(writer, frame.image, out);
  EXPECT_EQ(out.substr(0, 17), "\x1b[3;24r\x1b[3H\x1b[M\x1b[r");
  EXPECT_LE(out.size(), 17u + 55u) << "the border, the new text, the blanks erased";

  // A character typed at column 10 of row 5 (text up to column 44): what follows the text,
  // blanks and the border, stays in place.
  out.clear();
  for (int c = 79; c > 10; --c) {
    frame.Set(c, 5, frame.cells[static_cast<std::size_t>(4 * 160 + (c - 2) * 2)], 0x1E);
  }
  frame.Set(10, 5, 'X', 0x1E);
  WriteFrame(writer, frame.image, out);
  EXPECT_EQ(out, "\x1b[5;46H\x1b[P\x1b[10G\x1b[@\x1b[38;5;227mX");

  // The same character deleted again.
  out.clear();
  for (int c = 10; c < 79; ++c) {
    frame.Set(c, 5, frame.cells[static_cast<std::size_t>(4 * 160 + c * 2)], 0x1E);
  }
  WriteFrame(writer, frame.image, out);
  EXPECT_EQ(out, "\b\x1b[P\x1b[46G\x1b[@ ");

  // Blanks whose foreground differs look the same: no colour change for them.
  out.clear();
  for (int c = 60; c <= 79; ++c) frame.Set(c, 10, c % 2 ? ' ' : 'z', c % 2 ? 0x17 : 0x1E);
  WriteFrame(writer, frame.image, out);
  EXPECT_EQ(out.find("\x1b[38"), std::string::npos) << out.substr(1);
}

// A shift is taken where it sends fewer bytes than drawing the cells it spares, counted as
// sent: a character typed where the cursor stands is one insert and the glyph.
TEST(ScreenWriter, AShiftIsTakenWhereItIsShorter) {
  ScreenWriter writer;
  ResetScreenWriter(writer, ColourMode::Ansi16);
  Frame frame;
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      frame.Set(c, r, r == 5 && c <= 18 ? static_cast<uint8_t>('a' + c) : ' ', 0x1E);
    }
  }
  frame.image.cursorColumn = 10;
  frame.image.cursorRow = 5;
  std::string out;
  WriteFrame(writer, frame.image, out);
  for (int c = 19; c > 10; --c) frame.Set(c, 5, static_cast<uint8_t>('a' + c - 1), 0x1E);
  frame.Set(10, 5, 'X', 0x1E);
  frame.image.cursorColumn = 11;
  out.clear();
  WriteFrame(writer, frame.image, out);
  EXPECT_EQ(out, "\x1b[@X");
}

// The cursor goes up or down by a count where that is shorter than a position, and back along
// the row by a backspace: down to a change far below the cursor, back to the cursor's column.
TEST(ScreenWriter, MovesUpAndDownByACount) {
  ScreenWriter writer;
  ResetScreenWriter(writer, ColourMode::Ansi16);
  Frame frame;
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) frame.Set(c, r, ' ', 0x1E);
  }
  frame.Set(1, 1, 'a', 0x1E);
  frame.image.cursorColumn = 7;
  frame.image.cursorRow = 10;
  std::string out;
  WriteFrame(writer, frame.image, out);
  frame.Set(6, 23, 'x', 0x1E);
  out.clear();
  WriteFrame(writer, frame.image, out);
  EXPECT_EQ(out, "\x1b[13B\bx\x1b[13A");
  frame.Set(7, 12, 'y', 0x1E);
  frame.image.cursorColumn = 8;
  frame.image.cursorRow = 8;
  out.clear();
  WriteFrame(writer, frame.image, out);
  EXPECT_EQ(out, "\n\ny\x1b[4A");
}

// A change on the cursor's row and one below it (a typed character and the line preview that
// shows it): the cursor's row is drawn last, so no move back to it follows; with nothing changed
// below, the rows go top to bottom.
TEST(ScreenWriter, TheCursorsRowIsDrawnLastWhenThatSparesTheWayBack) {
  ScreenWriter writer;
  ResetScreenWriter(writer, ColourMode::Ansi16);
  Frame frame;
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) frame.Set(c, r, ' ', 0x1E);
  }
  frame.image.cursorColumn = 6;
  frame.image.cursorRow = 10;
  std::string out;
  WriteFrame(writer, frame.image, out);
  frame.Set(22, 3, '6', 0x1E);
  frame.Set(6, 10, 'x', 0x1E);
  frame.Set(6, 23, 'x', 0x1E);
  frame.image.cursorColumn = 7;
  out.clear();
  WriteFrame(writer, frame.image, out);
  EXPECT_EQ(out, "\x1b[3;22H\x1b[93m6\x1b[23;6Hx\x1b[13A\bx");
  frame.Set(7, 10, 'y', 0x1E);
  frame.Set(23, 3, '7', 0x1E);
  frame.image.cursorColumn = 8;
  out.clear();
  WriteFrame(writer, frame.image, out);
  EXPECT_EQ(out, "\x1b[3;23H7\x1b[10;7Hy");
}

// A screen centred on a 100 x 31 terminal: positions are counted from its origin (column 11,
// row 4), a move to its first column is no carriage return, and the edits that bring blanks in
// beside it are sent in the terminal's default colours.
TEST(ScreenWriter, ACentredScreenCountsEveryPositionFromItsOrigin) {
  ScreenWriter writer;
  ResetScreenWriter(writer, ColourMode::Ansi16);
  writer.originColumn = 10;
  writer.originRow = 3;
  writer.sideMargins = true;
  writer.insertCharacters = false;
  Frame frame;
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) frame.Set(c, r, static_cast<uint8_t>('A' + (r + c) % 26), 0x1E);
  frame.image.cursorColumn = 5;
  frame.image.cursorRow = 3;
  std::string out;
  WriteFrame(writer, frame.image, out);
  EXPECT_EQ(out.substr(0, 26), "\x1b[0m\x1b[2J\x1b[4;11H\x1b[0;93;44mC")
      << "cleared, then the screen";

  out.clear();
  frame.Set(1, 1, 'z', 0x1E);
  frame.Set(1, 2, 'y', 0x1E);
  WriteFrame(writer, frame.image, out);
  EXPECT_EQ(out, "\x1b[4;11Hz\n\by\n\x1b[3C");

  // Rows 3..25 scrolled up by one: the region and the row are the terminal's 6..28.
  out.clear();
  std::array<uint8_t, 4000> before = frame.cells;
  std::copy(before.begin() + 3 * 160, before.end(), frame.cells.begin() + 2 * 160);
  for (int c = 1; c <= 80; ++c) frame.Set(c, 25, ' ', 0x1E);
  WriteScroll(writer, 1, 3, 80, 25, 1, out);
  EXPECT_EQ(out, "\x1b[6;28r\x1b[6;11H\x1b[0m\x1b[M\x1b[r");
  WriteFrame(writer, frame.image, out);

  // A character deleted at column 10 of row 5: the blank that comes in at the terminal's right
  // edge is in the default colours.
  out.clear();
  for (int c = 10; c < 80; ++c) {
    frame.Set(c, 5, frame.cells[static_cast<std::size_t>(4 * 160 + c * 2)], 0x1E);
  }
  frame.Set(80, 5, ' ', 0x1E);
  WriteFrame(writer, frame.image, out);
  EXPECT_EQ(out, "\n\n\x1b[5C\x1b[0m\x1b[P\x1b[90G\x1b[0;30;44m \x1b[6;15H");
}

// The attribute changes per mode, as sequences.
TEST(ScreenWriter, AttributeChanges) {
  struct Case {
    ColourMode mode;
    int from;
    uint8_t to;
    std::string want;
  };
  const std::vector<Case> cases = {
      {ColourMode::Ansi16, -1, 0x1E, "\x1b[0;93;44m"},
      {ColourMode::Ansi16, 0x1E, 0x1F, "\x1b[97m"},
      {ColourMode::Ansi16, 0x1E, 0x9E, "\x1b[5m"},
      {ColourMode::Ansi16, 0x9E, 0x1E, "\x1b[25m"},
      {ColourMode::Ansi16, 0x1E, 0x1E, ""},
      {ColourMode::Ansi8, 0x07, 0x0F, "\x1b[1m"},
      {ColourMode::Ansi8, 0x0F, 0x06, "\x1b[22;33m"},
      {ColourMode::Ansi256, -1, 0x06, "\x1b[0;38;5;130;48;5;16m"},
      {ColourMode::TrueColour, 0x07, 0x01, "\x1b[38;2;0;0;170m"},
      {ColourMode::Mono, -1, 0x70, "\x1b[0;7m"},
      {ColourMode::Mono, 0x07, 0x01, "\x1b[4m"},
      {ColourMode::Mono, 0x07, 0x02, ""},
      {ColourMode::Mono, 0x07, 0x8F, "\x1b[1;5m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want.empty() ? "no change" : c.want.substr(1));
    std::string out;
    AppendAttributeChange(c.mode, c.from, c.to, out);
    EXPECT_EQ(out, c.want);
  }
}

// The cursor: placed after each frame, hidden beyond row 25 or by its shape, its shape sent as
// DECSCUSR only when it changes.
TEST(ScreenWriter, CursorPlacementAndShape) {
  ScreenWriter writer;
  ResetScreenWriter(writer, ColourMode::Ansi16);
  Frame frame;
  std::string out;
  frame.image.cursorColumn = 5;
  frame.image.cursorRow = 3;
  WriteFrame(writer, frame.image, out);
  EXPECT_NE(out.find("\x1b[3;5H\x1b[3 q\x1b[?25h"), std::string::npos) << "underline 6-7";
  out.clear();
  frame.image.cursorStart = 0;
  frame.image.cursorEnd = 7;
  WriteFrame(writer, frame.image, out);
  EXPECT_EQ(out, "\x1b[1 q") << "block 0-7, cursor not moved";
  out.clear();
  frame.image.cursorStart = 0x20;
  WriteFrame(writer, frame.image, out);
  EXPECT_EQ(out, "\x1b[?25l");
  out.clear();
  frame.image.cursorStart = 0;
  frame.image.cursorRow = 26;
  WriteFrame(writer, frame.image, out);
  EXPECT_EQ(out, "");

  ResetScreenWriter(writer, ColourMode::Ansi8, false);  // a terminal without cursor shapes
  out.clear();
  frame.image.cursorRow = 3;
  WriteFrame(writer, frame.image, out);
  EXPECT_EQ(out.find(" q"), std::string::npos);
  EXPECT_EQ(TerminalRestoreBytes(true, false).find(" q"), std::string::npos);
}

}  // namespace
}  // namespace platform
