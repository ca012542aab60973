// Searching the help file: F3 asks for a text and searches, F4 searches again from the page
// after the current one. A plain forward scan through the stored page bodies in which only the
// letters a..z are folded to capitals; titles and the current page are never searched.
// The operations work on the engine's state: the shown page is Engine().currentPage and its
// category Engine().navigation.currentCategory; the key loop calls them from its keys.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace viewer {

// F3: " Find: " and a field on the first row of the page window (the current text window) to
// edit a copy of searchText. Enter stores the text (cut to 30 characters) and, unless the
// current page is the last page of the file, searches with SearchForward; returns true. Esc
// returns false and changes nothing (the viewer then ends with Esc).
bool FindPrompt();

// F4: searches the pages after the current one for searchText, showing " Searching: " and the
// text. On a hit the position being left goes into the history and the hit becomes the current
// category and page; without one " Not found. <ESC>" waits for Esc and keepScreen is set. Either
// way the page to be shown is fetched again. An empty searchText does nothing; a read error
// returns at once with readError set.
void SearchForward();

// True when pattern (already in capitals) occurs in bytes with a..z folded to capitals.
bool ContainsFolded(std::span<const uint8_t> bytes, std::string_view pattern);

}  // namespace viewer
