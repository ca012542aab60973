// Searching forward through the page bodies of the open help file for the search text, with
// the letters a..z folded to capitals, and the F3 prompt that asks for the text.
#include "viewer/search.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "console/input.h"
#include "console/screen.h"
#include "platform/ascii.h"
#include "platform/key_codes.h"
#include "viewer/help_format.h"
#include "viewer/page_list.h"
#include "viewer/viewer.h"

namespace viewer {

namespace {

// The byte with a..z made capitals; every other byte stays. Written as arithmetic so that the
// folding loops below vectorise.
constexpr char Fold(uint8_t b) {
  return platform::AsciiUpper(static_cast<char>(b));
}
static_assert(Fold('a') == 'A' && Fold('z') == 'Z' && Fold('{') == '{' && Fold('`') == '`');
static_assert(Fold('A') == 'A' && Fold(0x84) == static_cast<char>(0x84));  // a-umlaut stays

// Bodies are folded and scanned in pieces of this many bytes; the tail of each piece is carried
// into the next so that a match across the boundary is found.
constexpr std::size_t searchPiece = 4096;
constexpr std::size_t maxPattern = 255;

// Columns of the page window that are not the Find field: frame, " Find: " and margins.
constexpr int findPromptColumns = 12;

void WaitForEsc() {
  while (platform::ReadKey().character != platform::keyEsc) {
  }
}

// The category of a hit on page found: the last category if it starts at or before found,
// otherwise the category from the current one on whose run holds found.
uint8_t CategoryOfHit(const ViewerEngine& e, uint16_t found) {
  int count = e.categoryCount;
  if (count < 1) return 1;
  if (e.firstPage[static_cast<std::size_t>(count)] <= found) return static_cast<uint8_t>(count);
  int start = e.navigation.currentCategory < 1 ? 1 : e.navigation.currentCategory;
  for (int k = start; k < count; ++k) {
    auto ku = static_cast<std::size_t>(k);
    if (e.firstPage[ku] <= found && found < e.firstPage[ku + 1]) return static_cast<uint8_t>(k);
  }
  // A category table out of page order: the last category that starts at or before the hit.
  return static_cast<uint8_t>(CategoryOfPage(e.firstPage, count, found));
}

}  // namespace

bool ContainsFolded(std::span<const uint8_t> bytes, std::string_view pattern) {
  if (pattern.empty()) return true;
  if (pattern.size() > bytes.size()) return false;
  if (pattern.size() > maxPattern) {
    std::string folded(bytes.size(), '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) folded[i] = Fold(bytes[i]);
    return folded.find(pattern) != std::string::npos;
  }
  std::array<char, searchPiece + maxPattern> piece;
  std::size_t carried = 0;
  std::size_t position = 0;
  while (position < bytes.size()) {
    std::size_t n = bytes.size() - position < searchPiece ? bytes.size() - position : searchPiece;
    const uint8_t* source = bytes.data() + position;
    char* target = piece.data() + carried;
    for (std::size_t i = 0; i < n; ++i) target[i] = Fold(source[i]);
    std::string_view text(piece.data(), carried + n);
    if (text.find(pattern) != std::string_view::npos) return true;
    position += n;
    carried = pattern.size() - 1 < text.size() ? pattern.size() - 1 : text.size();
    std::memmove(piece.data(), piece.data() + text.size() - carried, carried);
  }
  return false;
}

std::size_t FindFolded(std::span<const uint8_t> bytes, std::string_view pattern, std::size_t from) {
  std::string folded(bytes.size(), '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) folded[i] = Fold(bytes[i]);
  return folded.find(pattern, from);
}

namespace {

// " Find: " and the field on the first row of the page window; Enter stores the text (cut to
// 30 characters) and returns true, Esc returns false.
bool EditSearchText() {
  ViewerEngine& e = Engine();
  console::GotoXY(2, 1);
  console::TextAttr(e.currentLinkColour);
  console::WriteText(" Find: ");
  int field = (int{e.x2} - int{e.x1}) - findPromptColumns;
  if (field > maxSearchText) field = maxSearchText;

  std::string copy(e.searchText.View());
  bool accepted = false;
  if (field >= 1) {
    accepted = console::EditLine(copy, static_cast<uint8_t>(field));
  } else {
    // No room for a field: Enter searches again for the text kept from before, Esc cancels.
    for (;;) {
      uint8_t key = platform::ReadKey().character;
      if (key == platform::keyEnter || key == platform::keyEsc) {
        accepted = key == platform::keyEnter;
        break;
      }
    }
  }
  if (!accepted) return false;
  e.searchText.Assign(copy);
  return true;
}

void ShowNotFound() {
  ViewerEngine& e = Engine();
  console::GotoXY(1, 1);
  console::TextAttr(e.currentLinkColour);
  console::WriteText(" Not found. <ESC>");
  console::ClrEol();
  WaitForEsc();
  e.keepScreen = true;
}

// True when every byte of body[at, at + length) was drawn and its cell still shows it.
bool AllDrawn(const ViewerEngine& e, std::span<const uint8_t> body, std::size_t at,
              std::size_t length) {
  const uint8_t* video = platform::VideoMemory();
  for (std::size_t i = at; i < at + length; ++i) {
    const DrawnCell cell = e.drawnCell[i + 1];
    if (cell.row == 0) return false;
    const int offset = (e.y1 + cell.row - 1) * 160 + (e.x1 + cell.column - 1) * 2;
    if (video[offset] != body[i]) return false;
  }
  return true;
}

}  // namespace

bool FindPrompt() {
  ViewerEngine& e = Engine();
  if (!EditSearchText()) return false;
  if (e.currentPage < e.pageCount) SearchForward();
  return true;
}

void ShowHit() {
  ViewerEngine& e = Engine();
  e.showHit = false;
  HideHit();
  if (e.readError || e.searchText.length == 0) return;
  const std::string pattern = console::UpperCase(e.searchText.View());
  const std::size_t length = std::min<std::size_t>(e.bodyLength, e.pageBuffer.size());
  const std::span<const uint8_t> body(e.pageBuffer.data(), length);
  std::size_t at = FindFolded(body, pattern);
  while (at != std::string::npos && !AllDrawn(e, body, at, pattern.size())) {
    at = FindFolded(body, pattern, at + 1);
  }
  if (at == std::string::npos) return;
  uint8_t* video = platform::VideoMemory();
  for (std::size_t i = at; i < at + pattern.size(); ++i) {
    const DrawnCell cell = e.drawnCell[i + 1];
    const auto offset =
        static_cast<uint16_t>((e.y1 + cell.row - 1) * 160 + (e.x1 + cell.column - 1) * 2 + 1);
    e.hitCells.push_back(ChangedCell{offset, video[offset]});
    video[offset] = e.currentLinkColour;
  }
}

void HideHit() {
  ViewerEngine& e = Engine();
  uint8_t* video = platform::VideoMemory();
  for (const ChangedCell& cell : e.hitCells) video[cell.offset] = cell.attribute;
  e.hitCells.clear();
}

void HitList() {
  ViewerEngine& e = Engine();
  if (!EditSearchText() || e.searchText.length == 0) return;
  const PageListColours colours = PageColours();
  const std::vector<PageEntry> entries = HitEntries(console::UpperCase(e.searchText.View()));
  if (e.readError) return;
  uint32_t length = 0;
  FetchPage(e.currentPage, length);
  if (e.readError) return;
  if (entries.empty()) {
    ShowNotFound();
    return;
  }
  const std::string title = " Pages holding " + std::string(e.searchText.View()) + " ";
  const std::string header = " " + std::to_string(entries.size()) +
                             (entries.size() == 1 ? " page holds" : " pages hold") +
                             " the text. Enter shows it.";
  const int chosen = PickPage(title, header, entries, 0, colours);
  if (chosen < 0) return;
  const PageEntry& entry = entries[static_cast<std::size_t>(chosen)];
  if (entry.page != e.currentPage) {
    PushHistory();
    e.navigation.currentCategory = entry.category;
    e.currentPage = entry.page;
    FetchPage(e.currentPage, length);
  }
  e.showHit = true;
}

void SearchForward() {
  ViewerEngine& e = Engine();
  if (e.searchText.length == 0) return;
  std::string pattern = console::UpperCase(e.searchText.View());
  console::GotoXY(2, 1);
  console::TextAttr(e.currentLinkColour);
  console::WriteText(" Searching: ");
  console::WriteText(e.searchText.View());

  uint16_t found = 0;
  bool earlierError = e.readError;
  for (uint32_t candidate = uint32_t{e.currentPage} + 1; candidate <= e.pageCount; ++candidate) {
    e.readError = false;
    uint32_t length = 0;
    FetchPage(static_cast<uint16_t>(candidate), length);
    if (e.readError) return;
    uint32_t bodyLength = e.bodyLength < e.pageBuffer.size()
                              ? e.bodyLength
                              : static_cast<uint32_t>(e.pageBuffer.size());
    if (ContainsFolded(std::span<const uint8_t>(e.pageBuffer.data(), bodyLength), pattern)) {
      found = static_cast<uint16_t>(candidate);
      break;
    }
  }
  e.readError = earlierError;

  if (found != 0) {
    PushHistory();
    e.navigation.currentCategory = CategoryOfHit(e, found);
    e.currentPage = found;
    e.showHit = true;
  } else {
    ShowNotFound();
  }
  uint32_t length = 0;
  FetchPage(e.currentPage, length);
}

}  // namespace viewer
