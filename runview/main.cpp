// runview: shows a compiled help file until the reader quits, or plays it as a slide show when
// a slide-show script is given as well.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "console/input.h"
#include "console/screen.h"
#include "platform/platform.h"
#include "viewer/viewer.h"

namespace {

constexpr std::string_view usageLines[] = {
    "Using Help files created with The Corvil.",
    "Correct usage: Add the following parameters to the command line...",
    "...... fn1[.hlp] [fn2[.shw]] [/c] [/x]",
    "",
    "fn1 = Help file name to use,",
    "fn2 = Optional data file (for the slide show only),",
    " /c = Clear screen on entry.",
    " /x = Esc behaves like BackSpace, and use Alt-X to exit.",
    "",
    "eg.  ....  demo1 /c              (to run demo1.hlp)",
    "or   ....  demo1 slides1 /c /x   (to run demo1.hlp as a slide show)",
    "",
};
static_assert(std::size(usageLines) == 12);

constexpr uint8_t keyEsc = 27;
constexpr uint8_t scanAltX = 45;
constexpr std::size_t maxName = 255;
constexpr std::size_t maxScriptLine = 255;

struct Program {
  std::string helpName;   // the compiled help file
  std::string dataName;   // the slide-show script
  bool clearOnEntry = false;
  bool escAsBack = false;
  int startRow = 0;       // cursor row at start, minus 1
  uint8_t startAttribute = 0x07;
  std::string pendingKeys;
};

// A Linux path given on the command line ("/home/ann/x.hlp") in DOS form; relative names and
// DOS names stay as they are (the platform accepts slashes as separators).
std::string ArgumentName(std::string_view argument) {
  std::string name = argument.size() > 1 && argument[0] == '/'
                         ? platform::DosPath(argument)
                         : std::string(argument);
  return console::UpperCase(name.substr(0, std::min(name.size(), maxName)));
}

// Examines the arguments in order; false when the usage text is to be written.
bool ReadArguments(int argc, char** argv, Program& program) {
  bool first = true;
  for (int i = 1; i < argc; ++i) {
    const std::string upper = console::UpperCase(argv[i]);
    if (upper == "/C") {
      program.clearOnEntry = true;
    } else if (upper == "/X") {
      program.escAsBack = true;
    } else if (upper == "/?") {
      program.helpName.clear();
      break;
    } else if (first) {
      program.helpName = ArgumentName(argv[i]);
      first = false;
    } else {
      program.dataName = ArgumentName(argv[i]);
    }
  }
  return !program.helpName.empty();
}

// Appends extension unless the file part of name has one: the last full stop, colon or
// path separator decides.
std::string WithExtension(std::string name, std::string_view extension) {
  std::size_t last = name.find_last_of(".:\\/");
  if (last == std::string::npos || name[last] != '.') name += extension;
  return name;
}

[[noreturn]] void EndProgram(const Program& program, bool restoreScreen) {
  if (restoreScreen) console::RestoreScreen();
  console::Window(1, 1, console::screenColumns, console::screenRows);
  console::TextAttr(program.startAttribute);
  platform::SetCursor(1, std::max(program.startRow, 1));
  platform::ExitProgram(0);
}

void OpenIfNeeded(Program& program) {
  if (!viewer::Engine().helpFileOpen) viewer::OpenHelpFile(program.helpName);
}

[[noreturn]] void ShowFile(Program& program) {
  viewer::ViewerEngine& engine = viewer::Engine();
  if (program.clearOnEntry) console::ClearFullScreen(program.startAttribute);
  console::SaveScreen();
  engine.exitChars.Assign("\x12");                                  // Ctrl-R
  engine.exitScanCodes.Assign(std::string(1, static_cast<char>(scanAltX)));  // Alt-X
  OpenIfNeeded(program);
  while (engine.helpFileOpen) {
    engine.viewerResult.Assign("");
    viewer::RunViewer(0, program.pendingKeys);
    program.pendingKeys.clear();
    std::string_view result = engine.viewerResult.View();
    // A read error leaves the result empty: end as after Esc rather than loop.
    if (engine.readError || result.empty()) break;
    if (result == "\x1B" && program.escAsBack) {
      program.pendingKeys = "\b";
      continue;
    }
    if (result == "\x1B") break;
    if (result.size() == 2 && result[0] == '\0' && static_cast<uint8_t>(result[1]) == scanAltX) {
      break;
    }
  }
  EndProgram(program, true);
}

// The lines of a text file (CR LF or LF ends a line; a final ^Z ends the text).
bool ReadLines(std::string_view name, std::vector<std::string>& lines) {
  platform::FileHandle file = platform::noFile;
  if (platform::OpenFile(name, platform::OpenMode::Read, file) != platform::DosError::Ok) {
    return false;
  }
  std::string text;
  char buffer[4096];
  for (;;) {
    uint32_t got = 0;
    if (platform::ReadFile(file, buffer, sizeof buffer, got) != platform::DosError::Ok) break;
    text.append(buffer, got);
    if (got < sizeof buffer) break;
  }
  (void)platform::CloseFile(file);
  if (std::size_t eof = text.find('\x1A'); eof != std::string::npos) text.resize(eof);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line.substr(0, std::min(line.size(), maxScriptLine)));
    start = end + 1;
  }
  return true;
}

// The keys that an action code stands for; false for codes outside 1..13.
bool ActionKeys(uint16_t action, std::string& keys) {
  static constexpr uint8_t scans[] = {0, 0, 71, 79, 72, 80, 75, 77, 73, 81, 132, 118, 0, 59};
  if (action == 1) {
    keys = "\r";
  } else if (action == 12) {
    keys = "\b";
  } else if (action >= 2 && action <= 13) {
    keys = std::string{'\0', static_cast<char>(scans[action])};
  } else {
    return false;
  }
  return true;
}

// A key read during a wait: true when it ends the show.
bool KeyEndsShow(const Program& program) {
  platform::KeyCode key = platform::ReadKey();
  if (program.escAsBack) return key.character == 0 && key.scanCode == scanAltX;
  return key.character == keyEsc;
}

[[noreturn]] void SlideShow(Program& program) {
  if (program.clearOnEntry) console::ClearFullScreen(program.startAttribute);
  std::string scriptName = WithExtension(program.dataName, ".shw");
  std::vector<std::string> lines;
  if (!ReadLines(scriptName, lines)) {
    platform::WriteStandardOutput("Error with input file: " + scriptName + "\n");
    platform::ExitProgram(0);
  }
  console::SaveScreen();
  OpenIfNeeded(program);
  if (!viewer::Engine().helpFileOpen) platform::ExitProgram(0);
  program.pendingKeys.clear();
  bool restore = true;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::string line = lines[i];
    const uint16_t delay = console::TakeNumber(line);
    console::TrimLeft(line);
    const uint16_t action = line.empty() ? delay : console::TakeNumber(line);
    viewer::RunViewer(255, program.pendingKeys);
    if (viewer::Engine().readError) break;
    bool end = false;
    if (platform::KeyWaiting() || platform::Pause(uint32_t{delay} * 10)) {
      end = KeyEndsShow(program);
    }
    if (end) break;
    if (action == 14) break;
    if (action == 15) {
      restore = false;
      break;
    }
    (void)ActionKeys(action, program.pendingKeys);
  }
  EndProgram(program, restore);
}

}  // namespace

int main(int argc, char** argv) {
  Program program;
  if (!ReadArguments(argc, argv, program)) {
    std::string usage;
    for (std::string_view line : usageLines) {
      usage += line;
      usage += '\n';
    }
    platform::WriteStandardOutput(usage);
    return 0;
  }
  switch (platform::StartPlatform()) {
    case platform::StartResult::Ok:
      break;
    case platform::StartResult::BadKeyScript:
      return 2;
    case platform::StartResult::NoTerminal:
      return 1;
  }
  console::InitConsole();
  viewer::InitViewer();
  program.startAttribute = console::Console().startAttr;
  int column = 1, row = 1;
  platform::GetCursor(column, row);
  program.startRow = row - 1;
  program.helpName = WithExtension(program.helpName, ".hlp");
  if (!program.dataName.empty()) SlideShow(program);
  ShowFile(program);
}
