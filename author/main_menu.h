// The authoring tool's command loop: the menu bar on row 1, selection from it, and the
// commands Edit, Run, Display, Use, Preview, Syntax, eXit and on-line help. Every command
// returns the number of the next one.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/key_codes.h"

namespace author {

constexpr int commandEdit = 1, commandRun = 2, commandDisplay = 3, commandUse = 4;
constexpr int commandPreview = 5, commandSyntax = 6, commandExit = 7, commandHelp = 8;
constexpr int commandMenu = 12;

// Alt-E, Alt-R, Alt-D, Alt-U, Alt-P, Alt-S, Alt-X, F1: position k is command k.
constexpr std::array<uint8_t, 8> commandKeys = {
    platform::scanAltE, platform::scanAltR, platform::scanAltD, platform::scanAltU,
    platform::scanAltP, platform::scanAltS, platform::scanAltX, platform::scanF1};
extern const std::array<std::string_view, 8> menuItems;

struct MenuState {
  int currentCommand = commandEdit;
  int returnCommand = commandEdit;
  int highlighted = 0;      // 1..7 highlights an item
  std::string runFileName;  // the compiled file of the last successful compile
  std::string useName = "*.HLP";
  uint8_t itemColour = 0x1E;       // colour 6
  uint8_t highlightColour = 0x0C;  // colour 9
};
MenuState& Menu();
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
