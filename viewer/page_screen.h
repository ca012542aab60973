// A help page as a finished screen, for the tools that publish a compiled file as text or as a
// web site: the 80 x 25 cells the viewer draws on a first visit to the page, where each link
// landed and where it leads, and the page's text lines as laid out.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace viewer {

// One link of a drawn page.
struct ScreenLink {
  int number = 0;            // link number on the page, 1-based, in body order
  uint8_t category = 0;      // the category the link leads into (0 resolved; 255 special)
  uint8_t code = 0;          // the page byte as stored (the function code of a special link)
  bool keepScreen = false;   // the KeepScreenPrefix was present
  uint16_t targetPage = 0;   // the page the viewer shows when it is followed; 0: inert
  int targetInCategory = 0;  // targetPage counted within its category, 1-based
  int row = 0;               // screen row of the first visible cell, 1-based; 0: not visible
  int column = 0;            // screen column of it
  int length = 0;            // visible cells, cut at the right edge of the window interior
};

struct PageScreen {
  uint16_t page = 0;
  uint8_t category = 0;                               // the category that owns the page
  int pageInCategory = 0;                             // 1-based
  uint16_t categoryFirst = 0, categoryLast = 0;       // the category's page range
  std::string title;                                  // code page 437, the effect byte left out
  uint8_t x1 = 1, y1 = 1, x2 = 80, y2 = 25;           // the page window, frame included
  std::array<uint8_t, platform::videoBytes> cells{};  // character, attribute per cell
  std::vector<ScreenLink> links;                      // in link order
};

// Opens the compiled help file at the host path hostPath without asking or showing anything.
// On failure no file is open and error holds a short message ("not a valid help file").
bool OpenForPublishing(std::string_view hostPath, std::string& error);

// Draws every page of the open file in page order; false, with error naming the first page
// that cannot be read ("page 7 cannot be read"), when one cannot.
bool DrawAllPages(std::vector<PageScreen>& pages, std::string& error);

// Draws page of the open file as the viewer draws it when the reader comes to it for the first
// time: the screen blank outside the window, link 1 selected, every attribute byte 0 of the
// page taken as the default colours, all stages shown. Uses the engine and video memory; false
// (out left partly filled) when the page cannot be read.
bool DrawPageScreen(uint16_t page, PageScreen& out);

// The rows of the window interior, trailing blanks cut and the blank rows at the bottom left
// out: as UTF-8 glyphs (every byte as its code-page-437 glyph, 0 as a space) when utf8 is set,
// else as the bytes of the cells. labels, when not empty, holds one text per link (in the
// output's encoding, empty for none) put after the link's visible cells.
std::vector<std::string> TextLines(const PageScreen& screen, const std::vector<std::string>& labels,
                                   bool utf8);

}  // namespace viewer
