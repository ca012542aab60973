// Lists of the open file's pages to choose from: the index of every page (F5) and, for the
// search, the pages that hold a text. A framed scrolling list with a header line, scroll marks,
// a scroll-bar mark and type-ahead that finds the start of any word.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace viewer {

// Entries are cut to this many columns.
inline constexpr std::size_t pageEntryWidth = 76;

struct PageEntry {
  uint8_t category = 1;
  uint16_t page = 1;  // page number in the file
  std::string text;   // what the list shows, at most pageEntryWidth bytes
  bool operator==(const PageEntry&) const = default;
};

// The colours a list is drawn in.
struct PageListColours {
  uint8_t frame = 0x17, entries = 0x17, header = 0x1E, selected = 0x5E;
};

// "Category: title" of every page of the open file in file order: a page without a title of its
// own is "page N" and a title that its category holds more than once gets " (N)", N counting the
// pages of the category from 1. Fetches every page; the caller fetches the shown page again.
// Stops at a page that cannot be read, with readError set.
std::vector<PageEntry> IndexEntries();

// Every page of the open file that holds pattern (already in capitals; the search's rules),
// the current one included: its label cut and padded to 28 columns, then the line of the first
// hit as laid out. Fetches every page; stops at a page that cannot be read, with readError set.
std::vector<PageEntry> HitEntries(std::string_view pattern);

// The line of body that holds the byte at offset at (0-based), as laid out: its characters
// and repeats, without marks and hidden arguments.
std::string LaidOutLine(std::span<const uint8_t> body, std::size_t at);

// The label of a page in the index, for a title as stored (effect byte included).
std::string PageLabel(std::string_view categoryName, std::string_view storedTitle,
                      int pageInCategory);

// True when prefix (not empty) matches the start of a word of text, a..z and A..Z alike. A word
// starts at the beginning of the text and after every byte that is no letter or digit.
bool MatchesWordStart(std::string_view text, std::string_view prefix);

// Shows entries (at least one) and lets the reader choose; selected (0-based) is the entry
// selected at the start. Up, Down, PgUp, PgDn, Home and End move; typed characters find the next
// entry with a word that starts with all of them, BackSpace takes the last one back. Returns the
// chosen entry's index for Enter, -1 for Esc.
int PickPage(std::string_view title, std::string_view header, const std::vector<PageEntry>& entries,
             int selected, const PageListColours& colours);

// The colours of the fetched page, as the lists use them.
PageListColours PageColours();

// F5: the index. Enter goes to the chosen page through the history and returns true (the page
// is then drawn); Esc returns false. Either way the shown page is fetched again.
bool ShowIndex();

}  // namespace viewer
