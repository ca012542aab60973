// The index of the file's pages and the search's hit list, and their picker: type-ahead that
// finds the start of any word and the mouse, in console's list window.
#include "viewer/page_list.h"

#include <algorithm>
#include <map>

#include "console/input.h"
#include "console/pick_list.h"
#include "console/screen.h"
#include "console/text.h"
#include "platform/ascii.h"
#include "platform/key_codes.h"
#include "viewer/help_format.h"
#include "viewer/search.h"
#include "viewer/viewer.h"

namespace viewer {

namespace {

// The list's frame: interior columns 3..78 of the screen, at most 20 entry rows under the header.
constexpr int listX = 2, listY = 2, listWidth = static_cast<int>(pageEntryWidth), listRows = 20;
// Columns of a hit's entry given to the page's label.
constexpr std::size_t hitLabelWidth = 28;
// Entries a turn of the mouse wheel scrolls the list by.
constexpr int wheelStep = 3;

bool WordByte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool StartsFolded(std::string_view text, std::size_t at, std::string_view prefix) {
  if (text.size() - at < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (platform::AsciiUpper(text[at + i]) != platform::AsciiUpper(prefix[i])) return false;
  }
  return true;
}

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The title as shown: without the effect byte and the blanks around it.
std::string_view ShownTitle(std::string_view stored) {
  if (!stored.empty() && static_cast<uint8_t>(stored[0]) < 31) stored.remove_prefix(1);
  return Trimmed(stored);
}

// One run of the picker.
struct ListRun {
  const std::vector<PageEntry>& entries;
  std::vector<std::string> texts;  // what each entry shows
  int count = 0;
  int rows = 0;
  int selected = 0;  // 0-based
  int first = 0;     // 0-based, the first entry shown
  std::string typed;

  void Keep() {
    selected = std::clamp(selected, 0, count - 1);
    first = std::clamp(first, selected - rows + 1, selected);
    first = std::clamp(first, 0, count - rows);
  }
  // From the selected entry on, wrapping, the first entry with a word starting with prefix.
  bool Find(std::string_view prefix) {
    for (int step = 0; step < count; ++step) {
      const int n = (selected + step) % count;
      if (MatchesWordStart(entries[static_cast<std::size_t>(n)].text, prefix)) {
        selected = n;
        return true;
      }
    }
    return false;
  }
  console::ListView View() const { return console::ListView{&texts, rows, selected, first, false}; }
  console::ListPlace Place() const { return console::ListPlace{listX, listY, listWidth, rows + 1}; }
};

// A mouse event on the list: the wheel scrolls it, wherever it turns; a click on an entry
// selects it, and a click on the selected entry or a double click on any chooses it. A click
// beside the entries does nothing. True when the selected entry is chosen.
bool MouseOnList(ListRun& run, const platform::KeyCode& event) {
  if (event.mouse == platform::MouseAction::WheelUp ||
      event.mouse == platform::MouseAction::WheelDown) {
    const int step = event.mouse == platform::MouseAction::WheelUp ? -wheelStep : wheelStep;
    run.selected += step;
    run.first += step;
    run.typed.clear();
    return false;
  }
  const int clicked = console::ListEntryAt(run.View(), run.Place(), event.column, event.row);
  if (clicked < 0) return false;
  run.typed.clear();
  if (clicked == run.selected || event.mouse == platform::MouseAction::DoubleClick) {
    run.selected = clicked;
    // The second click of a double click that chose the entry lands on the page it opens,
    // which passes it over as a link's does.
    Engine().clickFollowed = event.mouse == platform::MouseAction::Click;
    return true;
  }
  run.selected = clicked;
  return false;
}

void DrawList(const ListRun& run, std::string_view title, std::string_view header,
              const PageListColours& colours) {
  const std::string top = run.typed.empty() ? std::string(header) : " Find: " + run.typed;
  console::DrawListWindow(
      run.View(), title, top, run.Place(),
      console::ListColours{colours.frame, colours.entries, colours.header, colours.selected});
}

}  // namespace

bool MatchesWordStart(std::string_view text, std::string_view prefix) {
  if (prefix.empty()) return false;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if ((at == 0 || !WordByte(text[at - 1])) && StartsFolded(text, at, prefix)) return true;
  }
  return false;
}

std::string PageLabel(std::string_view categoryName, std::string_view storedTitle,
                      int pageInCategory) {
  std::string label(categoryName);
  label += ": ";
  const std::string_view title = ShownTitle(storedTitle);
  if (title.empty()) {
    label += "page " + std::to_string(pageInCategory);
  } else {
    label += title;
  }
  return label;
}

std::vector<PageEntry> IndexEntries() {
  ViewerEngine& e = Engine();
  std::vector<PageEntry> entries;
  for (int k = 1; k <= e.categoryCount && k <= maxCategories; ++k) {
    const auto category = static_cast<std::size_t>(k);
    const std::string_view name = e.categoryNames[category].View();
    const int first = e.firstPage[category];
    const int last = LastPageOfCategory(e.firstPage, e.categoryCount, e.pageCount, k);
    std::vector<std::string> titles;
    std::map<std::string, int> seen;  // shown title -> how many pages of the category have it
    for (int p = first; p <= last && p <= e.pageCount; ++p) {
      uint32_t length = 0;
      FetchPage(static_cast<uint16_t>(p), length);
      if (e.readError) return entries;
      entries.push_back(PageEntry{static_cast<uint8_t>(k), static_cast<uint16_t>(p),
                                  PageLabel(name, e.pageTitle.View(), p - first + 1)});
      titles.emplace_back(ShownTitle(e.pageTitle.View()));
      if (!titles.back().empty()) ++seen[titles.back()];
    }
    // A title its category holds more than once is told apart by the page's number.
    const std::size_t start = entries.size() - titles.size();
    for (std::size_t i = 0; i < titles.size(); ++i) {
      PageEntry& entry = entries[start + i];
      if (!titles[i].empty() && seen[titles[i]] > 1) {
        entry.text += " (" + std::to_string(entry.page - first + 1) + ")";
      }
    }
  }
  for (PageEntry& entry : entries) {
    if (entry.text.size() > pageEntryWidth) entry.text.resize(pageEntryWidth);
  }
  return entries;
}

std::string LaidOutLine(std::span<const uint8_t> body, std::size_t at) {
  std::string line;
  uint32_t hidden = 0;
  auto put = [&](uint8_t character) {
    if (hidden > 0) {
      --hidden;
    } else {
      line.push_back(static_cast<char>(character));
    }
  };
  BodyWalk walk = StartBodyWalk(body);
  BodyEvent event;
  while (NextBodyEvent(walk, event)) {
    switch (event.kind) {
      case BodyEventKind::LineBreak:
      case BodyEventKind::StageEnd:
        if (event.position > at) return line;
        line.clear();
        break;
      case BodyEventKind::Character:
        put(event.character);
        break;
      case BodyEventKind::Repeat:
        for (int i = 0; i < event.count; ++i) put(event.character);
        break;
      case BodyEventKind::LinkOpen:
        hidden = HiddenArgumentLength(body, event);
        break;
      case BodyEventKind::LinkClose:
        hidden = 0;
        break;
      case BodyEventKind::Colour:
        break;
    }
  }
  return line;
}

std::vector<PageEntry> HitEntries(std::string_view pattern) {
  ViewerEngine& e = Engine();
  std::vector<PageEntry> entries;
  for (int p = 1; p <= e.pageCount; ++p) {
    uint32_t length = 0;
    FetchPage(static_cast<uint16_t>(p), length);
    if (e.readError) return entries;
    const std::span<const uint8_t> body(e.pageBuffer.data(),
                                        std::min<std::size_t>(e.bodyLength, e.pageBuffer.size()));
    const std::size_t at = FindFolded(body, pattern);
    if (at == std::string::npos) continue;
    const int k = CategoryOfPage(e.firstPage, e.categoryCount, p);
    const auto category = static_cast<std::size_t>(std::clamp(k, 1, int{maxCategories}));
    std::string text =
        console::FitText(PageLabel(e.categoryNames[category].View(), e.pageTitle.View(),
                                   p - e.firstPage[category] + 1),
                         hitLabelWidth);
    text += "  ";
    text += Trimmed(LaidOutLine(body, at));
    if (text.size() > pageEntryWidth) text.resize(pageEntryWidth);
    entries.push_back(
        PageEntry{static_cast<uint8_t>(category), static_cast<uint16_t>(p), std::move(text)});
  }
  return entries;
}

PageListColours PageColours() {
  const ViewerEngine& e = Engine();
  return PageListColours{e.frameColour, e.textColour, e.linkColour, e.currentLinkColour};
}

int PickPage(std::string_view title, std::string_view header, const std::vector<PageEntry>& entries,
             int selected, const PageListColours& colours) {
  ListRun run{entries, {}, static_cast<int>(entries.size()), 0, selected, 0, {}};
  run.texts.reserve(entries.size());
  for (const PageEntry& entry : entries) run.texts.push_back(entry.text);
  if (run.count < 1) return -1;
  run.rows = std::min(listRows, run.count);
  run.first = selected - run.rows / 2;
  for (;;) {
    run.Keep();
    DrawList(run, title, header, colours);
    console::ParkCursor();
    const platform::KeyCode read = platform::ReadKeyOrMouse();
    if (read.mouse != platform::MouseAction::None) {
      if (MouseOnList(run, read)) return run.selected;
      continue;
    }
    const uint8_t key = read.character;
    if (key == platform::keyEnter) return run.selected;
    if (key == platform::keyEsc) return -1;
    if (key == platform::keyBackSpace) {
      if (!run.typed.empty()) run.typed.pop_back();
      continue;
    }
    if (key != 0) {
      if (key < ' ' || key == 0x7F) continue;
      // The next entry that matches all typed characters; when none does, the character
      // alone, and when that finds nothing either the key is not taken.
      const std::string longer = run.typed + static_cast<char>(key);
      if (run.Find(longer)) {
        run.typed = longer;
      } else {
        ++run.selected;
        run.selected %= run.count;
        const std::string alone(1, static_cast<char>(key));
        if (run.Find(alone)) {
          run.typed = alone;
        } else {
          run.selected = (run.selected + run.count - 1) % run.count;
        }
      }
      continue;
    }
    run.typed.clear();
    switch (read.scanCode) {
      case platform::scanUp:
        --run.selected;
        break;
      case platform::scanDown:
        ++run.selected;
        break;
      case platform::scanPgUp:
        run.selected -= run.rows;
        run.first -= run.rows;
        break;
      case platform::scanPgDn:
        run.selected += run.rows;
        run.first += run.rows;
        break;
      case platform::scanHome:
      case platform::scanCtrlPgUp:
        run.selected = 0;
        break;
      case platform::scanEnd:
      case platform::scanCtrlPgDn:
        run.selected = run.count - 1;
        break;
      default:
        break;
    }
  }
}

bool ShowIndex() {
  ViewerEngine& e = Engine();
  const PageListColours colours = PageColours();
  const std::vector<PageEntry> entries = IndexEntries();
  if (e.readError) return false;
  uint32_t length = 0;
  FetchPage(e.currentPage, length);
  if (entries.empty() || e.readError) return false;
  int selected = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].page == e.currentPage) selected = static_cast<int>(i);
  }
  const std::string header =
      " " + std::to_string(entries.size()) + " pages. Type the start of a word to find it.";
  const int chosen = PickPage(" Index ", header, entries, selected, colours);
  if (chosen < 0) return false;
  const PageEntry& entry = entries[static_cast<std::size_t>(chosen)];
  if (entry.page == e.currentPage) return false;
  PushHistory();
  e.navigation.currentCategory = entry.category;
  e.currentPage = entry.page;
  FetchPage(e.currentPage, length);
  return true;
}

}  // namespace viewer
