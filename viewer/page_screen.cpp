// Pages drawn for publishing: the engine draws each page into video memory as on a first visit,
// and the finished cells, link places and link targets are taken from there, so that the tools
// show exactly what the viewer shows.
#include "viewer/page_screen.h"

#include <algorithm>

#include "console/screen.h"
#include "platform/codepage.h"
#include "platform/host_names.h"
#include "viewer/viewer.h"

namespace viewer {

namespace {

// A cell takes two bytes, character then attribute, so with 80 columns a row is 160 bytes and
// 1-based screen row 3 starts at byte 320.
constexpr std::size_t rowBytes = 2 * platform::screenColumns;

// Writes straight into video memory, whatever text window is set. DrawPageScreen copies the whole
// screen, so without this the cells outside a small page window would still hold what was drawn
// there before.
void BlankScreen() {
  uint8_t* video = platform::VideoMemory();
  for (int i = 0; i < platform::videoBytes; i += 2) {
    video[i] = ' ';
    video[i + 1] = 0x07;
  }
}

// Where link (category byte, page byte) leads from a page of category `from`, as the viewer's
// Enter does on a first visit: 0 when the link does not go to a page.
uint16_t LinkTarget(uint8_t category, uint8_t pageByte, int from) {
  const ViewerEngine& e = Engine();
  int k = category == currentCategoryByte ? from : category;
  // The range test has to come before k is used as an index into firstPage; a link to the page's
  // own category has already been replaced by `from` at this point.
  if (category == specialCategory || k < 1 || k > e.categoryCount) return 0;
  int first = e.firstPage[static_cast<std::size_t>(k)];
  int last = LastPageOfCategory(e.firstPage, e.categoryCount, e.pageCount, k);
  // A remembered page is the category's first page until the reader has been there.
  int target = pageByte == rememberedPageByte ? first : first + pageByte - 1;
  // For a category holding pages 5 to 9, page byte 3 gives 5 + 3 - 1 = 7, while page byte 20 gives
  // 24 and is cut to 9.
  target = std::min(target, last);  // the viewer shows the last page for a page past it
  return target >= 1 && target <= e.pageCount ? static_cast<uint16_t>(target) : 0;
}

// Walks the body a second time to pair each link with the position the engine holds for it. It
// must run while the engine still holds the page just drawn, and after out.category is set,
// because links within the same category are resolved against it.
void CollectScreenLinks(PageScreen& out) {
  const ViewerEngine& e = Engine();
  std::span<const uint8_t> body(e.pageBuffer.data(), e.bodyLength);
  int number = 0;
  for (const BodyEvent& event : WalkBody(body)) {
    if (event.kind != BodyEventKind::LinkOpen) continue;
    // Counting before the test keeps numbers 1-based and without gaps, so link n is always
    // out.links[n - 1] and also the index into linkRow and linkColumn.
    if (++number > e.linkCount || number > maxLinks) break;
    ScreenLink link;
    link.number = number;
    link.category = event.category == currentCategoryByte ? out.category : event.category;
    link.code = event.page;
    link.keepScreen = event.keepScreen;
    link.targetPage = LinkTarget(event.category, event.page, out.category);
    if (link.targetPage != 0) {
      // The category is taken again from the resolved page. If that category starts at page 5,
      // target 7 becomes page 3 within it. An inert link keeps the category set above.
      int k = CategoryOfPage(e.firstPage, e.categoryCount, link.targetPage);
      link.category = static_cast<uint8_t>(k);
      link.targetInCategory = link.targetPage - e.firstPage[static_cast<std::size_t>(k)] + 1;
    }
    const int row = e.linkRow[static_cast<std::size_t>(number)];
    const int column = e.linkColumn[static_cast<std::size_t>(number)];
    // These positions count from the window interior, not the screen. A link outside the image
    // keeps row 0, which marks it as not visible.
    if (row >= 1 && row <= e.imageRows && column >= 1 && column <= e.imageColumns) {
      int length = static_cast<int>(LinkText(number, false).size());
      // With an interior 40 columns wide, a 10-character link at column 38 has only 40 - 38 + 1 =
      // 3 visible cells.
      link.length = std::min(length, e.imageColumns - column + 1);
      if (link.length > 0) {
        link.row = e.y1 + row;
        link.column = e.x1 + column;
      }
    }
    if (link.row == 0) link.length = 0;
    out.links.push_back(link);
  }
}

}  // namespace

bool OpenForPublishing(std::string_view hostPath, std::string& error) {
  std::string name;
  if (!platform::DosNameOfArgument(hostPath, name)) {
    error = "the name holds a character that code page 437 does not have";
    return false;
  }
  switch (OpenHelpFileQuietly(name)) {
    case OpenResult::Ok:
      return true;
    case OpenResult::NotFound:
      error = "cannot open the file";
      break;
    case OpenResult::NotValid:
      error = "not a valid help file";
      break;
    case OpenResult::ReadFailed:
      error = "the category table cannot be read";
      break;
  }
  return false;
}

bool DrawAllPages(std::vector<PageScreen>& pages, std::string& error) {
  const ViewerEngine& e = Engine();
  // Page p is stored at index p - 1. After a failure the vector keeps its full size, and the
  // failed page and those after it still have page number 0.
  pages.assign(e.pageCount, PageScreen{});
  for (uint16_t p = 1; p <= e.pageCount; ++p) {
    if (!DrawPageScreen(p, pages[p - 1u])) {
      error = "page " + std::to_string(p) + " cannot be read";
      return false;
    }
  }
  return true;
}

bool DrawPageScreen(uint16_t page, PageScreen& out) {
  ViewerEngine& e = Engine();
  out = PageScreen{};
  if (!e.helpFileOpen || page < 1 || page > e.pageCount) return false;
  // An attribute byte 0 keeps the colours in effect: coming from outside, those are the
  // defaults.
  e.frameColour = defaultPageAttributes.frameColour;
  e.textColour = defaultPageAttributes.textColour;
  e.linkColour = defaultPageAttributes.linkColour;
  e.currentLinkColour = defaultPageAttributes.currentLinkColour;
  uint32_t length = 0;
  // Title, window and body are taken from the engine after this call, so it must succeed before
  // any of them is used.
  if (!ReadPage(page, length)) return false;

  out.page = page;
  out.category = static_cast<uint8_t>(CategoryOfPage(e.firstPage, e.categoryCount, page));
  out.categoryFirst = e.firstPage[out.category];
  out.categoryLast = static_cast<uint16_t>(
      LastPageOfCategory(e.firstPage, e.categoryCount, e.pageCount, out.category));
  out.pageInCategory = page - out.categoryFirst + 1;
  std::string_view title = e.pageTitle.View();
  // The cast matters where char is signed: a title starting with a byte of 0x80 or more would
  // otherwise compare as negative and lose its first letter.
  if (!title.empty() && static_cast<uint8_t>(title[0]) < firstPlainTitleByte) {
    title.remove_prefix(1);
  }
  out.title = std::string(title);

  e.navigation.currentCategory = out.category;
  e.currentPage = page;
  e.pageLast = out.categoryLast;
  // Selects link 1 again, so a link chosen earlier on this page cannot change which one is drawn
  // as current.
  e.navigation.pageLink[page] = 1;
  e.keepScreen = false;
  e.revealDelay = 0;
  console::Window(1, 1, platform::screenColumns, platform::screenRows);
  BlankScreen();
  DrawFetchedPage();

  std::copy_n(platform::VideoMemory(), platform::videoBytes, out.cells.begin());
  out.x1 = e.x1;
  out.y1 = e.y1;
  out.x2 = e.x2;
  out.y2 = e.y2;
  CollectScreenLinks(out);
  return true;
}

std::vector<std::string> TextLines(const PageScreen& screen, const std::vector<std::string>& labels,
                                   bool utf8) {
  std::vector<std::string> lines;
  // Both loops leave out the frame: a window from row 1 to row 25 yields rows 2 to 24.
  for (int row = screen.y1 + 1; row < screen.y2; ++row) {
    std::string line;
    const uint8_t* cells = screen.cells.data() + static_cast<std::size_t>(row - 1) * rowBytes;
    for (int column = screen.x1 + 1; column < screen.x2; ++column) {
      const uint8_t character = cells[2 * (column - 1)];
      if (utf8) {
        platform::AppendGlyphUtf8(character, line);
      } else {
        line.push_back(static_cast<char>(character));
      }
      for (const ScreenLink& link : screen.links) {
        const std::size_t at = static_cast<std::size_t>(link.number - 1);
        // Matches the link's last visible cell: column 10 with length 4 ends at column 13. Links
        // that are not visible have row 0 and never match, and a labels list shorter than the
        // links is allowed.
        if (link.row == row && link.column + link.length - 1 == column && at < labels.size()) {
          line += labels[at];
        }
      }
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace viewer
