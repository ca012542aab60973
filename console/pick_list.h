// Two screen components of the file dialogs: a framed scrolling list with a header line, scroll
// marks, a scroll-bar mark and a one-letter search, and a one-line text field that scrolls
// sideways inside a fixed width.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace console {

// Extended-key scan codes used by the tool's dialogs and menus.
namespace scan {
constexpr uint8_t f1 = 0x3B, f10 = 0x44, altF1 = 0x68, altF2 = 0x69, altF3 = 0x6A;
constexpr uint8_t home = 0x47, up = 0x48, pgUp = 0x49, left = 0x4B, right = 0x4D, end = 0x4F;
constexpr uint8_t down = 0x50, pgDn = 0x51, ins = 0x52, del = 0x53;
constexpr uint8_t ctrlLeft = 0x73, ctrlRight = 0x74, ctrlEnd = 0x75, ctrlPgDn = 0x76;
constexpr uint8_t ctrlHome = 0x77, ctrlPgUp = 0x84;
constexpr uint8_t altE = 0x12, altR = 0x13, altD = 0x20, altU = 0x16, altP = 0x19, altS = 0x1F;
constexpr uint8_t altX = 0x2D;
}  // namespace scan

constexpr std::size_t listEntryLimit = 46;
constexpr char separatorMark = '\x01';  // an entry that starts with it cannot be selected

// The four attributes of a picker window.
struct ListColours {
  uint8_t frame = 0x70;
  uint8_t entries = 0x70;
  uint8_t header = 0x70;
  uint8_t selected = 0x0F;
};

// Geometry of a picker: frame corner and interior size (height = entry rows + 1 for the header).
struct ListPlace {
  int x = 1, y = 1, width = 10, height = 2;
};

// Shows entries (at least one; height - 1 must not exceed their number) in a framed list and
// lets the author choose. selected and firstShown (1-based) are read and left where the list
// ended. Returns 0 for Enter (selected holds the choice), -1 for Esc, k > 0 for the k-th scan
// code of exitKeys. firstLetter: a letter matches the first non-blank character of an entry,
// else an upper-case occurrence anywhere in it.
int PickList(int16_t& selected, int16_t& firstShown, bool firstLetter, std::string_view exitKeys,
             std::string_view title, std::string_view header,
             const std::vector<std::string>& entries, const ListPlace& place,
             const ListColours& colours);

// Edits text (at most maxLength characters, at most 255) in a field of width cells at the
// current cursor position of the text window. exitKeys: scan codes, then a character 0, then
// ordinary characters. firstShown and cursor (1-based) are read and left where editing ended.
// Returns 0 for Enter, -1 for Esc, or the 1-based position of the exit key in exitKeys.
int EditField(std::string& text, std::string_view exitKeys, bool firstKeyReplaces, int width,
              int maxLength, uint8_t editAttr, uint8_t doneAttr, uint8_t& firstShown,
              uint8_t& cursor);

// Sorts entries first..last (1-based, inclusive) ascending by their byte codes.
void SortEntries(std::vector<std::string>& entries, int first, int last);

// Letters and digits: what the word commands of EditField skip over.
bool IsWordCharacter(char c);

}  // namespace console
