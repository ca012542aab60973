// The viewer engine: the open compiled help file with its tables, the fetched page, the page
// display and the key loop with its navigation state. One instance per program; hosts (the
// runtime viewer, the authoring tool) and the compiler reach it through Engine() and the
// operations below.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "viewer/help_format.h"

namespace viewer {

inline constexpr int historySize = 20;
inline constexpr int forwardSize = 20;
inline constexpr int bookmarkCount = 10;

// Memory the engine's two start-up tables need (category names and the selected-link table).
inline constexpr uint32_t engineTableBytes = 5302;

struct HistoryEntry {
  uint8_t category = 1;
  uint16_t page = 0;  // 0: empty slot
  uint8_t link = 0;
  bool overlaid = false;  // the page was drawn over the one it was opened from (a "+" link)
  bool operator==(const HistoryEntry&) const = default;
};

struct Bookmark {
  uint8_t category = 0;  // 0: not set
  uint16_t page = 0;
  bool operator==(const Bookmark&) const = default;
};

// The navigation state of one file, as a host copies it out and back in. Tables are 1-based:
// entry 0 is unused.
struct ViewerState {
  uint8_t currentCategory = 1;
  uint8_t historyIndex = 1;  // 1..20, the slot of the most recent position
  std::array<HistoryEntry, historySize + 1> history{};
  std::array<uint16_t, maxCategories + 1> categoryPage{};  // remembered page per category
  std::array<uint8_t, maxPages + 1> pageLink{};            // selected link per page
  std::array<Bookmark, bookmarkCount + 1> bookmarks{};
  // Positions that going back left, most recent last (forward[forwardCount - 1]); going forward
  // pops them, every other jump empties the stack. The oldest is dropped when it is full.
  std::array<HistoryEntry, forwardSize> forward{};
  uint8_t forwardCount = 0;
  // The page shown, when a "+" link drew it over the page it was opened from (0: none), so that
  // going forward to it again draws it the same way.
  uint16_t overlaidPage = 0;
  bool operator==(const ViewerState&) const = default;
};

// The interior cell a character byte of the page body was laid out in; row 0: not drawn.
struct DrawnCell {
  uint8_t row = 0;
  uint8_t column = 0;
};

// A screen cell whose attribute a shown search hit changed, with the attribute it had.
struct ChangedCell {
  uint16_t offset = 0;  // byte offset of the attribute in video memory
  uint8_t attribute = 0;
};

// One cell of the off-screen page image.
struct ImageCell {
  uint8_t character = ' ';
  uint8_t attribute = 0x07;
  bool operator==(const ImageCell&) const = default;
};

// The off-screen page image: interior rows of interior columns.
using PageImage = std::array<std::array<ImageCell, maxInteriorColumns>, maxInteriorRows>;

// What laying out a page needs: its body, the window's interior and the page's colours.
struct PageLayoutInput {
  std::span<const uint8_t> body;
  int rows = 0;
  int columns = 0;
  uint8_t textColour = 0x07, linkColour = 0x0F, currentLinkColour = 0x70;
  bool colourDisplay = true;   // the colour values of colour marks, else their mono values
  uint32_t selectedStart = 0;  // 1-based body position of the selected link's mark; 0: none
};

// One stage of a laid-out page: the image when it is revealed (what the earlier stages left
// where this one wrote nothing), and its pause.
struct PageStage {
  PageImage image{};
  uint16_t delay = 0;  // milliseconds between reveal steps and after the stage
  bool ended = true;   // the stage ends with a stage end (else the body just stopped)
};

// Called for each stage as soon as it is laid out, in order.
using PageStageSink = void (*)(const PageStage& stage, void* context);

// Where a page's links begin and where each character byte of its body was put.
struct PageLayout {
  std::array<uint8_t, maxLinks + 2> linkRow{};
  std::array<uint8_t, maxLinks + 2> linkColumn{};
  std::array<DrawnCell, maxTextPart + 1> drawnCell{};
};

// Lays out a page body stage by stage without drawing anything: each stage goes to the sink
// (a body that does not end with a stage end gives a last stage with ended false and the pause
// of the stage before it).
PageLayout LayOutPage(const PageLayoutInput& input, PageStageSink sink, void* context);

struct ViewerEngine {
  // --- The open file (loader)
  bool helpFileOpen = false;
  platform::FileHandle file = platform::noFile;
  std::string fileBytes;  // the whole file, when it was opened from memory (file is then none)
  std::string fileName;   // the name last opened (as given, DOS form)
  uint32_t fileSize = 0;
  uint8_t x1 = 1, y1 = 1, x2 = 80, y2 = 25;  // current window
  uint8_t categoryCount = 0;
  uint16_t pageCount = 0;
  uint32_t categoryTableOffset = 0;
  uint32_t pageIndexOffset = 0;
  FirstPageTable firstPage{};
  CategoryNameTable categoryNames{};
  PageAttributes defaultPageAttributes = viewer::defaultPageAttributes;

  // --- Navigation
  ViewerState navigation;
  BoundedText<maxSearchText> searchText;
  bool keepScreen = false;

  // --- The fetched page
  uint8_t frameColour = 0x17, textColour = 0x17, linkColour = 0x1E, currentLinkColour = 0x5E;
  uint8_t borderStyle = 2;
  BoundedText<maxTitle> pageTitle;                // effect byte included
  std::array<uint8_t, maxTextPart> pageBuffer{};  // body position p is pageBuffer[p - 1]
  uint32_t bodyLength = 0;
  std::array<uint32_t, maxLinks + 2> linkStart{};  // 1-based body positions, 0: no link
  uint16_t linkCount = 0;
  bool readError = false;

  // --- Display
  uint16_t currentPage = 1;
  uint16_t pageFirst = 1;
  uint16_t pageLast = 1;
  int imageRows = 0, imageColumns = 0;
  PageImage pageImage{};
  std::array<uint8_t, maxLinks + 2> linkRow{};     // interior row of each link's first cell
  std::array<uint8_t, maxLinks + 2> linkColumn{};  // interior column of it
  uint16_t revealDelay = 0;
  std::array<DrawnCell, maxTextPart + 1> drawnCell{};  // per 1-based body position

  // --- The search hit shown on the page until the next key
  bool showHit = false;               // the next drawing of the page shows the hit of searchText
  std::vector<ChangedCell> hitCells;  // cells recoloured for it

  // --- Host interface
  BoundedText<80> exitChars;
  BoundedText<80> exitScanCodes;
  BoundedText<2> viewerResult;
  bool showCategoryInTitle = false;

  // --- Printing (used by the print module)
  int linesPerPage = 66;
  std::string linkOnCode =
      "\x1B"
      "E";
  std::string linkOffCode =
      "\x1B"
      "F";

  // --- The mouse: the last click followed a link, so the double click it starts is not taken
  // again on the page that came up
  bool clickFollowed = false;

  // --- A host that follows the file as it changes (a live view): asked while the viewer waits
  // for a key, it may put a new version in place (ReloadHelpBytes) and change the notice; true
  // ends the key loop with reloadResult, so that the page is drawn again. The notice is drawn on
  // screen row 25 in reverse video over every page until the host clears it.
  bool (*hostCheck)(void* context) = nullptr;
  void* hostContext = nullptr;
  std::string hostNotice;  // code page 437, at most 80 characters shown
  // The next drawing of the shown page is whole: no reveal effect and no pauses.
  bool drawWhole = false;

  // --- Commands of this run that the reader allowed, per file (name, command)
  std::vector<std::pair<std::string, std::string>> allowedCommands;
};

// The one engine.
ViewerEngine& Engine();

// Program start: checks that the tables fit ("Not enough memory to run program." ends the
// program otherwise), claims them and sets the start values.
void InitViewer();
// Back to the start values, closing any open file (tests).
void ResetViewer();

// Opens a compiled help file, asking for another name while none can be opened; on success
// helpFileOpen is true and name holds the name finally opened. Esc at the prompt gives up
// (the prompt box stays on the screen for the caller to remove).
void OpenHelpFile(std::string& name);
// How opening a help file without asking went.
enum class [[nodiscard]] OpenResult : uint8_t{
    Ok = 0,
    NotFound = 1,    // the file cannot be opened
    NotValid = 2,    // not a compiled help file, or its header or tables are out of bounds
    ReadFailed = 3,  // the category table cannot be read
};
// Opens name as OpenHelpFile does but shows nothing and asks for nothing (tools): on Ok the
// file is open with a fresh navigation state; otherwise no file is open.
OpenResult OpenHelpFileQuietly(std::string_view name);
// Opens the compiled file held in bytes as OpenHelpFileQuietly opens a file; name is what the
// viewer calls it (the allowed commands of a file are kept by it).
OpenResult OpenHelpBytes(std::string_view name, std::string bytes);
// Puts bytes, a new version of the open file, in its place and keeps the reader's place: the
// same category (by name) and page, or the last page of that category when the page is gone,
// or the first category; the shown page's selected link where it still exists; history, the
// forward stack and bookmarks where their categories and pages still exist, the rest dropped.
// The shown page is drawn whole next time, unless it changed. On a file that is not valid the
// old one stays and the result says why.
OpenResult ReloadHelpBytes(std::string bytes);
// What the key loop leaves in viewerResult when the host's check asks for a new drawing.
inline constexpr std::string_view reloadResult{"\xFF\x00", 2};
// Closes the open file, if any.
void CloseHelpFile();
// Loads page into pageTitle, pageBuffer, the colours and the link list; length receives the
// body length. On failure "Error reading help file" is shown and readError set.
void FetchPage(uint16_t page, uint32_t& length);
// FetchPage without the message: false (readError untouched, the buffers as they were or partly
// loaded) when the page cannot be read.
bool ReadPage(uint16_t page, uint32_t& length);
// 255 for "SPECIAL", the category whose name equals name exactly, or 0.
uint8_t FindCategory(std::string_view name);

// Page display.
void DrawPage();
// DrawPage for the page already fetched: its window, then its stages.
void DrawFetchedPage();
void OpenPageWindow();
void RevealStage();
void HighlightLink(bool selected);
// The host's notice on screen row 25, black on light grey (the reverse video of both displays),
// when there is one.
inline constexpr uint8_t hostNoticeAttribute = 0x70;
void DrawHostNotice();
// Text of link n (1-based) of the fetched page.
std::string LinkText(int n, bool withArgument);

// The key loop. category 1..categoryCount shows that category, 255 selects display-only mode,
// any other value keeps the current one. keys are pre-typed keys (0, scan for extended keys).
void RunViewer(uint8_t category, std::string keys);

// Navigation steps shared with printing and searching: PushHistory records the shown position
// (currentCategory, currentPage and its selected link) before a jump, and empties the forward
// stack.
void PushHistory();

// The order of the steps of a reveal effect: rows (effects 1, 2) or columns (3..6), 1-based;
// empty for effects that show everything at once.
std::vector<int> RevealOrder(RevealEffect effect, int rows, int columns);
// The scroll-bar thumb row of page within first..last in a window of the given interior height
// (0 for a category of one page).
int ThumbRow(int page, int first, int last, int height);

}  // namespace viewer
