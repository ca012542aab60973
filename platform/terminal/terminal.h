// The terminal front end's own pieces that tests and tools reach: what the terminal description
// says, the choice of colour mode and key decoding from it, and counters of what was written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/terminal/key_decoder.h"
#include "platform/terminal/screen_writer.h"

namespace platform {

// What the terminfo entry of a terminal says, as far as this front end uses it.
struct TerminalCaps {
  bool found = false;         // the entry exists; else xterm-like behaviour is assumed
  int colours = -1;           // "colors", -1 when absent
  bool directColour = false;  // the "RGB" or "Tc" flag
  // Edits of the VT102 kind (an unknown terminal is taken to have them, as xterm does):
  bool lineEdits = true;        // "csr" with "il"/"il1" and "dl"/"dl1"
  bool insertCharacter = true;  // "ich" or "ich1"
  bool deleteCharacter = true;  // "dch" or "dch1"
  bool eraseCharacters = true;  // "ech" with "bce": erased cells take the background colour
  // Bracketed paste ("BE" and "BD"); an unknown terminal is taken to have xterm's.
  std::string pasteOn = "\x1b[?2004h";
  std::string pasteOff = "\x1b[?2004l";
  std::vector<std::pair<std::string, std::string>> keys;  // capability name, its string
};

// Reads the entry for term (setupterm with an error return, then frees it again). An unknown
// term gives found = false and nothing else.
TerminalCaps ReadTerminalCaps(const std::string& term);

// The environment that decides the colour mode: each field the variable's value, empty when
// the variable is unset (NO_COLOR and CORVIL_MONO count when set to anything but empty).
struct ColourEnvironment {
  std::string corvilColors;  // CORVIL_COLORS: mono, 8, 16, 256, truecolor
  std::string noColor;       // NO_COLOR
  std::string corvilMono;    // CORVIL_MONO
  std::string colorTerm;     // COLORTERM
  std::string term;          // TERM
};

// NO_COLOR or CORVIL_MONO mean mono; else CORVIL_COLORS decides when set; else COLORTERM
// truecolor/24bit, the terminfo RGB/Tc flag, and the colour count (TERM=xterm counts as 16, a
// terminal without an entry as 256, one without colours as mono).
ColourMode ChooseColourMode(const ColourEnvironment& env, const TerminalCaps& caps);

// The decoder's options for a terminal: the Esc delay (ESCDELAY in ms when it is a number from
// 1 to 2000, else 35), the Shift-F numbering of rxvt and the Linux console, and the terminfo key
// strings that start with ESC.
KeyDecoderOptions DecoderOptionsFor(const std::string& term, const TerminalCaps& caps,
                                    const std::string& escDelay);

// Where the 80 x 25 screen stands on a terminal.
struct ScreenOrigin {
  int column = 0;  // the terminal's columns left of the screen
  int row = 0;     // the terminal's rows above it
  bool operator==(const ScreenOrigin&) const = default;
};

// CORVIL_ALIGN "center" (or "centre") centres the screen on a larger terminal: (terminalColumns
// - 80) / 2 columns and (terminalRows - 25) / 2 rows before it. Any other value, an empty one
// included, keeps it at the top left, and so does a terminal too small to show it.
ScreenOrigin ScreenOriginFor(std::string_view align, int terminalColumns, int terminalRows);

// Counters of the terminal front end in this process.
struct TerminalStats {
  uint64_t frames = 0;  // frames that sent bytes
  uint64_t writes = 0;  // write() calls on the terminal
  uint64_t bytes = 0;   // bytes written
};
TerminalStats TerminalCounters();

}  // namespace platform
