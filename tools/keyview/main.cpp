// keyview: shows, for each key pressed, the PC code the platform decoded, one line per key,
// newest at the bottom, until Esc is pressed twice in a row. A check of a terminal's keys, and
// with --test-pattern of its glyphs and colours.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/host_names.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "tools/common/command_line.h"

namespace {

constexpr uint8_t titleAttr = 0x70;
constexpr uint8_t lineAttr = 0x07;
constexpr int firstListRow = 2;

constexpr std::string_view usage =
    "Usage: keyview [OPTION]\n"
    "Show the PC key code of every key pressed, to check what a terminal sends.\n"
    "\n"
    "Each key is shown on its own line, newest at the bottom: \"0 N NAME\" for an\n"
    "extended key with scan code N, \"N NAME\" for an ordinary key with byte N.\n"
    "Press Esc twice in a row to quit.\n"
    "\n"
    "  --test-pattern  show every glyph of the code page in every colour, to check\n"
    "                  that a terminal draws them; any key quits\n"
    "  --help          show this help and exit\n"
    "  --version       show the version and exit\n"
    "\n";

void PutText(int column, int row, std::string_view text, uint8_t attr) {
  uint8_t* video = platform::VideoMemory();
  for (const char ch : text) {
    if (column > platform::screenColumns) break;
    const std::size_t at = static_cast<std::size_t>((row - 1) * 160 + (column - 1) * 2);
    video[at] = static_cast<uint8_t>(ch);
    video[at + 1] = attr;
    ++column;
  }
}

void FillRow(int row, uint8_t attr) {
  PutText(1, row, std::string(platform::screenColumns, ' '), attr);
}

// The line shown for a key: "0 N NAME" or "N NAME". Printable characters are shown as their
// own code-page byte; other keys by the name in the PC key table.
std::string KeyLine(platform::KeyCode key) {
  std::string line;
  if (key.character == 0) {
    line = "0 " + std::to_string(key.scanCode) + " ";
  } else {
    line = std::to_string(key.character) + " ";
  }
  if (key.character > ' ' && key.character != 0x7F) {
    line.push_back(static_cast<char>(key.character));
  } else {
    line += platform::KeyName(key);
  }
  return line;
}

[[noreturn]] void RunKeyList() {
  FillRow(1, titleAttr);
  PutText(2, 1, "keyview: press keys to see the PC codes they give. Esc twice quits.", titleAttr);
  platform::SetCursor(1, platform::screenRows + 1);
  bool lastWasEsc = false;
  for (;;) {
    const platform::KeyCode key = platform::ReadKey();
    platform::ScrollWindow(1, firstListRow, platform::screenColumns, platform::screenRows, 1,
                           lineAttr);
    PutText(1, platform::screenRows, KeyLine(key), lineAttr);
    const bool isEsc = key.character == platform::keyEsc;
    if (isEsc && lastWasEsc) {
      (void)platform::KeyWaiting();  // shows the last line before the end
      platform::ExitProgram(0);
    }
    lastWasEsc = isEsc;
  }
}

// Every code of the page in every attribute: cell i holds byte i mod 256 in attribute
// (i + i / 256) mod 256, so each of the 256 glyphs and each of the 256 attributes appears.
[[noreturn]] void RunTestPattern() {
  uint8_t* video = platform::VideoMemory();
  for (int i = 0; i < platform::screenColumns * platform::screenRows; ++i) {
    video[static_cast<std::size_t>(i * 2)] = static_cast<uint8_t>(i % 256);
    video[static_cast<std::size_t>(i * 2 + 1)] = static_cast<uint8_t>((i + i / 256) % 256);
  }
  platform::SetCursor(1, platform::screenRows + 1);
  (void)platform::ReadKey();
  platform::ExitProgram(0);
}

constexpr int optionTestPattern = 256, optionHelp = 257, optionVersion = 258;
constexpr option longOptions[] = {
    {"test-pattern", no_argument, nullptr, optionTestPattern},
    {"help", no_argument, nullptr, optionHelp},
    {"version", no_argument, nullptr, optionVersion},
    {nullptr, 0, nullptr, 0},
};

}  // namespace

int main(int argc, char** argv) {
  bool testPattern = false;
  const int status = tools::ReadCommandLine(
      argc, argv, "keyview", "", longOptions, [&](int code, const char* value) {
        switch (code) {
          case optionTestPattern:
            testPattern = true;
            return tools::goOn;
          case optionHelp:
            platform::WriteStandardOutput(std::string(usage) + platform::EnvironmentHelp(false));
            return 0;
          case optionVersion:
            platform::WriteStandardOutput(platform::VersionLine("keyview"));
            return 0;
          default:  // keyview takes no file names
            return tools::UsageError("keyview",
                                     "unexpected argument '" + platform::ShownText(value) + "'");
        }
      });
  if (status != tools::goOn) return status;
  const platform::StartResult start = platform::StartPlatform();
  if (start != platform::StartResult::Ok) return tools::StartFailureStatus(start);
  if (testPattern) RunTestPattern();
  RunKeyList();
}
