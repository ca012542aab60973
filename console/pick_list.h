// Two screen components of the file dialogs: a framed scrolling list with a header line, scroll
// marks, a scroll-bar mark and a one-letter search, and a one-line text field that scrolls
// sideways inside a fixed width.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_codes.h"

namespace console {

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

// What a list window shows: entries from first on, rows of them under the header line, with
// selected drawn in the selected colour. Indices are 0-based.
struct ListView {
  const std::vector<std::string>* entries = nullptr;
  int rows = 1;
  int selected = 0;
  int first = 0;
  bool separators = false;  // an entry that starts with separatorMark shows a blank there
};

// Draws the list window at place (its height is rows + 1): the double frame with title, the
// scroll marks and the scroll-bar mark, the header line and the shown entries, each cut or
// padded to the width.
void DrawListWindow(const ListView& view, std::string_view title, std::string_view header,
                    const ListPlace& place, const ListColours& colours);

// The 0-based entry shown at the screen cell (column, row), 1-based; -1 beside the entries.
int ListEntryAt(const ListView& view, const ListPlace& place, int column, int row);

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
