// Screen model, framed windows, screen save and restore, direct writes and console text output,
// all drawn straight into the platform's video memory.
#include "console/screen.h"

#include <algorithm>
#include <cstddef>

namespace console {
namespace {

// Puts character and attribute bytes into 80 by 25 cells of video memory and keeps the text
// window, current attribute and saved screen in one shared record. Direct writers take screen
// coordinates and leave the cursor alone, while WriteText and its relatives fetch the hardware
// cursor, pull it into the window and work from there. DrawWindow links the two: it paints its
// frame directly, then makes the interior the window for later text output. InitConsole takes its
// starting attribute from the screen, so it belongs before anything that relies on startAttr or
// textAttr. Because window and attribute are shared, code that draws temporarily brackets itself
// with SaveRows and RestoreRows, or with CurrentScreenState and ApplyScreenState.
ConsoleState state;

constexpr std::array<std::array<uint8_t, 6>, 3> frameTable = {{
    {' ', ' ', ' ', ' ', ' ', ' '},
    {0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9},
    {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC},
}};
// FrameCharacters caps its index at 2, so the table must keep exactly three rows or that cap has
// to change with it.
static_assert(frameTable.size() == 3);

constexpr uint8_t upArrow = 0x18;
constexpr uint8_t downArrow = 0x19;
constexpr uint8_t upDownArrow = 0x12;
constexpr uint8_t thumbBlock = 0xFE;

bool OnScreen(int column, int row) {
  return column >= 1 && column <= screenColumns && row >= 1 && row <= screenRows;
}

// Byte offset of a cell: column 80, row 25 gives 24 * 160 + 79 * 2 = 3998, the last cell. The
// position must be on the screen, since a negative result would turn into a huge unsigned offset.
std::size_t Offset(int column, int row) {
  return static_cast<std::size_t>((row - 1) * rowBytes + (column - 1) * 2);
}

uint8_t* Cell(int column, int row) {
  return platform::VideoMemory() + Offset(column, row);
}

// Writes cells of one row from column on, dropping what lies left of column 1 or right of 80.
void PutRowCells(int column, int row, const uint8_t* characters, std::size_t count,
                 uint8_t attribute) {
  if (row < 1 || row > screenRows) return;
  for (std::size_t i = 0; i < count; ++i) {
    const int x = column + static_cast<int>(i);
    // Cells left of the screen are skipped one by one because later ones may still be visible:
    // from column -1 the first two characters are dropped and the third lands in column 1. Past
    // column 80 nothing more can show, so the loop ends.
    if (x < 1) continue;
    if (x > screenColumns) break;
    uint8_t* cell = Cell(x, row);
    cell[0] = characters[i];
    cell[1] = attribute;
  }
}

void PutRowText(uint8_t attribute, int column, int row, std::string_view text) {
  PutRowCells(column, row, reinterpret_cast<const uint8_t*>(text.data()), text.size(), attribute);
}

// Copies columns from..to of a row from a saved row image (160 bytes) to the screen.
void CopyRowPart(const uint8_t* savedRow, int row, int from, int to) {
  from = std::max(from, 1);
  to = std::min(to, screenColumns);
  if (from > to || row < 1 || row > screenRows) return;
  // The end offset is exclusive, so to * 2 takes in both bytes of column to: columns 71..80 copy
  // bytes 140..159 of the row image.
  std::copy(savedRow + (from - 1) * 2, savedRow + to * 2, Cell(from, row));
}

// The three steps shared by both outside-restores: rows above, the sides, rows below, within
// rows first..last; rowImage(r) gives the saved image of screen row r.
template <typename RowImage>
void RestoreOutside(int first, int last, int x1, int y1, int x2, int y2, RowImage rowImage) {
  for (int row = first; row <= last; ++row) {
    const uint8_t* saved = rowImage(row);
    // A null image means there is no saved copy of this row, so the row stays as it is on the
    // screen.
    if (saved == nullptr) continue;
    if (row < y1 || row > y2) {
      CopyRowPart(saved, row, 1, screenColumns);
    } else {
      // Rows crossing the rectangle are restored only beside it: with x1 = 10 and x2 = 70 that is
      // columns 1..9 and 71..80. A rectangle touching a screen edge has nothing to restore on that
      // side.
      if (x1 > 1) CopyRowPart(saved, row, 1, x1 - 1);
      if (x2 < screenColumns) CopyRowPart(saved, row, x2 + 1, screenColumns);
    }
  }
}

uint8_t ClampCoordinate(int value, int low, int high) {
  return static_cast<uint8_t>(std::clamp(value, low, high));
}

// The text window, first put right if a host stored one that does not lie on the screen.
const TextWindow& Win() {
  TextWindow& w = state.textWindow;
  w.x1 = ClampCoordinate(w.x1, 1, screenColumns);
  w.y1 = ClampCoordinate(w.y1, 1, screenRows);
  w.x2 = ClampCoordinate(w.x2, w.x1, screenColumns);
  w.y2 = ClampCoordinate(w.y2, w.y1, screenRows);
  return w;
}

// Cursor position clamped into the text window.
void CursorInWindow(int& column, int& row) {
  platform::GetCursor(column, row);
  const TextWindow& w = Win();
  column = std::clamp(column, static_cast<int>(w.x1), static_cast<int>(w.x2));
  row = std::clamp(row, static_cast<int>(w.y1), static_cast<int>(w.y2));
}

// Moves down one row inside the window, scrolling it up at the bottom.
void LineFeed(int& row) {
  const TextWindow& w = Win();
  if (row < w.y2) {
    ++row;
  } else {
    // The row number stays the same here: the text moves up and the cursor row becomes the fresh
    // blank one.
    platform::ScrollWindow(w.x1, w.y1, w.x2, w.y2, 1, state.textAttr);
  }
}

}  // namespace

ConsoleState& Console() {
  return state;
}

void InitConsole() {
  int column = 1;
  int row = 1;
  platform::GetCursor(column, row);
  // The attribute is the second byte of the cell under the cursor. A cursor off the screen has no
  // cell to read, so 0x07 stands in.
  state.startAttr = OnScreen(column, row) ? Cell(column, row)[1] : uint8_t{0x07};
  state.textAttr = state.startAttr;
  state.textWindow = TextWindow{};
  state.forceMono = false;
  state.statusAttr = 0x70;
  state.messageRow = 10;
  state.messageColour = 0x70;
  state.commandProcessor.Assign(platform::CommandProcessorPath());
  state.lastScanCode = 0;
}

void ResetConsole() {
  // InitConsole leaves savedScreen alone, so the whole record is replaced first to drop it.
  state = ConsoleState{};
  InitConsole();
}

// --- Screen and windows ----------------------------------------------------------------------

std::array<uint8_t, 6> FrameCharacters(uint8_t style) {
  return frameTable[std::min<std::size_t>(style, 2)];
}

void DrawWindow(std::string_view heading, uint8_t clear, uint8_t style, uint8_t colour, int x,
                int y, int width, int height, uint8_t marks, int thumb) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  const std::array<uint8_t, 6> frame = FrameCharacters(style);
  // The heading was cut to width before this, so the unsigned subtraction cannot wrap. With width
  // 10 and a heading of 5 characters, start is 5 / 2 + 1 = 3, leaving 2 frame cells on its left
  // and 3 on its right.
  const std::size_t cells = static_cast<std::size_t>(width) + 2;

  std::string line(cells, static_cast<char>(frame[1]));
  line.front() = static_cast<char>(frame[0]);
  line.back() = static_cast<char>(frame[2]);
  if (marks == 1 || marks == 3) {
    line.back() = static_cast<char>(marks == 1 ? upArrow : upDownArrow);
    // With width 0 the line is just two corners, and cells - 2 would be the left corner, which
    // must not be blanked.
    if (width > 0) line[cells - 2] = ' ';
  }
  const std::string_view cut = heading.substr(0, std::min<std::size_t>(heading.size(), cells - 2));
  const std::size_t start = (static_cast<std::size_t>(width) - cut.size()) / 2 + 1;
  line.replace(start, cut.size(), cut);
  PutRowText(colour, x, y, line);

  // A thumb of 0 or less matches no row below, because r starts at 1, and so draws no block.
  if (thumb > height) thumb = height;
  const std::string vertical(1, static_cast<char>(frame[3]));
  const std::string block(1, static_cast<char>(thumbBlock));
  for (int r = 1; r <= height; ++r) {
    PutRowText(colour, x, y + r, vertical);
    PutRowText(colour, x + width + 1, y + r, r == thumb ? block : vertical);
  }

  line.assign(cells, static_cast<char>(frame[1]));
  line.front() = static_cast<char>(frame[4]);
  line.back() = static_cast<char>(frame[5]);
  if (marks == 2 || marks == 3) {
    line.back() = static_cast<char>(marks == 2 ? downArrow : upDownArrow);
    if (width > 0) line[cells - 2] = ' ';
  }
  PutRowText(colour, x, y + height + 1, line);

  // The interior becomes the text window even when it is empty: with width 0, x + width lies left
  // of x + 1, and the clamp raises x2 to x1, giving a window one column wide.
  TextWindow& w = state.textWindow;
  w.x1 = ClampCoordinate(x + 1, 1, screenColumns);
  w.y1 = ClampCoordinate(y + 1, 1, screenRows);
  w.x2 = ClampCoordinate(x + width, w.x1, screenColumns);
  w.y2 = ClampCoordinate(y + height, w.y1, screenRows);
  state.textAttr = colour;
  platform::SetCursor(w.x1, w.y1);
  if (clear == 1 && width > 0 && height > 0) {
    platform::ScrollWindow(x + 1, y + 1, x + width, y + height, 0, colour);
  }
}

void SaveScreen() {
  // An empty vector means the memory has not been claimed yet. Once sized, the buffer is reused by
  // later calls, so the claim succeeds at most once until the record is reset.
  if (state.savedScreen.empty()) {
    if (platform::FreeMemory() <= static_cast<uint32_t>(screenBytes)) return;
    if (!platform::ClaimMemory(static_cast<uint32_t>(screenBytes))) return;
    state.savedScreen.resize(static_cast<std::size_t>(screenBytes));
  }
  const uint8_t* video = platform::VideoMemory();
  std::copy(video, video + screenBytes, state.savedScreen.begin());
}

bool HasSavedScreen() {
  return !state.savedScreen.empty();
}

void RestoreScreen() {
  // The copy is kept after restoring, so the same picture can be put back again.
  if (HasSavedScreen()) {
    std::copy(state.savedScreen.begin(), state.savedScreen.end(), platform::VideoMemory());
  }
  state.textWindow = TextWindow{};
  state.textAttr = state.startAttr;
  platform::SetCursor(1, 24);
}

void RestoreOutsideWindow(int x1, int y1, int x2, int y2) {
  if (!HasSavedScreen()) return;
  const uint8_t* saved = state.savedScreen.data();
  RestoreOutside(1, screenRows, x1, y1, x2, y2,
                 [saved](int row) { return saved + (row - 1) * rowBytes; });
}

void SaveRows(std::span<uint8_t> buffer, ScreenState& saved, int firstRow, int lastRow) {
  saved = CurrentScreenState();
  // Clamping comes before the offsets are worked out, so the buffer starts with the first row that
  // is on the screen. RestoreRows clamps alike and must be given the same firstRow to put each row
  // back in its place.
  firstRow = std::max(firstRow, 1);
  lastRow = std::min(lastRow, screenRows);
  for (int row = firstRow; row <= lastRow; ++row) {
    const std::size_t at = static_cast<std::size_t>(row - firstRow) * rowBytes;
    // Only whole rows are stored: a 400-byte buffer takes two rows and leaves its last 80 bytes
    // untouched.
    if (at + rowBytes > buffer.size()) break;
    const uint8_t* from = Cell(1, row);
    std::copy(from, from + rowBytes, buffer.begin() + static_cast<std::ptrdiff_t>(at));
  }
}

void RestoreRows(std::span<const uint8_t> buffer, const ScreenState& saved, int firstRow,
                 int lastRow) {
  const int first = std::max(firstRow, 1);
  lastRow = std::min(lastRow, screenRows);
  for (int row = first; row <= lastRow; ++row) {
    const std::size_t at = static_cast<std::size_t>(row - first) * rowBytes;
    if (at + rowBytes > buffer.size()) break;
    std::copy(buffer.begin() + static_cast<std::ptrdiff_t>(at),
              buffer.begin() + static_cast<std::ptrdiff_t>(at + rowBytes), Cell(1, row));
  }
  // Window, attribute and cursor come back even when the buffer held fewer rows than asked for.
  ApplyScreenState(saved);
}

void RestoreBandOutside(std::span<const uint8_t> buffer, int bandFirst, int bandLast, int x1,
                        int y1, int x2, int y2) {
  const int first = std::max(bandFirst, 1);
  const int last = std::min(bandLast, screenRows);
  RestoreOutside(first, last, x1, y1, x2, y2, [&](int row) -> const uint8_t* {
    const std::size_t at = static_cast<std::size_t>(row - bandFirst) * rowBytes;
    // A row whose 160 bytes are not fully inside the buffer yields null, which makes
    // RestoreOutside skip it.
    if (row < bandFirst || at + rowBytes > buffer.size()) return nullptr;
    return buffer.data() + at;
  });
}

ScreenState CurrentScreenState() {
  int column = 1;
  int row = 1;
  platform::GetCursor(column, row);
  const TextWindow& w = Win();
  ScreenState s;
  s.attribute = state.textAttr;
  // The cursor is taken as it stands, not clamped into the window, so a parked one survives the
  // round trip: row 26 in a window starting at row 5 is stored as 22, and ApplyScreenState gets
  // back 5 + 22 - 1 = 26.
  s.cursorColumn = ClampCoordinate(column - w.x1 + 1, 0, 255);
  s.cursorRow = ClampCoordinate(row - w.y1 + 1, 0, 255);
  s.x1 = w.x1;
  s.y1 = w.y1;
  s.x2 = w.x2;
  s.y2 = w.y2;
  return s;
}

void ApplyScreenState(const ScreenState& s) {
  TextWindow& w = state.textWindow;
  w.x1 = ClampCoordinate(s.x1, 1, screenColumns);
  w.y1 = ClampCoordinate(s.y1, 1, screenRows);
  w.x2 = ClampCoordinate(s.x2, w.x1, screenColumns);
  w.y2 = ClampCoordinate(s.y2, w.y1, screenRows);
  state.textAttr = s.attribute;
  // The cursor is relative to the window, so it is resolved against the edges just clamped above.
  platform::SetCursor(w.x1 + s.cursorColumn - 1, w.y1 + s.cursorRow - 1);
}

void WriteDirect(uint8_t attribute, int column, int row, std::string_view text) {
  if (!OnScreen(column, row)) return;
  // Cut at the end of video memory: writing past it would overwrite whatever lies beyond.
  const std::size_t offset = Offset(column, row);
  const std::size_t room = (static_cast<std::size_t>(screenBytes) - offset) / 2;
  const std::size_t count = std::min(text.size(), room);
  // The array is left uninitialised and only its first 2 * count bytes are filled and copied. The
  // cut to room keeps count within 2000 cells, which is just what the array holds.
  std::array<uint8_t, screenBytes> cells;  // built first, then one move
  for (std::size_t i = 0; i < count; ++i) {
    cells[2 * i] = static_cast<uint8_t>(text[i]);
    cells[2 * i + 1] = attribute;
  }
  // Wait out a vertical retrace, bounded so that a status port stuck high cannot hang us.
  for (int tries = 0; tries < 1000 && (platform::DisplayStatus() & 0x08) != 0; ++tries) {
  }
  std::copy(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(2 * count),
            platform::VideoMemory() + offset);
}

void WriteInWindow(uint8_t attribute, int column, int row, std::string_view text) {
  // Only the origin comes from the window; its right and bottom edges do not cut the text.
  WriteDirect(attribute, Win().x1 + column - 1, Win().y1 + row - 1, text);
}

void WriteCells(int column, int row, std::span<const uint8_t> cells) {
  if (!OnScreen(column, row)) return;
  const std::size_t offset = Offset(column, row);
  // An odd trailing byte is dropped so that no character is written without its attribute. Offsets
  // are even, so the cut at the end of video memory also falls between cells.
  const std::size_t count = std::min(cells.size() / 2 * 2, screenBytes - offset);
  std::copy(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(count),
            platform::VideoMemory() + offset);
}

void FillCells(uint8_t character, uint8_t attribute, int column, int row, int count) {
  if (!OnScreen(column, row) || count <= 0) return;
  const std::size_t offset = Offset(column, row);
  const std::size_t n = std::min(static_cast<std::size_t>(count), (screenBytes - offset) / 2);
  uint8_t* cell = platform::VideoMemory() + offset;
  for (std::size_t i = 0; i < n; ++i) {
    cell[2 * i] = character;
    cell[2 * i + 1] = attribute;
  }
}

void StatusLine(std::string_view text) {
  std::string line(text.substr(0, std::min<std::size_t>(text.size(), screenColumns)));
  // Padding to the full 80 cells overwrites whatever a longer earlier message left on the row.
  line.resize(screenColumns, ' ');
  WriteDirect(state.statusAttr, 1, screenRows, line);
}

std::string ReadScreenRow(int row) {
  if (row < 1 || row > screenRows) return {};
  std::string text(screenColumns, ' ');
  for (int column = 1; column <= screenColumns; ++column) {
    text[static_cast<std::size_t>(column - 1)] = static_cast<char>(Cell(column, row)[0]);
  }
  return text;
}

std::string ReadWindowRow(int row) {
  const TextWindow& w = Win();
  const int screenRow = w.y1 + row - 1;
  // The row is checked against the screen, not the window, so a row below the window's bottom can
  // still be read.
  if (screenRow < 1 || screenRow > screenRows) return {};
  const int count = w.x2 - w.x1;  // the window's width minus one
  // A window over columns 1..80 gives 79 characters, and one a single column wide gives an empty
  // string.
  return ReadScreenRow(screenRow).substr(static_cast<std::size_t>(w.x1 - 1),
                                         static_cast<std::size_t>(std::max(count, 0)));
}

void ParkCursor() {
  int column = 1;
  int row = 1;
  platform::GetCursor(column, row);
  // The column is kept; only the row moves off the screen.
  platform::SetCursor(column, screenRows + 1);
}

void ClearFullScreen(uint8_t attribute) {
  state.textWindow = TextWindow{};
  state.textAttr = attribute;
  platform::ScrollWindow(1, 1, screenColumns, screenRows, 0, attribute);
  platform::SetCursor(1, 24);
}

bool IsColourDisplay() {
  return (platform::EquipmentByte() & 0x30) != 0x30 && !state.forceMono;
}

uint16_t VideoSegment() {
  return platform::VideoModeByte() == 7 ? 0xB000 : 0xB800;
}

// --- Console text output ---------------------------------------------------------------------

void WriteText(std::string_view text) {
  int column = 1;
  int row = 1;
  // Starting inside the window, and staying there through every branch below, is what lets the
  // loop write through Cell without checking coordinates.
  CursorInWindow(column, row);
  const TextWindow& w = Win();
  for (const char ch : text) {
    const auto byte = static_cast<uint8_t>(ch);
    switch (byte) {
      case '\r':
        column = w.x1;
        break;
      case '\n':
        LineFeed(row);
        break;
      case 7:
        platform::Beep(800, 200);
        break;
      case 8:
        if (column > w.x1) --column;
        break;
      default: {
        uint8_t* cell = Cell(column, row);
        cell[0] = byte;
        cell[1] = state.textAttr;
        // Wrapping happens as soon as the last column is filled, not when the next character
        // arrives. In an 80-column window, 80 characters followed by NewLine leave an empty row,
        // and filling the bottom-right cell scrolls at once.
        if (column < w.x2) {
          ++column;
        } else {
          column = w.x1;
          LineFeed(row);
        }
      }
    }
  }
  // The hardware cursor is set once, after the whole text, from the position tracked in the loop.
  platform::SetCursor(column, row);
}

void WriteLine(std::string_view text) {
  WriteText(text);
  NewLine();
}

void NewLine() {
  WriteText("\r\n");
}

void GotoXY(int x, int y) {
  const TextWindow& w = Win();
  const int column = w.x1 + x - 1;
  const int row = w.y1 + y - 1;
  if (x < 1 || y < 1 || column > w.x2 || row > w.y2) return;
  platform::SetCursor(column, row);
}

int WhereX() {
  int column = 1;
  int row = 1;
  CursorInWindow(column, row);
  return column - Win().x1 + 1;
}

int WhereY() {
  int column = 1;
  int row = 1;
  CursorInWindow(column, row);
  return row - Win().y1 + 1;
}

void ClrScr() {
  const TextWindow& w = Win();
  platform::ScrollWindow(w.x1, w.y1, w.x2, w.y2, 0, state.textAttr);
  platform::SetCursor(w.x1, w.y1);
}

void ClrEol() {
  int column = 1;
  int row = 1;
  CursorInWindow(column, row);
  // The cursor was clamped into the window, so the count is at least 1 and the fill ends at the
  // window's right edge.
  FillCells(' ', state.textAttr, column, row, Win().x2 - column + 1);
}

void Window(int x1, int y1, int x2, int y2) {
  // Passing these checks puts all four values within 1..80, so the casts to uint8_t below lose
  // nothing and Win finds nothing to correct.
  if (x1 < 1 || y1 < 1 || x2 > screenColumns || y2 > screenRows || x1 > x2 || y1 > y2) return;
  state.textWindow = TextWindow{static_cast<uint8_t>(x1), static_cast<uint8_t>(y1),
                                static_cast<uint8_t>(x2), static_cast<uint8_t>(y2)};
  platform::SetCursor(x1, y1);
}

void TextAttr(uint8_t attribute) {
  state.textAttr = attribute;
}

}  // namespace console
