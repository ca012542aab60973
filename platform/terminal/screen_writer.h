// Diffing screen writer: turns video memory frames into the bytes a terminal needs to show them,
// sending only the cells that changed since the last frame. Pure: frames in, bytes out. Every
// cell is drawn as the glyph of its code-page-437 byte, so no byte of video memory reaches the
// terminal as it is.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/frontend.h"

namespace platform {

// How the terminal shows colours.
enum class ColourMode : uint8_t {
  Mono = 0,        // bold, underline, reverse and blink only
  Ansi8 = 1,       // SGR 30-37/40-47, bright foregrounds as bold
  Ansi16 = 2,      // SGR 30-37/90-97 and 40-47
  Ansi256 = 3,     // the nearest colours of the 6x6x6 cube and the grey ramp
  TrueColour = 4,  // the VGA RGB values
};

constexpr uint32_t unknownCell = 0xFFFFFFFFu;
constexpr int screenCells = screenColumns * screenRows;

struct ScreenWriter {
  ColourMode mode = ColourMode::Ansi16;
  bool known = false;  // false: the next frame clears the terminal and draws everything
  // What the terminal shows: character | attribute << 8 per cell, or unknownCell.
  std::array<uint32_t, screenCells> shown{};
  int row = 0;  // terminal cursor, 1-based; 0 when not known
  int column = 0;
  int style = -1;        // attribute the terminal draws in now; -1 when not known, -2 its default
  int cursorShown = -1;  // 1 visible, 0 hidden, -1 not known
  int cursorShape = -1;  // the DECSCUSR value last sent; -1 none
  bool cursorShapes = true;  // the terminal knows DECSCUSR (the Linux console does not)
  // Edits the terminal can do for the writer (terminfo csr with il and dl, ich, dch): rows that
  // moved are scrolled within a region, and a row whose text moved sideways is shifted with
  // insert or delete characters, where that costs fewer bytes than drawing the cells again.
  // Inserting pushes cells past column 80, so it needs a terminal exactly 80 columns wide.
  bool lineMoves = true;
  bool insertCharacters = true;
  bool deleteCharacters = true;
  // A run of blanks in one attribute is erased (ECH) rather than written, in the colour modes
  // of a terminal that erases in the current background colour (terminfo ech and bce).
  bool eraseCharacters = true;
  // Where the screen stands on a larger terminal: the terminal's columns left of it and rows
  // above it. Every cursor position sent is counted from there.
  int originColumn = 0;
  int originRow = 0;
  // The terminal has columns beside the screen. They stay blank in the terminal's default
  // colours: edits that bring in blanks there (delete characters, insert or delete lines) are
  // sent in those colours.
  bool sideMargins = false;
};

// Sets the colour mode (and whether cursor shapes are sent) and forgets what the terminal shows;
// the screen stands at the terminal's top left again.
void ResetScreenWriter(ScreenWriter& writer, ColourMode mode, bool cursorShapes = true);

// Forgets what the terminal shows (after a resize, a resume or text from elsewhere): the next
// frame starts with SGR 0 and a clear and draws every cell.
void InvalidateScreenWriter(ScreenWriter& writer);

// Appends the bytes that turn the terminal's screen into frame: rows found again higher or
// lower scrolled into place, rows whose text moved sideways shifted, then the changed cells,
// then the cursor placed (or hidden when its row is beyond 25 or its shape says so).
void WriteFrame(ScreenWriter& writer, const ScreenImage& frame, std::string& out);

// The BIOS scroll service has scrolled the 1-based rectangle by lines (> 0 up, < 0 down).
// For a full-width rectangle the same scroll is appended as terminal bytes (scroll region plus
// delete or insert lines) and the writer's picture shifted, so the next frame sends only the rows
// that came in. Anything else is left to the next frame's diff.
void WriteScroll(ScreenWriter& writer, int x1, int y1, int x2, int y2, int lines, std::string& out);

// The SGR sequence that changes the terminal from attribute from (-1: unknown) to to; empty
// when both look the same in the mode.
void AppendAttributeChange(ColourMode mode, int from, uint8_t to, std::string& out);

// The bytes that set the terminal up for the writer, and the bytes that undo it (normal SGR,
// whole-screen scroll region, Alt prefix mode restored, autowrap on, default cursor shape,
// cursor visible, keypad modes normal, and with leaveAlternate the normal screen back).
std::string TerminalSetupBytes();
std::string TerminalRestoreBytes(bool leaveAlternate, bool cursorShapes = true);
// The same for a program that shows text on the normal screen (after a child run, or a final
// screen kept there): everything but the scroll region, whose reset would home the cursor, and
// the screen switch. The writer never leaves a scroll region set between frames.
std::string TerminalRestoreOnNormalBytes(bool cursorShapes = true);

}  // namespace platform
