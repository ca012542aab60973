// The authoring tool's command loop: the menu bar on row 1, selection from it, and the
// commands Edit, Run, Display, Use, Preview, Syntax, eXit and on-line help. Every command
// returns the number of the next one.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_codes.h"

namespace author {

// The command numbers: 1 to 7 are the menu items in order, 8 the on-line help, 12 selection
// from the menu bar. A negative number asks to quit.
constexpr int commandEdit = 1, commandRun = 2, commandDisplay = 3, commandUse = 4;
constexpr int commandPreview = 5, commandSyntax = 6, commandExit = 7, commandHelp = 8;
constexpr int commandMenu = 12;

// Alt-E, Alt-R, Alt-D, Alt-U, Alt-P, Alt-S, Alt-X, F1: entry k - 1 is command k.
constexpr std::array<uint8_t, 8> commandKeys = {
    platform::scanAltE, platform::scanAltR, platform::scanAltD, platform::scanAltU,
    platform::scanAltP, platform::scanAltS, platform::scanAltX, platform::scanF1};
// The items' names on the menu bar, by command number - 1 (the help has none).
extern const std::array<std::string_view, 8> menuItems;

// The command loop's one state record.
struct MenuState {
  int currentCommand = commandEdit;  // the command the loop runs next
  // Edit or Preview, whichever ran last: a cancelled quit goes back to it.
  int returnCommand = commandEdit;
  int highlighted = 0;                       // 1..7 highlights an item
  std::string runFileName;                   // the compiled file of the last successful compile
  std::string useName = "*.HLP";             // remembered by the Use prompt: the file last viewed
  uint8_t itemColour = 0x1E;                 // the bar's items: colour 6
  uint8_t highlightColour = 0x0C;            // the highlighted item: colour 9
  uint8_t compileWindowColour = 0x3F;        // the compile window: colour 7
  std::vector<std::string> entryCategories;  // "/e" of the command line, for every compile
};
MenuState& Menu();
// Back to the start values; the two colours, set by DistributeColours, are kept.
void ResetMenu();

// Row 1: the seven items after four blanks each, the highlighted one in colour 9 (its blink
// bit inverted when blinking).
void DrawMenuBar(int highlighted, bool blinking);
// Selection from the bar (Alt-F1): arrows and Enter, or a command key. Returns 1 to 8.
int SelectFromMenu();

// The commands; each returns the next command.
int EditCommand();
int RunCommand(bool checkOnly);
int DisplayCommand();
int UseCommand();
int PreviewCommand();

// Maps the editor's codes for the Alt keys it does not handle to commands.
int TranslateEditorCode(int code);

// Runs commands from Edit until the author quits; then clears the screen and ends the program
// with status 0.
[[noreturn]] void MainLoop();

}  // namespace author
