// The viewer's key loop: link selection by arrows and letters, following links (with the
// special functions), paging through a category, history, bookmarks and the host's exit keys.
#include <algorithm>
#include <array>

#include "console/dos.h"
#include "console/input.h"
#include "console/screen.h"
#include "platform/key_codes.h"
#include "viewer/page_list.h"
#include "viewer/print.h"
#include "viewer/search.h"
#include "viewer/viewer.h"

namespace viewer {

namespace {

ViewerState& Nav() {
  return Engine().navigation;
}

uint8_t& SelectedOf(uint16_t page) {
  static_assert(maxPages < 65535);
  return Nav().pageLink[std::min<std::size_t>(page, maxPages)];
}

uint8_t& Selected() {
  return SelectedOf(Engine().currentPage);
}

std::size_t Index(int i) {
  return static_cast<std::size_t>(i);
}

bool HistorySlotHasPage() {
  const ViewerState& n = Nav();
  return n.history[Index(std::clamp<int>(n.historyIndex, 1, historySize))].page != 0;
}

// The shown position, as history and the forward stack record it.
HistoryEntry ShownPosition() {
  const uint16_t page = Engine().currentPage;
  return HistoryEntry{Nav().currentCategory, page, Selected(),
                      page != 0 && Nav().overlaidPage == page};
}

// Records the shown position in the next history slot.
void RecordPosition() {
  ViewerState& n = Nav();
  n.historyIndex = n.historyIndex >= historySize ? 1 : static_cast<uint8_t>(n.historyIndex + 1);
  n.history[n.historyIndex] = ShownPosition();
}

void ShowPosition(const HistoryEntry& position) {
  ViewerEngine& e = Engine();
  Nav().currentCategory =
      static_cast<uint8_t>(std::clamp<int>(position.category, 1, e.categoryCount));
  e.currentPage = position.page;
  SelectedOf(position.page) = position.link;
}

// Pushes the position that going back leaves, so that going forward can return to it.
void PushForward() {
  ViewerState& n = Nav();
  if (n.forwardCount == forwardSize) {
    std::copy(n.forward.begin() + 1, n.forward.end(), n.forward.begin());
    --n.forwardCount;
  }
  n.forward[n.forwardCount++] = ShownPosition();
}

// Returns to the position that the last step back left; the position left is recorded in the
// history without emptying the forward stack.
void GoForward() {
  ViewerState& n = Nav();
  const HistoryEntry position = n.forward[--n.forwardCount];
  RecordPosition();
  ShowPosition(position);
  // A page that a "+" link opened is drawn over the page it was opened from again: going back
  // from it led to that page, which is the one shown now.
  if (position.overlaid) {
    Engine().keepScreen = true;
    n.overlaidPage = position.page;
  }
}

void GoBack() {
  ViewerEngine& e = Engine();
  ViewerState& n = Nav();
  PushForward();
  n.historyIndex = static_cast<uint8_t>(std::clamp<int>(n.historyIndex, 1, historySize));
  const HistoryEntry slot = n.history[n.historyIndex];
  n.currentCategory = slot.category;
  e.currentPage = slot.page;
  SelectedOf(slot.page) = slot.link;
  n.historyIndex = n.historyIndex == 1 ? historySize : static_cast<uint8_t>(n.historyIndex - 1);
}

void MoveSelection(int link) {
  HighlightLink(false);
  Selected() = static_cast<uint8_t>(link);
  HighlightLink(true);
}

int Row(int link) {
  return Engine().linkRow[Index(link)];
}
int Column(int link) {
  return Engine().linkColumn[Index(link)];
}

// Down: on the nearest lower row holding links, the first link at or right of the selected
// link's column, else the last link of that row; the last link when no row is lower.
int LinkBelow(int link) {
  const int count = Engine().linkCount;
  const int r0 = Row(link), c0 = Column(link);
  int l = link + 1;
  while (l < count && Row(l) <= r0) ++l;
  const int r1 = Row(l);
  while (Column(l) < c0 && l < count && Row(l + 1) == r1) ++l;
  return l;
}

// Up: on the nearest higher row holding links, the last link at or left of the column, else the
// first link of that row; link 1 when no row is higher.
int LinkAbove(int link) {
  const int r0 = Row(link), c0 = Column(link);
  int l = link - 1;
  while (l > 1 && Row(l) >= r0) --l;
  const int r1 = Row(l);
  while (l > 1 && Column(l) > c0 && Row(l - 1) == r1) --l;
  return l;
}

void LetterNavigation(uint8_t letter) {
  const int count = Engine().linkCount;
  const int start = std::clamp<int>(Selected(), 1, count);
  auto matches = [&](int l) {
    return LinkText(l, false).find(static_cast<char>(letter)) != std::string::npos;
  };
  int found = 0;
  for (int l = start + 1; l <= count && found == 0; ++l) {
    if (matches(l)) found = l;
  }
  for (int l = 1; l <= start && found == 0; ++l) {
    if (matches(l)) found = l;
  }
  if (found != 0 && found != Selected()) MoveSelection(found);
}

bool TrustCommands() {
  return platform::GetEnvironment("CORVIL_TRUST_COMMANDS") == "1";
}

// Writes text from the top-left of the page window's interior onwards, every byte as its glyph,
// wrapping at the interior's right edge; the rest of the last row is cleared. When the text does
// not fit in the interior it uses the whole screen. False when it does not fit there either.
bool ShowQuestion(std::string_view text, uint8_t attribute) {
  const ViewerEngine& e = Engine();
  int left = e.x1 + 1, top = e.y1 + 1;
  int width = e.x2 - e.x1 - 1, height = e.y2 - e.y1 - 1;
  if (width < 1 || height < 1 ||
      text.size() > static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    left = 1;
    top = 1;
    width = console::screenColumns;
    height = console::screenRows;
    if (text.size() > static_cast<std::size_t>(width * height)) return false;
  }
  std::size_t rows =
      (text.size() + static_cast<std::size_t>(width) - 1) / static_cast<std::size_t>(width);
  for (std::size_t r = 0; r < rows; ++r) {
    std::string line(
        text.substr(r * static_cast<std::size_t>(width), static_cast<std::size_t>(width)));
    line.resize(static_cast<std::size_t>(width), ' ');
    console::WriteDirect(attribute, left, top + static_cast<int>(r), line);
  }
  return true;
}

// True when the reader allowed command in this file earlier in this run.
bool Allowed(std::string_view command) {
  const ViewerEngine& e = Engine();
  for (const auto& [file, allowed] : e.allowedCommands) {
    if (file == e.fileName && allowed == command) return true;
  }
  return false;
}

// The question and the refusal are drawn in black on light grey, the reverse video of a
// monochrome display, whatever colours the file gives its links: a file cannot hide them.
constexpr uint8_t questionAttribute = 0x70;

enum class Answer : uint8_t { Run = 0, No = 1, Refused = 2 };

// Asks before a link's command runs for the first time in this file; only a key pressed while
// the question is on the screen answers it. A command that could not run as shown is refused
// on the question's row, which waits for a key.
Answer AskToRun(std::string_view command) {
  if (!IsRunnableCommand(command)) {
    (void)ShowQuestion(" Command refused (control character). Any key to return..",
                       questionAttribute);
    platform::FlushKeyboard();
    (void)platform::ReadKey();
    return Answer::Refused;
  }
  if (TrustCommands() || Allowed(command)) return Answer::Run;
  const std::string question = " Run: " + std::string(command) + " (Y/N)? ";
  if (!ShowQuestion(question, questionAttribute)) return Answer::No;
  platform::FlushKeyboard();
  for (;;) {
    platform::KeyCode key = platform::ReadKey();
    uint8_t c = key.character;
    if (c == 'Y' || c == 'y') return Answer::Run;
    // Esc answers no as well, so the question can always be left.
    if (c == 'N' || c == 'n' || c == platform::keyEsc) return Answer::No;
  }
}

void RunLinkCommand(int link, uint8_t code) {
  ViewerEngine& e = Engine();
  std::string command = LinkText(link, true);
  // The command processor skips the blanks in front of a command: the question shows the
  // command without them, as it runs.
  command.erase(0, command.find_first_not_of(' '));
  uint8_t result = 1;
  const bool asked = !TrustCommands() && !Allowed(command);
  const Answer answer = AskToRun(command);
  // After a no nothing ran: no wait for a key, and the selection stays on the link.
  if (answer == Answer::No) return;
  if (answer == Answer::Run) {
    result = console::RunCommand(command);
    if (asked) e.allowedCommands.emplace_back(e.fileName, command);
  }
  // A refusal has had its wait.
  const bool wait = code == commandWaitThenNext || code == commandWait || result != 0;
  if (wait && answer != Answer::Refused) console::WaitAnyKey();
  if ((code == commandWaitThenNext || code == commandNext) && link + 1 <= e.linkCount) {
    Selected() = static_cast<uint8_t>(link + 1);
  }
}

// True when text in attribute would not show: the same colour in front and behind on a colour
// display (with bit 7 as blink or as a bright background), or black on black on a monochrome one.
bool HidesText(uint8_t attribute) {
  if (!console::IsColourDisplay()) return (attribute & 0x77) == 0;
  const int foreground = attribute & 0x0F;
  return foreground == ((attribute >> 4) & 0x07) || foreground == (attribute >> 4);
}

// The command line is drawn in the selected link's colour; where the file's colours would hide
// what is typed there, in the question's colours, since Enter runs whatever stands on it.
void CommandPrompt() {
  ViewerEngine& e = Engine();
  console::TextAttr(HidesText(e.currentLinkColour) ? questionAttribute : e.currentLinkColour);
  console::GotoXY(1, 1);
  console::ClrEol();
  console::WriteLine(" DOS command, or <Enter> for shell");
  console::ClrEol();
  console::WriteText(" >");
  console::DosShell();
}

enum class Follow : uint8_t { Stay = 0, Redraw = 1, ReturnToHost = 2 };

Follow FollowLink() {
  ViewerEngine& e = Engine();
  ViewerState& n = Nav();
  const int link = Selected();
  if (link < 1 || link > e.linkCount) return Follow::Stay;
  const uint32_t at = e.linkStart[Index(link)];  // 1-based position of the LinkMark
  BodyWalk walk = StartBodyWalk(std::span<const uint8_t>(e.pageBuffer.data(), e.bodyLength));
  walk.next = at - 1;
  BodyEvent open;
  if (!NextBodyEvent(walk, open) || open.kind != BodyEventKind::LinkOpen) return Follow::Stay;
  if (open.keepScreen) e.keepScreen = true;

  if (open.category == specialCategory) {
    const uint8_t code = open.page;
    if (code == specialGoBack) {
      if (HistorySlotHasPage()) GoBack();
    } else if (code >= firstUserFunction && code <= lastUserFunction) {
      e.viewerResult.Assign(std::string{static_cast<char>(0xFF), static_cast<char>(code)});
      return Follow::ReturnToHost;
    } else if (IsCommandCode(code)) {
      RunLinkCommand(link, code);
    } else if (code == commandPrompt) {
      CommandPrompt();
    } else if (code >= printAllPages && code <= printCurrentPage) {
      const char scopes[] = {'A', 'C', 'P'};
      PrintPages(scopes[code - printAllPages]);
    }
    return Follow::Redraw;
  }

  const int category = open.category == currentCategoryByte ? n.currentCategory : open.category;
  if (category < 1 || category > e.categoryCount) return Follow::Stay;
  const int target = open.page == rememberedPageByte ? n.categoryPage[Index(category)]
                                                     : e.firstPage[Index(category)] + open.page - 1;
  if (target == e.currentPage) return Follow::Stay;
  PushHistory();
  n.currentCategory = static_cast<uint8_t>(category);
  e.currentPage = static_cast<uint16_t>(std::min(target, int{maxPages}));
  n.overlaidPage = open.keepScreen ? e.currentPage : 0;
  return Follow::Redraw;
}

// The link whose text covers the screen cell (column, row), or 0.
int LinkAtCell(int column, int row) {
  const ViewerEngine& e = Engine();
  const int interiorColumn = column - e.x1, interiorRow = row - e.y1;
  for (int l = 1; l <= e.linkCount && l <= maxLinks; ++l) {
    const int first = Column(l);
    const auto length = static_cast<int>(LinkText(l, false).size());
    if (Row(l) == interiorRow && interiorColumn >= first && interiorColumn < first + length) {
      return l;
    }
  }
  return 0;
}

// A mouse event as the key it stands for: the wheel pages (PgUp, PgDn); a click selects a link
// and a click on the selected link, or a double click on any, follows it (Enter). False when it
// stands for no key (a click that only selected, or one beside the links).
bool MouseKey(const platform::KeyCode& event, uint8_t& key, uint8_t& scan) {
  key = 0;
  bool& followed = Engine().clickFollowed;
  const bool secondOfFollowing = followed && event.mouse == platform::MouseAction::DoubleClick;
  followed = false;
  if (secondOfFollowing) return false;
  if (event.mouse == platform::MouseAction::WheelUp) {
    scan = platform::scanPgUp;
    return true;
  }
  if (event.mouse == platform::MouseAction::WheelDown) {
    scan = platform::scanPgDn;
    return true;
  }
  const int link = LinkAtCell(event.column, event.row);
  if (link == 0) return false;
  const bool selected = link == Selected();
  if (!selected) MoveSelection(link);
  if (event.mouse == platform::MouseAction::DoubleClick || selected) {
    followed = event.mouse == platform::MouseAction::Click;
    key = platform::keyEnter;
    return true;
  }
  return false;
}

bool InText(std::string_view set, uint8_t key) {
  return set.find(static_cast<char>(key)) != std::string_view::npos;
}

// What a key did to the loop: draw the page again, keep the screen as it is, leave with Esc as
// the viewer's result, or return at once (a link handed control back to the host).
enum class KeyOutcome : uint8_t { Redraw = 0, Keep = 1, LeaveWithEsc = 2, Return = 3 };

// A key's action: the ordinary byte or the scan code it was read as. Each action checks its own
// condition and keeps the screen when the key does nothing here.
using KeyAction = KeyOutcome (*)(uint8_t key);

// One row of a key table: the keys first..last take the action.
struct KeyBinding {
  uint8_t first = 0;
  uint8_t last = 0;
  KeyAction action = nullptr;
};

// The selected link's next neighbour, when there is one.
bool HasNextLink(int selected) {
  return selected >= 0 && selected + 1 <= maxLinks && Engine().linkStart[Index(selected + 1)] != 0;
}

// Moves the selection and keeps the page.
KeyOutcome Select(int link) {
  MoveSelection(link);
  return KeyOutcome::Keep;
}

// --- Ordinary keys

KeyOutcome BackSpaceKey(uint8_t) {
  if (!HistorySlotHasPage()) return KeyOutcome::Keep;
  GoBack();
  return KeyOutcome::Redraw;
}

KeyOutcome TabKey(uint8_t) {
  return HasNextLink(Selected()) ? Select(Selected() + 1) : KeyOutcome::Keep;
}

KeyOutcome EnterKey(uint8_t) {
  if (Engine().linkCount <= 0) return KeyOutcome::Keep;
  switch (FollowLink()) {
    case Follow::ReturnToHost:
      return KeyOutcome::Return;
    case Follow::Redraw:
      return KeyOutcome::Redraw;
    case Follow::Stay:
      break;
  }
  return KeyOutcome::Keep;
}

KeyOutcome EscKey(uint8_t) {
  return KeyOutcome::LeaveWithEsc;
}

KeyOutcome LetterKey(uint8_t key) {
  if (Engine().linkCount <= 1) return KeyOutcome::Keep;
  LetterNavigation(key);
  return KeyOutcome::Keep;
}

constexpr std::array<KeyBinding, 5> characterKeys = {{
    {'A', 'Z', LetterKey},
    {platform::keyBackSpace, platform::keyBackSpace, BackSpaceKey},
    {platform::keyTab, platform::keyTab, TabKey},
    {platform::keyEnter, platform::keyEnter, EnterKey},
    {platform::keyEsc, platform::keyEsc, EscKey},
}};

// --- Extended keys, by scan code

KeyOutcome PageUpKey(uint8_t) {
  ViewerEngine& e = Engine();
  if (e.currentPage <= e.pageFirst) return KeyOutcome::Keep;
  --e.currentPage;
  return KeyOutcome::Redraw;
}

KeyOutcome PageDownKey(uint8_t) {
  ViewerEngine& e = Engine();
  if (e.currentPage >= e.pageLast) return KeyOutcome::Keep;
  ++e.currentPage;
  return KeyOutcome::Redraw;
}

// Right goes to the next link; Down to the link below (the next one from no link or link 0).
KeyOutcome NextLinkKey(uint8_t scan) {
  const int selected = Selected();
  if (!HasNextLink(selected)) return KeyOutcome::Keep;
  return Select(scan == platform::scanRight || selected < 1 ? selected + 1 : LinkBelow(selected));
}

// Left goes to the previous link; Up to the link above (the previous one past the last link).
KeyOutcome PreviousLinkKey(uint8_t scan) {
  const int selected = Selected();
  if (selected <= 1) return KeyOutcome::Keep;
  return Select(scan == platform::scanLeft || selected > Engine().linkCount ? selected - 1
                                                                            : LinkAbove(selected));
}

KeyOutcome ShiftTabKey(uint8_t) {
  return Selected() > 1 ? Select(Selected() - 1) : KeyOutcome::Keep;
}

KeyOutcome HomeKey(uint8_t) {
  return Selected() > 1 ? Select(1) : KeyOutcome::Keep;
}

KeyOutcome EndKey(uint8_t) {
  const int count = Engine().linkCount;
  return Selected() < count ? Select(count) : KeyOutcome::Keep;
}

KeyOutcome BackKey(uint8_t) {
  return BackSpaceKey(0);
}

KeyOutcome ForwardKey(uint8_t) {
  if (Nav().forwardCount == 0) return KeyOutcome::Keep;
  GoForward();
  return KeyOutcome::Redraw;
}

// Ctrl-F1..F10 go to their bookmark, when it is set and is not the page shown.
KeyOutcome GoToBookmarkKey(uint8_t scan) {
  ViewerEngine& e = Engine();
  ViewerState& n = Nav();
  const Bookmark mark = n.bookmarks[Index(scan - platform::scanCtrlF1 + 1)];
  if (mark.category == 0 || (mark.category == n.currentCategory && mark.page == e.currentPage)) {
    return KeyOutcome::Keep;
  }
  PushHistory();
  n.currentCategory = static_cast<uint8_t>(std::clamp<int>(mark.category, 1, e.categoryCount));
  e.currentPage = mark.page;
  return KeyOutcome::Redraw;
}

// Alt-F1..F10 set their bookmark to the page shown.
KeyOutcome SetBookmarkKey(uint8_t scan) {
  ViewerEngine& e = Engine();
  ViewerState& n = Nav();
  n.bookmarks[Index(scan - platform::scanAltF1 + 1)] = Bookmark{n.currentCategory, e.currentPage};
  e.keepScreen = true;
  return KeyOutcome::Redraw;
}

KeyOutcome FirstPageKey(uint8_t) {
  ViewerEngine& e = Engine();
  if (e.currentPage <= e.pageFirst) return KeyOutcome::Keep;
  e.currentPage = e.firstPage[Nav().currentCategory];
  return KeyOutcome::Redraw;
}

KeyOutcome LastPageKey(uint8_t) {
  ViewerEngine& e = Engine();
  if (e.currentPage >= e.pageLast) return KeyOutcome::Keep;
  e.currentPage = e.pageLast;
  return KeyOutcome::Redraw;
}

KeyOutcome ContentsKey(uint8_t) {
  ViewerState& n = Nav();
  if (n.currentCategory == 1) return KeyOutcome::Keep;
  PushHistory();
  n.currentCategory = 1;
  Engine().currentPage = n.categoryPage[1];
  return KeyOutcome::Redraw;
}

KeyOutcome PrintKey(uint8_t) {
  ViewerEngine& e = Engine();
  if (e.currentPage > e.pageCount) return KeyOutcome::Keep;
  PrintMenu();
  e.keepScreen = true;
  return KeyOutcome::Redraw;
}

KeyOutcome FindKey(uint8_t) {
  if (Engine().currentPage > Engine().pageCount) return KeyOutcome::Keep;
  return FindPrompt() ? KeyOutcome::Redraw : KeyOutcome::LeaveWithEsc;
}

KeyOutcome FindNextKey(uint8_t) {
  if (Engine().currentPage >= Engine().pageCount) return KeyOutcome::Keep;
  SearchForward();
  return KeyOutcome::Redraw;
}

KeyOutcome IndexKey(uint8_t) {
  (void)ShowIndex();
  return KeyOutcome::Redraw;
}

KeyOutcome HitListKey(uint8_t) {
  HitList();
  return KeyOutcome::Redraw;
}

constexpr std::array<KeyBinding, 21> extendedKeys = {{
    {platform::scanPgUp, platform::scanPgUp, PageUpKey},
    {platform::scanPgDn, platform::scanPgDn, PageDownKey},
    {platform::scanRight, platform::scanRight, NextLinkKey},
    {platform::scanDown, platform::scanDown, NextLinkKey},
    {platform::scanUp, platform::scanUp, PreviousLinkKey},
    {platform::scanLeft, platform::scanLeft, PreviousLinkKey},
    {platform::scanShiftTab, platform::scanShiftTab, ShiftTabKey},
    {platform::scanAltLeft, platform::scanAltLeft, BackKey},
    {platform::scanAltRight, platform::scanAltRight, ForwardKey},
    {platform::scanHome, platform::scanHome, HomeKey},
    {platform::scanEnd, platform::scanEnd, EndKey},
    {platform::scanCtrlF1, platform::scanCtrlF10, GoToBookmarkKey},
    {platform::scanAltF1, platform::scanAltF10, SetBookmarkKey},
    {platform::scanCtrlPgUp, platform::scanCtrlPgUp, FirstPageKey},
    {platform::scanCtrlPgDn, platform::scanCtrlPgDn, LastPageKey},
    {platform::scanF1, platform::scanF1, ContentsKey},
    {platform::scanF2, platform::scanF2, PrintKey},
    {platform::scanF3, platform::scanF3, FindKey},
    {platform::scanF4, platform::scanF4, FindNextKey},
    {platform::scanF5, platform::scanF5, IndexKey},
    {platform::scanShiftF3, platform::scanShiftF3, HitListKey},
}};

// The action of the table's row for the key; a key no row takes keeps the screen.
template <std::size_t N>
KeyOutcome RunKey(const std::array<KeyBinding, N>& table, uint8_t key) {
  for (const KeyBinding& binding : table) {
    if (key >= binding.first && key <= binding.last) return binding.action(key);
  }
  return KeyOutcome::Keep;
}

// The scan code of an extended key: the next pre-typed byte, or one more key read when the
// pre-typed keys end after its 0.
uint8_t TypedScanCode(const std::string& keys, std::size_t& next) {
  if (next < keys.size()) return static_cast<uint8_t>(keys[next++]);
  platform::KeyCode more = platform::ReadKey();
  return more.character != 0 ? more.character : more.scanCode;
}

// How often the host's check runs while the viewer waits for a key, in milliseconds.
constexpr int32_t hostCheckMs = 50;

// Waits for a key, asking the host's check (when there is one) before and then every
// hostCheckMs; true when the check asks for a new drawing before a key came.
bool HostWantsDrawing() {
  ViewerEngine& e = Engine();
  if (e.hostCheck == nullptr) return false;
  for (;;) {
    if (e.hostCheck(e.hostContext)) return true;
    if (platform::IdleWait(hostCheckMs, nullptr, nullptr)) return false;
  }
}

}  // namespace

void PushHistory() {
  RecordPosition();
  Nav().forwardCount = 0;
}

void RunViewer(uint8_t category, std::string keys) {
  ViewerEngine& e = Engine();
  ViewerState& n = Nav();
  if (!e.helpFileOpen) {
    e.viewerResult.Assign("\x1B");
    return;
  }
  e.readError = false;
  e.revealDelay = 0;
  if (category >= 1 && category <= e.categoryCount) n.currentCategory = category;
  n.currentCategory = static_cast<uint8_t>(std::clamp<int>(n.currentCategory, 1, e.categoryCount));
  e.currentPage = n.categoryPage[n.currentCategory];
  bool redraw = keys.empty();
  std::size_t next = 0;  // keys[next] is the next pre-typed key

  for (;;) {
    e.pageLast = static_cast<uint16_t>(
        LastPageOfCategory(e.firstPage, e.categoryCount, e.pageCount, n.currentCategory));
    if (e.currentPage > e.pageLast) e.currentPage = e.pageLast;
    if (e.currentPage < 1) e.currentPage = 1;
    if (redraw) {
      // A page drawn alone is no longer over the page it was opened from.
      if (!e.keepScreen) n.overlaidPage = 0;
      DrawPage();
      DrawHostNotice();
    }
    if (e.showHit) ShowHit();
    n.categoryPage[n.currentCategory] = e.currentPage;
    console::ParkCursor();
    if (category == 255 && next >= keys.size()) return;
    e.keepScreen = false;
    if (e.readError) return;

    uint8_t key = 0;
    const bool typed = next < keys.size();
    platform::KeyCode read;
    if (typed) {
      key = static_cast<uint8_t>(keys[next++]);
    } else {
      if (HostWantsDrawing()) {
        e.viewerResult.Assign(reloadResult);
        return;
      }
      read = platform::ReadKeyOrMouse();
      key = read.character;
      if (key >= 'a' && key <= 'z') key = static_cast<uint8_t>(key - 'a' + 'A');
    }
    HideHit();  // a shown search hit lasts until this key
    if (read.mouse == platform::MouseAction::None) e.clickFollowed = false;
    if (read.mouse != platform::MouseAction::None && !MouseKey(read, key, read.scanCode)) {
      redraw = false;
      continue;
    }

    KeyOutcome outcome = KeyOutcome::Keep;
    if (key != 0) {
      if (InText(e.exitChars.View(), key)) {
        e.viewerResult.Assign(std::string(1, static_cast<char>(key)));
        return;
      }
      outcome = RunKey(characterKeys, key);
    } else {
      const uint8_t scan = typed ? TypedScanCode(keys, next) : read.scanCode;
      if (InText(e.exitScanCodes.View(), scan)) {
        e.viewerResult.Assign(std::string{'\0', static_cast<char>(scan)});
        return;
      }
      outcome = RunKey(extendedKeys, scan);
    }
    if (outcome == KeyOutcome::Return) return;
    if (outcome == KeyOutcome::LeaveWithEsc) break;
    redraw = outcome == KeyOutcome::Redraw;
  }
  e.viewerResult.Assign("\x1B");
}

}  // namespace viewer
