// The viewer host with its two saved views.
#include "author/viewer_host.h"

#include <array>

#include "console/input.h"
#include "console/screen.h"
#include "platform/key_codes.h"
#include "platform/platform.h"

namespace author {
namespace {

HostState host;

// Ctrl-C, Ctrl-G, Ctrl-N, Ctrl-P, Ctrl-R, Ctrl-T.
constexpr std::string_view hostExitChars = "\x03\x07\x0E\x10\x12\x14";
// Alt-E, Alt-R, Alt-D, Alt-U, Alt-P, Alt-S, Alt-X, Alt-F1.
constexpr std::string_view hostExitScans = "\x12\x13\x20\x16\x19\x1F\x2D\x68";
constexpr std::string_view commandScans = "\x12\x13\x20\x16\x19\x1F\x2D";

// Two saved states' large tables: categoryPage and pageLink.
constexpr uint32_t savedTableBytes = 2 * (viewer::maxCategories * 2 + viewer::maxPages);

void OpenFor(ViewKind kind) {
  viewer::ViewerEngine& engine = viewer::Engine();
  std::string name = host.viewerFileName;
  viewer::OpenHelpFile(name);
  host.viewerFileName = name;
  const bool open = engine.helpFileOpen;
  host.helpLoaded = kind == ViewKind::Help && open;
  host.authorLoaded = kind == ViewKind::Author && open;
  if (kind == ViewKind::Help) {
    if (host.helpStateValid && open) engine.navigation = host.helpState;
    host.helpStateValid = open;
  } else if (kind == ViewKind::Author) {
    if (host.authorStateValid && open) engine.navigation = host.authorState;
    host.authorStateValid = open;
  }
}

void GoToCategoryPrompt() {
  viewer::ViewerEngine& engine = viewer::Engine();
  console::Window(engine.x1 + 1, engine.y1 + 1, engine.x2 - 1, engine.y2 - 1);
  console::GotoXY(1, 1);
  console::TextAttr(engine.currentLinkColour);
  console::WriteText(" Go to category : ");
  console::ClrEol();
  const uint8_t current = engine.navigation.currentCategory;
  std::string name;
  if (current >= 1 && current <= engine.categoryCount) {
    name = std::string(engine.categoryNames[current].View());
  }
  if (console::EditLine(name, 12)) {
    engine.navigation.currentCategory = viewer::FindCategory(console::UpperCase(name));
  }
  console::RestoreScreen();
}

}  // namespace

HostState& Host() {
  return host;
}

void ResetHost() {
  const bool claimed = host.tablesClaimed;
  host = HostState{};
  host.tablesClaimed = claimed || platform::ClaimMemory(savedTableBytes);
}

void ForgetLoadedFiles() {
  host.helpLoaded = false;
  host.authorLoaded = false;
  host.authorStateValid = false;
}

int ShowInViewer(ViewKind kind, uint8_t category) {
  viewer::ViewerEngine& engine = viewer::Engine();
  console::ConsoleState& con = console::Console();
  const bool mono = con.forceMono;
  console::SaveScreen();
  engine.exitChars.Assign(hostExitChars);
  engine.exitScanCodes.Assign(hostExitScans);
  if (kind == ViewKind::Other || (kind == ViewKind::Help && !host.helpLoaded) ||
      (kind == ViewKind::Author && !host.authorLoaded)) {
    OpenFor(kind);
  }
  // Without a file nothing is shown; the editor is the sound place to go back to.
  if (!engine.helpFileOpen) return 1;
  if (kind == ViewKind::Help) {
    console::StatusLine("  F1-Contents    BackSpace-Previous    Esc-QuitHelp");
  }
  console::SaveScreen();
  std::string result;
  for (;;) {
    viewer::RunViewer(category, "");
    result = std::string(engine.viewerResult.View());
    // A read error leaves the previous result behind: end the view as after Esc.
    if (engine.readError || result.empty()) result = "\x1b";
    const uint8_t first = static_cast<uint8_t>(result[0]);
    switch (first) {
      case platform::ctrlN:
        if (engine.navigation.currentCategory < engine.categoryCount)
          ++engine.navigation.currentCategory;
        break;
      case platform::ctrlP:
        if (engine.navigation.currentCategory > 1) --engine.navigation.currentCategory;
        break;
      case platform::ctrlC:
        engine.showCategoryInTitle = !engine.showCategoryInTitle;
        break;
      case platform::ctrlR:
        engine.keepScreen = true;
        break;
      case platform::ctrlT:
        con.forceMono = !con.forceMono;
        engine.keepScreen = true;
        break;
      case platform::ctrlG:
        GoToCategoryPrompt();
        break;
      case 255: {
        const unsigned n = result.size() > 1 ? static_cast<uint8_t>(result[1]) : 0u;
        uint8_t key = 0;
        console::PromptBox("Temporary exit for user-defined function #255, #" + std::to_string(n),
                           "\x1b", key);
        break;
      }
      default:
        break;
    }
    if (result == "\x1b" || first == 0) break;
  }
  console::RestoreScreen();
  con.forceMono = mono;
  if (kind == ViewKind::Help) {
    host.helpState = engine.navigation;
  } else if (kind == ViewKind::Author) {
    host.authorState = engine.navigation;
  }
  if (result[0] != 0) return 1;
  const std::size_t k = result.size() > 1 ? commandScans.find(result[1]) : std::string_view::npos;
  return k == std::string_view::npos ? 12 : static_cast<int>(k) + 1;
}

}  // namespace author
