// Console screen services: the screen model over the platform's video memory, framed windows,
// saving and restoring screen areas, direct writes, the status line, reading the screen back, and
// the console text output through the current text window and attribute.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/text.h"
#include "platform/platform.h"

namespace console {

constexpr int screenColumns = platform::screenColumns;  // 80
constexpr int screenRows = platform::screenRows;        // 25
constexpr int rowBytes = screenColumns * 2;             // 160: one row of cells
constexpr int screenBytes = platform::videoBytes;       // 4000

// Rectangle of the console text output, 1-based screen coordinates, inclusive.
struct TextWindow {
  uint8_t x1 = 1, y1 = 1, x2 = 80, y2 = 25;
  bool operator==(const TextWindow&) const = default;
};

// Seven bytes in this order: attribute, cursor column, cursor row (both relative to the window),
// window x1, y1, x2, y2.
struct ScreenState {
  uint8_t attribute = 0x07;
  uint8_t cursorColumn = 1;
  uint8_t cursorRow = 1;
  uint8_t x1 = 1, y1 = 1, x2 = 80, y2 = 25;
  bool operator==(const ScreenState&) const = default;
};
static_assert(sizeof(ScreenState) == 7);

// The console services' one state record.
struct ConsoleState {
  TextWindow textWindow;             // where console text output goes
  uint8_t textAttr = 0x07;           // attribute of console text output
  uint8_t startAttr = 0x07;          // textAttr as found at program start
  bool forceMono = false;            // use the monochrome attributes even on a colour display
  std::vector<uint8_t> savedScreen;  // 4000 bytes once a SaveScreen could claim them
  uint8_t statusAttr = 0x70;         // attribute of the status line
  uint8_t messageRow = 10;           // top frame row of message and prompt boxes
  uint8_t messageColour = 0x70;      // attribute of message and prompt boxes
  FileNameText commandProcessor;     // full path of the command processor (DOS form)
  uint8_t lastScanCode = 0;          // scan code of the key last read by ReadKeyCode
};

// The console state. Hosts set forceMono, statusAttr, messageRow, messageColour and textAttr
// through it; everything else changes only through the operations.
ConsoleState& Console();

// Program start: records startAttr (the attribute under the cursor), sets textAttr to it, the
// full screen as textWindow, forceMono off, statusAttr 0x70, messageRow 10, messageColour 0x70
// and the command processor path (the platform's command processor).
void InitConsole();
// For tests, after the platform has been (re)started, which also clears its memory accounts:
// drops savedScreen and every setting, then runs InitConsole.
void ResetConsole();

// --- Screen and windows ----------------------------------------------------------------------

// Frame characters of a border style in the order top-left, horizontal, top-right, vertical,
// bottom-left, bottom-right. Styles above 2 give style 2.
std::array<uint8_t, 6> FrameCharacters(uint8_t style);

// Draws a framed window whose top-left frame corner is (x, y) and whose interior is width ×
// height cells, in colour. The heading is cut to width and centred on the top line (an odd spare
// cell falls on the right). marks 1: up arrow at the top-right corner, 2: down arrow at the
// bottom-right corner, 3: up-down arrows at both; a space left of each mark. thumb (1..height,
// larger counts as height, 0 none) puts the block 0xFE in that interior row of the right border.
// Then textWindow := interior, textAttr := colour, the cursor goes to the interior's top-left, and
// with clear == 1 the interior is cleared in colour. Cells off the screen are not drawn.
void DrawWindow(std::string_view heading, uint8_t clear, uint8_t style, uint8_t colour, int x,
                int y, int width, int height, uint8_t marks, int thumb);

// Copies the whole screen into savedScreen. Its 4000 bytes are claimed when first needed, and
// only if more than 4000 bytes are free; without them this and the restores below do nothing
// (a later SaveScreen tries again).
void SaveScreen();
// True when savedScreen holds a copy.
bool HasSavedScreen();
// Copies savedScreen back; textWindow := full screen, textAttr := startAttr, cursor to column 1,
// row 24 (the cursor and window are set even without a saved copy).
void RestoreScreen();
// Restores from savedScreen every cell outside the rectangle (1-based, inclusive).
void RestoreOutsideWindow(int x1, int y1, int x2, int y2);

// Copies screen rows first..last into buffer (160 bytes per row, as many whole rows as fit) and
// fills saved with the current ScreenState.
void SaveRows(std::span<uint8_t> buffer, ScreenState& saved, int firstRow, int lastRow);
// Copies the rows back from buffer and reinstates window, attribute and cursor from saved.
void RestoreRows(std::span<const uint8_t> buffer, const ScreenState& saved, int firstRow,
                 int lastRow);
// Like RestoreOutsideWindow, but from a buffer holding only rows bandFirst..bandLast (saved with
// SaveRows) and only within those rows.
void RestoreBandOutside(std::span<const uint8_t> buffer, int bandFirst, int bandLast, int x1,
                        int y1, int x2, int y2);

// The current ScreenState, and setting one (window, attribute, cursor).
ScreenState CurrentScreenState();
void ApplyScreenState(const ScreenState& state);

// Writes the text's characters with one attribute at (column, row), one cell per character, no
// wrapping, in one block move. Text that would run past the end of video memory is cut there
// (and nothing is written for a start off the screen), so a careless caller cannot corrupt
// memory; text that passes column 80 runs on into the next row, as in video memory.
void WriteDirect(uint8_t attribute, int column, int row, std::string_view text);
// WriteDirect with column and row relative to textWindow.
void WriteInWindow(uint8_t attribute, int column, int row, std::string_view text);
// Writes character/attribute pairs (cells.size() / 2 cells) at (column, row), cut like
// WriteDirect.
void WriteCells(int column, int row, std::span<const uint8_t> cells);
// Fills count cells from (column, row) with one character and attribute, cut like WriteDirect.
void FillCells(uint8_t character, uint8_t attribute, int column, int row, int count);
// Writes the text in statusAttr on row 25, cut or padded to exactly 80 characters.
void StatusLine(std::string_view text);

// The 80 characters of a screen row (attributes dropped); empty for a row off the screen.
std::string ReadScreenRow(int row);
// From a window-relative row, the characters from the window's left column on, as many as the
// window's width minus one (the right-most column is not included).
std::string ReadWindowRow(int row);

// Moves the hardware cursor to row 26, which hides it.
void ParkCursor();
// textWindow := full screen, textAttr := attribute, clears the screen in it, cursor to column 1,
// row 24.
void ClearFullScreen(uint8_t attribute);
// True when the adapter is not monochrome (equipment bits 4 and 5 not both set) and forceMono is
// off.
bool IsColourDisplay();
// 0xB000 when the BIOS video mode is 7, else 0xB800.
uint16_t VideoSegment();

// --- Console text output through textWindow and textAttr --------------------------------------

// Writes text at the cursor in textAttr. CR goes to column 1, LF to the next row (same column),
// BEL beeps, BS moves one column left (not past column 1); every other byte is drawn as its
// glyph. Past the window's right edge the text wraps to the next row; below the last row the
// window scrolls up one row (the new row blank in textAttr).
void WriteText(std::string_view text);
// WriteText(text) and then a new line (CR LF).
void WriteLine(std::string_view text = {});
// Ends the line: cursor to column 1 of the next row, scrolling at the bottom.
void NewLine();
// Cursor to (x, y) relative to textWindow; ignored outside the window.
void GotoXY(int x, int y);
// Cursor column and row relative to textWindow.
int WhereX();
int WhereY();
// Clears textWindow in textAttr and puts the cursor at its top-left.
void ClrScr();
// Clears from the cursor to the window's right edge in textAttr; the cursor stays.
void ClrEol();
// Sets textWindow (1-based screen coordinates) and homes the cursor in it; ignored unless
// 1 <= x1 <= x2 <= 80 and 1 <= y1 <= y2 <= 25.
void Window(int x1, int y1, int x2, int y2);
// Sets textAttr.
void TextAttr(uint8_t attribute);

}  // namespace console
