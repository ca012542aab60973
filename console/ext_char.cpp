// The extended-character picker.
#include "console/ext_char.h"

#include <algorithm>
#include <string>

#include "console/input.h"
#include "console/pick_list.h"
#include "console/screen.h"
#include "platform/key_codes.h"

namespace console {
namespace {

// Builds a fixed table of 156 character codes and lets the author pick one from a window.
// BuildRows fills the table at compile time, running on from one row into the next;
// PickExtendedChar draws those rows and turns a row and column, both counted from 1, back into an
// index into the same table. The caller holds the position, so passing the same record again
// reopens the picker where it was left.
constexpr ExtCharRows BuildRows() {
  ExtCharRows rows{};
  std::size_t n = 0;
  auto put = [&](int code) {
    rows[n / extRowLength][n % extRowLength] = static_cast<uint8_t>(code);
    ++n;
  };
  for (int c = 1; c <= 9; ++c) put(c);
  put(11);
  put(12);
  for (int c = 14; c <= 29; ++c) put(c);
  put(' ');
  put(' ');
  put(30);
  for (int c = 129; c <= 254; ++c) put(c);
  return rows;
}

}  // namespace

constexpr ExtCharRows extendedCharRowsValue = BuildRows();
// The runs add up to 9 + 2 + 16 + 2 + 1 + 126 = 156 codes, exactly 3 rows of 52. Changing a run
// shifts the row breaks that these checks pin down.
static_assert(extendedCharRowsValue[0][26] == 29 && extendedCharRowsValue[0][29] == 30);
static_assert(extendedCharRowsValue[1][0] == 151 && extendedCharRowsValue[2][51] == 254);
const ExtCharRows extendedCharRows = extendedCharRowsValue;

uint8_t PickExtendedChar(uint8_t attribute, ExtCharPosition& position) {
  std::array<uint8_t, 9 * console::rowBytes> saved{};
  console::ScreenState state;
  console::SaveRows(saved, state, 8, 16);
  console::DrawWindow(" Select an extended character ", 1, 2, attribute, 14, 8, 56, 7, 0, 0);
  for (int k = 0; k < extRowCount; ++k) {
    const auto& row = extendedCharRows[static_cast<std::size_t>(k)];
    console::WriteInWindow(attribute, 3, 2 * (k + 1),
                           std::string(reinterpret_cast<const char*>(row.data()), row.size()));
  }
  int row = position.row;
  int column = position.column;
  uint8_t result = 0;
  for (;;) {
    // Rows wrap (Up from row 1 gives 0, then 3) while columns stop at 1 and 52. Done before the
    // cursor moves, this also brings an out-of-range starting position into the table.
    if (row < 1) row = 3;
    if (row > 3) row = 1;
    column = std::max(1, std::min(column, extRowLength));
    console::GotoXY(column + 2, 2 * row);
    const uint8_t key = console::ReadKeyCode();
    if (key == platform::keyEnter) {
      result =
          extendedCharRows[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
      break;
    }
    if (key == platform::keyEsc) break;
    // Code 0 means a special key, told apart by its scan code; other characters are ignored.
    if (key != 0) continue;
    switch (console::LastScanCode()) {
      case platform::scanHome:
        column = 1;
        break;
      case platform::scanEnd:
        column = extRowLength;
        break;
      case platform::scanLeft:
        column = std::max(column - 1, 1);
        break;
      case platform::scanRight:
        column = std::min(column + 1, extRowLength);
        break;
      case platform::scanUp:
        --row;
        break;
      case platform::scanDown:
        ++row;
        break;
      case platform::scanCtrlLeft:
        column = column <= 8 ? 1 : column - 8;
        break;
      case platform::scanCtrlRight:
        column = std::min(column + 8, extRowLength);
        break;
      default:
        break;
    }
  }
  // Stored after Esc as well as Enter; both values were brought into range before the last key was
  // read.
  position.row = static_cast<uint8_t>(row);
  position.column = static_cast<uint8_t>(column);
  console::RestoreRows(saved, state, 8, 16);
  return result;
}

}  // namespace console
