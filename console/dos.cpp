// DOS commands through the command processor, the echoed command line and the small
// command-line shell that loops until EXIT.
#include "console/dos.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "console/input.h"
#include "console/screen.h"
#include "platform/platform.h"

namespace console {
namespace {

struct DosErrorName {
  uint8_t code;
  std::string_view text;
};
constexpr std::array<DosErrorName, 4> dosErrorNames = {{
    {2, "File not found"},
    {8, "Not enough memory"},
    {10, "Invalid environment"},
    {11, "Invalid format"},
}};
static_assert(dosErrorNames.size() == 4);

// The host command processor is a POSIX shell, which has no "ver": this shows the system's
// name and release instead when the shell starts.
constexpr std::string_view versionCommand = "uname -sr";

// Room for a command line typed at the cursor: what is left of the window after it, less one.
uint8_t RoomAfterCursor() {
  const int room = Console().textWindow.x2 - (Console().textWindow.x1 + WhereX() - 1);
  return static_cast<uint8_t>(std::clamp(room, 0, 255));
}

}  // namespace

std::string_view DosErrorText(uint8_t code) {
  for (const DosErrorName& entry : dosErrorNames) {
    if (entry.code == code) return entry.text;
  }
  return {};
}

void ShowDosError(uint8_t code) {
  if (code == 0) return;
  std::array<char, 4> digits{};
  auto* const end = std::to_chars(digits.data(), digits.data() + digits.size(), code).ptr;
  WriteText("Dos error " + std::string(digits.data(), end) + ".  " +
            std::string(DosErrorText(code)));
}

uint8_t ExecCommand(std::string_view command) {
  if (command.empty()) return 1;
  ConsoleState& s = Console();
  while (!FileExists(s.commandProcessor.View())) {
    WriteLine("Enter full pathname for COMMAND.COM, or <Esc> to cancel:");
    s.commandProcessor.Assign(UpperCase(s.commandProcessor.View()));
    std::string path = s.commandProcessor.Text();
    // The path chosen here runs the command: only keys typed at the prompt may choose it.
    platform::FlushKeyboard();
    const int width = s.textWindow.x2 - s.textWindow.x1 + 1;
    const bool accepted = EditLine(path, static_cast<uint8_t>(std::clamp(width - 2, 0, 255)));
    NewLine();
    if (!accepted) return 1;
    s.commandProcessor.Assign(path);
  }
  uint16_t exitCode = 0;
  const platform::DosError started =
      platform::RunProgram(s.commandProcessor.View(), " /C " + std::string(command), exitCode);
  const auto result = static_cast<uint8_t>(started);
  ShowDosError(result);
  // End the line if anything stands on it. After a clean run the cursor is already at the start
  // of a line; not scrolling then keeps the screen as the child left it, so that on a real
  // terminal what is written next appears right below the child's output.
  if (WhereX() > 1) NewLine();
  if (result != 0) return result;
  return static_cast<uint8_t>(exitCode & 0xFF);
}

uint8_t RunCommand(std::string_view command) {
  ClearFullScreen(Console().startAttr);
  WriteText(platform::CurrentDirectory() + " >");
  WriteLine(command);
  return ExecCommand(command);
}

void DosShell() {
  const uint8_t room = RoomAfterCursor();
  std::string line;
  // Only keys typed at a prompt make a command line: what was typed ahead is dropped.
  platform::FlushKeyboard();
  if (!EditLine(line, room)) return;
  ClearFullScreen(Console().startAttr);
  if (!line.empty()) {
    (void)RunCommand(line);
    WaitAnyKey();
    return;
  }
  WriteLine("DOS shell - type EXIT to return");
  (void)ExecCommand(versionCommand);
  while (true) {
    WriteText(platform::CurrentDirectory() + " >");
    line.clear();
    platform::FlushKeyboard();
    const bool accepted = EditLine(line, room);
    NewLine();
    // EXIT ends the shell. It is not handed to the host shell: each line runs in a child of its
    // own, so it would do nothing there, and in capitals it is no command of the host shell.
    if (!accepted) continue;
    if (UpperCase(line) == "EXIT") break;
    (void)ExecCommand(line);
  }
}

}  // namespace console
