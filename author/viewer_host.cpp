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

// Two saved states' large tables (categoryPage and pageLink): claimed from the platform's memory
// like any other table, so that they count against its limit.
constexpr uint32_t savedTableBytes = 2 * (viewer::maxCategories * 2 + viewer::maxPages);

// Opens the file of the view and, when a state of it was saved, puts the reader back where the
// view was left; a file that did not open leaves no valid state for its kind.
void OpenFor(ViewKind kind) {
  viewer::ViewerEngine& engine = viewer::Engine();
  std::string name = host.viewerFileName;
  viewer::OpenHelpFile(name);  // may ask for another name; the one opened is kept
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

// ^G: asks for a category name over the page; the view goes on in the category found.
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
  console::ConsoleState& consoleState = console::Console();
  const bool mono = consoleState.forceMono;  // ^T switches it for this view only
  // OpenHelpFile's name prompt puts this screen back after each answer.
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
  // The screen the control keys' prompts and the end of the view put back.
  console::SaveScreen();
  // The viewer ends with a result: Esc, a control character of hostExitChars, 255 and a number
  // for a user-defined function, or 0 and the scan code of a key of hostExitScans. The control
  // characters are handled here and the view goes on.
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
        consoleState.forceMono = !consoleState.forceMono;
        engine.keepScreen = true;
        break;
      case platform::ctrlG:
        GoToCategoryPrompt();
        break;
      case 255: {
        const unsigned function = result.size() > 1 ? static_cast<uint8_t>(result[1]) : 0u;
        uint8_t key = 0;
        console::PromptBox(
            "Temporary exit for user-defined function #255, #" + std::to_string(function), "\x1b",
            key);
        break;
      }
      default:
        break;
    }
    if (result == "\x1b" || first == 0) break;
  }
  console::RestoreScreen();
  consoleState.forceMono = mono;
  if (kind == ViewKind::Help) {
    host.helpState = engine.navigation;
  } else if (kind == ViewKind::Author) {
    host.authorState = engine.navigation;
  }
  // Esc goes back to the editor; a command key to its command, Alt-F1 to the menu bar.
  if (result[0] != 0) return 1;
  const std::size_t command =
      result.size() > 1 ? commandScans.find(result[1]) : std::string_view::npos;
  return command == std::string_view::npos ? 12 : static_cast<int>(command) + 1;
}

}  // namespace author
