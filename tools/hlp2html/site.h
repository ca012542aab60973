// The files of a static help web site made from drawn pages: one HTML page per help page, an
// index, a style sheet and an optional search script. Every byte that comes from the help file
// reaches the HTML as the escaped UTF-8 of its code-page-437 glyph, never as markup.
#pragma once

#include <string>
#include <vector>

#include "viewer/page_screen.h"

namespace site {

// One output file: its name inside the site folder and its bytes.
struct SiteFile {
  std::string name;
  std::string content;
};

// The category names of the file, 1-based as in the engine (entry 0 unused), and its page
// count per category.
struct SiteCatalogue {
  std::vector<std::string> categoryNames;
  std::vector<viewer::PageScreen> pages;  // page p at p - 1
};

// The name of page p's HTML file.
std::string PageFileName(int page);

// All files of the site, in a fixed order; the same catalogue always gives the same bytes.
std::vector<SiteFile> BuildSite(const SiteCatalogue& catalogue);

// The HTML text of one cell character: its glyph, with &, <, > and " as entities.
void AppendHtmlGlyph(uint8_t character, std::string& out);

}  // namespace site
