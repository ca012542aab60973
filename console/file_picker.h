// The file dialogs: asking for a file name (wildcards open a directory picker that walks the
// directory tree), the directory picker itself, its entry format, the list of recent files and
// its picker.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/ext_char.h"
#include "console/pick_list.h"

namespace console {

constexpr std::size_t dirEntryLimit = 400;  // entries per listing
constexpr std::size_t dirEntryWidth = 46;

constexpr int recentFileCount = 10;

// Ten names (full paths) with one value each (the cursorOffset remembered for the file);
// entry 0 is the most recent, an empty name ends the used part.
struct RecentFiles {
  std::array<std::string, recentFileCount> names;
  std::array<uint16_t, recentFileCount> values{};
  bool operator==(const RecentFiles&) const = default;
};

// Puts the full path of name first in the list: an equal name among the first nine is taken
// out (its value kept), the others move down one place (the tenth is lost). An empty name
// changes nothing. Returns the value the first entry now holds (0 for a name not found).
uint16_t AddRecentFile(std::string_view name, RecentFiles& recent);

// The dialogs' state: the file-window colours (colours 11 to 14: frame, entries, header line,
// selected entry and field) and where the extended-character picker reopens.
struct DialogState {
  ListColours fileColours{0x70, 0x70, 0x70, 0x0F};
  ExtCharPosition extPosition;
};
DialogState& Dialogs();
void ResetDialogs();

// One 46-character directory entry: a blank, the name with its "." at position 9 (lower case
// for a file; a directory, marked by a first character above 127, gets a backslash), cut or
// filled to 14, then "< sub-dir >" or the size in 7 columns and the date and time.
std::string FormatDirEntry(std::string_view name, uint32_t size, uint16_t dosDate,
                           uint16_t dosTime);

// The listing of a pattern: matching files, then sub-directories, then "..", each entry with
// the name the entry stands for (a directory's ends with a backslash). Empty when nothing is
// found; at most 400 entries.
struct DirListing {
  std::vector<std::string> entries;
  std::vector<std::string> names;
};
DirListing ListDirectory(std::string_view pattern);

// Lists the pattern (wildcards in its last part) and lets the author choose: 0 with pattern
// replaced by its directory and the chosen name, -1 after Esc or for an empty listing.
int PickFromDirectory(std::string& pattern);

// Edits the remembered name at the cursor (width cells, attribute) and turns the answer into a
// full name, listing wildcards with PickFromDirectory until a file is chosen. 0 with result set
// (an empty answer gives an empty result and empties remembered), -1 after Esc.
int FileNameField(std::string& result, std::string& remembered, std::string_view defaultExtension,
                  int width, uint8_t attribute);

// A framed one-line prompt at column 3, row 4 with the title, offering defaultText (or the
// remembered name when it is empty). 0 with result set, -1 when cancelled; the window stays.
int AskFileName(std::string_view defaultText, std::string_view title, std::string& remembered,
                std::string_view defaultExtension, std::string& result);

// Offers the recent names (relative to the current directory) and " --- enter filename ---",
// which opens a name field. 0 with result set, -1 when cancelled. Screen rows 3 to 15 are put
// back afterwards.
int PickRecentFile(std::string& result, const RecentFiles& recent, std::string& remembered,
                   std::string_view defaultExtension);

}  // namespace console
