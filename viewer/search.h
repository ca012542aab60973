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

// The 0-based offset of the first occurrence of pattern (already in capitals) at or after from
// in bytes with a..z folded to capitals; npos when there is none.
std::size_t FindFolded(std::span<const uint8_t> bytes, std::string_view pattern,
                       std::size_t from = 0);

// After a drawing of the page that a search found (showHit set): recolours, in the selected-link
// colour, the first occurrence of searchText on the page whose bytes are all drawn, and clears
// showHit. The text is not changed.
void ShowHit();
// Gives the cells that ShowHit recoloured their attributes back (called at the next key).
void HideHit();

// Shift-F3: " Find: " as for F3, then a list of every page that holds the text, with its title
// and the line of the hit. Enter goes to the chosen page through the history with the hit
// shown. Esc at the prompt or in the list stays; with no page holding the text " Not found.
// <ESC>" waits for Esc and keepScreen is set. The shown page is fetched again.
void HitList();

}  // namespace viewer
