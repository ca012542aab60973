// The extended-character picker: the PC glyphs that cannot be typed (control-code glyphs and
// codes 129 to 254) in three rows, one of which the author chooses for the editor's text.
#pragma once

#include <array>
#include <cstdint>

namespace console {

constexpr int extRowCount = 3;
constexpr int extRowLength = 52;

// The offered codes, row by row: 1-9, 11, 12, 14-29, two blanks, 30, 129-150; 151-202; 203-254.
using ExtCharRows = std::array<std::array<uint8_t, extRowLength>, extRowCount>;
extern const ExtCharRows extendedCharRows;

// Where the picker opens: row 1..3, column 1..52; kept for the whole run.
struct ExtCharPosition {
  uint8_t row = 1;
  uint8_t column = 1;
};

// Shows the characters in a window over screen rows 8 to 16 (restored afterwards) and returns
// the chosen code, or 0 after Esc. position is left where the author moved it.
uint8_t PickExtendedChar(uint8_t attribute, ExtCharPosition& position);

}  // namespace console
