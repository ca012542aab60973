// The help web site: each page's 80 x 25 screen as rows of text runs in the PC colours, its
// links as hyperlinks, a bar of paging links, the index of categories and titles, and the data
// and script of the optional search.
#include "site.h"

#include <array>
#include <cstdio>

#include "platform/codepage.h"
#include "platform/palette.h"

namespace site {

namespace {

// Turns a catalogue of drawn screens into the finished bytes of a static site, held in memory;
// nothing here touches the disk. BuildSite is the way in: it collects a style sheet, a search
// script, the search data, the index and one HTML file per page. For a page, PageHtml marks which
// link owns each cell of a row, and AppendRow turns that row into nested link and colour elements.
// Help-file strings stay in code page 437 until AppendHtmlText or AppendScriptText converts them
// at the moment of output. The parts are tied together by class names, element ids, file names and
// one script variable, so these must change together.
constexpr int columns = platform::screenColumns;
constexpr int rows = platform::screenRows;

// A PC colour as CSS writes it: "#RRGGBB".
std::string CssColour(unsigned pc) {
  // Exactly "#", six hex digits and the terminating zero. The mask keeps the index within the 16
  // colours whatever the caller passes.
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(platform::vgaPalette[pc & 0x0F]));
  return text;
}

// The top bit of an attribute. StyleSheet leaves it out of the background colour, so blinking
// comes from a class of its own.
constexpr uint8_t blinkBit = 0x80;

std::string Hex2(unsigned value) {
  // Two digits and the terminating zero; the mask ensures that a larger value cannot need a third
  // digit.
  char text[3];
  std::snprintf(text, sizeof text, "%02X", value & 0xFFu);
  return text;
}

// The class of a run of cells in one attribute.
std::string AttributeClass(uint8_t attribute) {
  // Attribute 0x9F gives "a9F blink". StyleSheet builds its selectors with the same Hex2, so the
  // upper-case digits match.
  std::string name = "a" + Hex2(attribute);
  if ((attribute & blinkBit) != 0) name += " blink";
  return name;
}

void AppendHtmlText(std::string_view cp437, std::string& out) {
  for (char c : cp437) AppendHtmlGlyph(static_cast<uint8_t>(c), out);
}

// The text of a help-file string inside a JavaScript string literal: every character that is
// not plain printable ASCII, and every quote, backslash and markup character, as \uXXXX.
void AppendScriptText(std::string_view cp437, std::string& out) {
  for (char c : cp437) {
    const char16_t glyph = c == '\n' ? u'\n' : platform::cp437Glyphs[static_cast<uint8_t>(c)];
    if (glyph >= 0x20 && glyph < 0x7F && glyph != '"' && glyph != '\\' && glyph != '<' &&
        glyph != '>' && glyph != '&' && glyph != '\'') {
      out.push_back(static_cast<char>(glyph));
    } else {
      // Backslash, "u", four digits and the terminating zero: a 16-bit glyph never needs more than
      // four digits.
      char escape[7];
      std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(glyph));
      out += escape;
    }
  }
}

// Strips spaces only, no other white space. A string of nothing but spaces comes back empty, which
// ListTitle relies on.
std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text;
}

// "CATEGORY:n" of a page.
std::string PagePlace(const SiteCatalogue& catalogue, const viewer::PageScreen& page) {
  // The category indexes the names directly, because entry 0 is the unused one; it must be below
  // the size of the list.
  return catalogue.categoryNames[page.category] + ":" + std::to_string(page.pageInCategory);
}

// The page's title as shown in lists: its title, or its place when the title is blank.
std::string ListTitle(const SiteCatalogue& catalogue, const viewer::PageScreen& page) {
  std::string title = Trimmed(page.title);
  return title.empty() ? PagePlace(catalogue, page) : title;
}

// The title is inserted as it is, so the caller must have escaped it already. The body element is
// left open for the caller to close.
std::string Head(std::string_view titleHtml) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
         std::string(titleHtml) +
         "</title>\n<link rel=\"stylesheet\" href=\"corvil.css\">\n</head>\n<body>\n";
}

// One row of the screen: runs of cells that share an attribute and a link.
void AppendRow(const viewer::PageScreen& page, const std::array<int, columns>& owner, int row,
               std::string& out) {
  // A cell is two bytes, character then attribute, and rows count from 1: with 80 columns, row 3
  // starts at byte 2 * 160 = 320.
  const uint8_t* cells = page.cells.data() + static_cast<std::size_t>(row - 1) * 2 * columns;
  int column = 0;
  while (column < columns) {
    // Owner 0 means no link. Two links that touch have different numbers, so they still become
    // separate elements.
    const int link = owner[static_cast<std::size_t>(column)];
    int end = column;
    while (end < columns && owner[static_cast<std::size_t>(end)] == link) ++end;
    // Link numbers count from 1 and must equal the link's place in page.links plus one, or the
    // wrong target would be used here.
    const viewer::ScreenLink* target =
        link > 0 ? &page.links[static_cast<std::size_t>(link - 1)] : nullptr;
    // Target page 0 means that the link leads to no page of the site; its text then goes into a
    // plain span and cannot be followed.
    if (target != nullptr && target->targetPage != 0) {
      out += "<a href=\"" + PageFileName(target->targetPage) + "\" data-link=\"" +
             std::to_string(target->number) + "\">";
    } else if (target != nullptr) {
      out += "<span class=\"inert\">";
    }
    // Colour runs are nested inside the link element. A link over columns 5 to 12 whose attribute
    // changes at column 9 gives one hyperlink holding two spans.
    for (int run = column; run < end;) {
      const uint8_t attribute = cells[2 * run + 1];
      int runEnd = run;
      while (runEnd < end && cells[2 * runEnd + 1] == attribute) ++runEnd;
      out += "<span class=\"" + AttributeClass(attribute) + "\">";
      for (int c = run; c < runEnd; ++c) AppendHtmlGlyph(cells[2 * c], out);
      out += "</span>";
      run = runEnd;
    }
    // Repeats the test made at the opening tag, so that the closing tag matches it.
    if (target != nullptr) out += target->targetPage != 0 ? "</a>" : "</span>";
    // The cell at column always matches its own owner, so end is at least one further on and the
    // loop advances.
    column = end;
  }
}

// The paging bar: index, contents, first, previous and next page of the category.
std::string PagingBar(const viewer::PageScreen& page) {
  // Page numbers start at 1, which leaves target 0 free to mean "nowhere to go": the label is then
  // shown dimmed instead of linked.
  auto item = [](std::string_view label, int target, std::string_view rel) {
    if (target == 0) return "<span class=\"off\">" + std::string(label) + "</span>";
    std::string link = "<a href=\"" + PageFileName(target) + "\"";
    if (!rel.empty()) link += " rel=\"" + std::string(rel) + "\"";
    return link + ">" + std::string(label) + "</a>";
  };
  std::string bar =
      "<nav class=\"paging\" aria-label=\"Pages\">\n<a href=\"index.html\">Index</a>\n";
  bar += item("Contents", 1, "") + "\n";
  // In a category of pages 5 to 9, page 5 has First and Previous off and Next leading to 6, while
  // page 9 has only Next off. Adding or subtracting one is right only because the pages of a
  // category are numbered without gaps.
  bar += item("First", page.page > page.categoryFirst ? page.categoryFirst : 0, "") + "\n";
  bar += item("Previous", page.page > page.categoryFirst ? page.page - 1 : 0, "prev") + "\n";
  bar += item("Next", page.page < page.categoryLast ? page.page + 1 : 0, "next") + "\n";
  return bar + "</nav>\n";
}

std::string PageHtml(const SiteCatalogue& catalogue, const viewer::PageScreen& page) {
  std::string title;
  // The parts are joined as code page bytes and escaped once, here; Head must not escape them
  // again.
  AppendHtmlText(PagePlace(catalogue, page) + " " + ListTitle(catalogue, page), title);
  std::string out = Head(title);
  out += PagingBar(page);
  out += "<main>\n<pre class=\"screen\" id=\"screen\">";
  for (int row = 1; row <= rows; ++row) {
    // The cells of each link, a later link taking the cells that its text covers.
    std::array<int, columns> owner{};
    for (const viewer::ScreenLink& link : page.links) {
      if (link.row != row) continue;
      // Columns count from 1 and the link is clipped at the right edge: column 78 with length 5
      // marks only columns 78, 79 and 80.
      for (int c = link.column; c < link.column + link.length && c <= columns; ++c) {
        owner[static_cast<std::size_t>(c - 1)] = link.number;
      }
    }
    AppendRow(page, owner, row, out);
    // Newlines go between rows only, so the screen does not end in an extra line.
    if (row < rows) out += '\n';
  }
  out += "</pre>\n</main>\n</body>\n</html>\n";
  return out;
}

std::string IndexHtml(const SiteCatalogue& catalogue) {
  std::string heading;
  // The first page's title names the whole site. The test for an empty catalogue must come first,
  // as there is no pages[0] then.
  AppendHtmlText(catalogue.pages.empty() ? "Index" : ListTitle(catalogue, catalogue.pages[0]),
                 heading);
  std::string out = Head(heading);
  out += "<main class=\"index\">\n<h1>" + heading + "</h1>\n";
  // The form starts hidden and search.js reveals it, so a browser without script shows no dead
  // search box. The script finds the form, the input and the list by these ids.
  out +=
      "<form id=\"search\" role=\"search\" hidden>\n<label for=\"q\">Search the pages</label>\n"
      "<input type=\"search\" id=\"q\" autocomplete=\"off\">\n"
      "<button type=\"submit\">Search</button>\n</form>\n"
      "<ol id=\"results\"></ol>\n";
  // Runs through the pages once and is not reset between categories, so the pages must be sorted
  // by category. A category without pages leaves it where it is and gets the "No pages." line.
  std::size_t next = 0;
  // Entry 0 is not a category. An empty list of names gives -1, and the loop below does not run.
  const int categoryCount = static_cast<int>(catalogue.categoryNames.size()) - 1;
  for (int k = 1; k <= categoryCount; ++k) {
    out += "<section>\n<h2>";
    AppendHtmlText(catalogue.categoryNames[static_cast<std::size_t>(k)], out);
    out += "</h2>\n";
    std::string items;
    for (; next < catalogue.pages.size() && catalogue.pages[next].category == k; ++next) {
      const viewer::PageScreen& page = catalogue.pages[next];
      items += "<li><a href=\"" + PageFileName(page.page) + "\">";
      AppendHtmlText(ListTitle(catalogue, page), items);
      items += "</a></li>\n";
    }
    out += items.empty() ? "<p>No pages.</p>\n" : "<ol>\n" + items + "</ol>\n";
    out += "</section>\n";
  }
  // The data must load before search.js, which gives up when corvilPages is undefined. Both come
  // after the form and the list, so those elements exist when the script looks them up.
  out +=
      "</main>\n<script src=\"pages.js\"></script>\n<script src=\"search.js\"></script>\n"
      "</body>\n</html>\n";
  return out;
}

std::string StyleSheet() {
  std::string css =
      "/* Help pages as 80 x 25 text screens in the VGA palette. */\n"
      "body { background-color: #000000; color: #AAAAAA; margin: 1em;"
      " font-family: \"DejaVu Sans Mono\", \"Liberation Mono\", monospace; }\n"
      ".screen { display: inline-block; margin: 0; font-size: 16px; line-height: normal;"
      " font-family: \"DejaVu Sans Mono\", \"Liberation Mono\", monospace; white-space: pre; }\n"
      // Each run's background fills its row's line box and no more (an inline box's background
      // covers the font's whole height, which a shorter line lets the next row paint over: the
      // lowest pixels of the row above, its underscores). The font's own line height keeps every
      // glyph inside its row and lets the box-drawing glyphs join from row to row.
      ".screen span { display: inline-block; vertical-align: top; }\n"
      ".screen a { color: inherit; text-decoration: none; }\n"
      ".screen a:focus { outline: 2px solid #FFFFFF; outline-offset: 0; }\n"
      ".paging { margin-bottom: 0.5em; }\n"
      ".paging a, .paging .off { margin-right: 1em; }\n"
      ".paging a, .index a { color: #55FFFF; }\n"
      ".paging .off { color: #555555; }\n"
      ".index h1, .index h2 { color: #FFFFFF; }\n"
      "@keyframes corvil-blink { 50% { color: transparent; } }\n"
      "@media (prefers-reduced-motion: no-preference) {\n"
      "  .blink { animation: corvil-blink 1.07s step-end infinite; }\n"
      "}\n";
  // One rule for each attribute value: .a1F has colour 15 on background 1, and .a9F has the same
  // colours because the blink bit is masked off.
  for (unsigned a = 0; a < 256; ++a) {
    css += ".a" + Hex2(a) + " { color: " + CssColour(a & 0x0F) +
           "; background-color: " + CssColour((a >> 4) & 0x07) + "; }\n";
  }
  return css;
}

std::string PagesScript(const SiteCatalogue& catalogue) {
  std::string out =
      "// The title and text of every page, for the search on the index page.\n"
      "var corvilPages = [\n";
  for (const viewer::PageScreen& page : catalogue.pages) {
    std::string text;
    // No link labels, and false asks for code page bytes, not UTF-8: AppendScriptText maps each
    // byte through the glyph table, so UTF-8 would be converted twice.
    for (const std::string& line : viewer::TextLines(page, {}, false)) text += line + "\n";
    // An entry is file name, place with title, then text; searchScript reads them as page[0],
    // page[1] and page[2]. The comma after the last entry adds no element in JavaScript.
    out += "[\"" + PageFileName(page.page) + "\", \"";
    AppendScriptText(PagePlace(catalogue, page) + " " + ListTitle(catalogue, page), out);
    out += "\", \"";
    AppendScriptText(text, out);
    out += "\"],\n";
  }
  return out + "];\n";
}

// The list is rebuilt at each change of the input. Words match as parts of words in any order and
// without regard to case: "scr print" finds a page holding "Print Screen". Results are set through
// textContent, so a title is never parsed as markup.
constexpr std::string_view searchScript =
    "// Search over the page texts of this help site: the pages whose title and text hold every\n"
    "// word typed. Reading the site needs none of this.\n"
    "(function () {\n"
    "  \"use strict\";\n"
    "  var form = document.getElementById(\"search\");\n"
    "  var input = document.getElementById(\"q\");\n"
    "  var list = document.getElementById(\"results\");\n"
    "  if (!form || !input || !list || typeof corvilPages === \"undefined\") return;\n"
    "  form.hidden = false;\n"
    "  form.addEventListener(\"submit\", function (event) { event.preventDefault(); });\n"
    "  input.addEventListener(\"input\", function () {\n"
    "    var words = input.value.toLowerCase().split(/\\s+/).filter(Boolean);\n"
    "    list.textContent = \"\";\n"
    "    if (words.length === 0) return;\n"
    "    corvilPages.forEach(function (page) {\n"
    "      var text = (page[1] + \"\\n\" + page[2]).toLowerCase();\n"
    "      if (!words.every(function (word) { return text.indexOf(word) >= 0; })) return;\n"
    "      var item = document.createElement(\"li\");\n"
    "      var link = document.createElement(\"a\");\n"
    "      link.href = page[0];\n"
    "      link.textContent = page[1];\n"
    "      item.appendChild(link);\n"
    "      list.appendChild(item);\n"
    "    });\n"
    "  });\n"
    "})();\n";

}  // namespace

// The result fits element text and double-quoted attributes; an apostrophe is not turned into an
// entity, so it does not fit single-quoted ones.
void AppendHtmlGlyph(uint8_t character, std::string& out) {
  switch (character) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '"':
      out += "&quot;";
      break;
    default:
      platform::AppendGlyphUtf8(character, out);
  }
}

// Links, search data and the output files all take the name from here, which keeps them in step.
std::string PageFileName(int page) {
  return "page-" + std::to_string(page) + ".html";
}

std::vector<SiteFile> BuildSite(const SiteCatalogue& catalogue) {
  std::vector<SiteFile> files;
  // Head and IndexHtml refer to these fixed names in their own text, so a renamed file must be
  // renamed there too.
  files.push_back({"corvil.css", StyleSheet()});
  files.push_back({"search.js", std::string(searchScript)});
  files.push_back({"pages.js", PagesScript(catalogue)});
  files.push_back({"index.html", IndexHtml(catalogue)});
  for (const viewer::PageScreen& page : catalogue.pages) {
    // The name comes from the page's own number, the one that links use, not from its position in
    // the list.
    files.push_back({PageFileName(page.page), PageHtml(catalogue, page)});
  }
  return files;
}

}  // namespace site
