// runview: shows a compiled help file until the reader quits, or plays it as a slide show when
// a slide-show script is given as well.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "console/input.h"
#include "console/screen.h"
#include "platform/codepage.h"
#include "platform/platform.h"
#include "viewer/runtime.h"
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

constexpr std::size_t maxName = 255;
constexpr std::size_t maxScriptLine = 255;

struct Program {
  std::string helpName;   // the compiled help file
  std::string dataName;   // the slide-show script
  bool clearOnEntry = false;
  bool escAsBack = false;
  int startRow = 0;       // cursor row at start, minus 1
  uint8_t startAttribute = 0x07;
};

// A name from the Linux command line in DOS form: an absolute host path ("/home/ann/x.hlp")
// becomes "C:\HOME\ANN\X.HLP", a relative one keeps its place; UTF-8 letters become their
// code-page-437 bytes, as the platform shows host names. DOS names pass through.
std::string ArgumentName(std::string_view argument) {
  std::string name = argument.size() > 1 && argument[0] == '/'
                         ? platform::DosPath(argument)
                         : platform::DosPath("/" + std::string(argument)).substr(3);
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
  // What the screen shows now stays on the terminal: the last page of a show ended by action
  // 15, or the screen cleared by /C.
  platform::KeepScreenAtExit(!restoreScreen || program.clearOnEntry);
  platform::ExitProgram(0);
}

void OpenIfNeeded(Program& program) {
  if (!viewer::Engine().helpFileOpen) viewer::OpenHelpFile(program.helpName);
}

[[noreturn]] void ShowFile(Program& program) {
  if (program.clearOnEntry) console::ClearFullScreen(program.startAttribute);
  console::SaveScreen();
  OpenIfNeeded(program);
  viewer::ViewUntilQuit(program.escAsBack);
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

[[noreturn]] void SlideShow(Program& program) {
  if (program.clearOnEntry) console::ClearFullScreen(program.startAttribute);
  std::string scriptName = WithExtension(program.dataName, ".shw");
  std::vector<std::string> lines;
  if (!ReadLines(scriptName, lines)) {
    // The name as glyphs, so that no byte of it reaches the terminal as a control.
    platform::WriteStandardOutput("Error with input file: " + platform::GlyphsUtf8(scriptName) +
                                  "\n");
    platform::ExitProgram(0);
  }
  console::SaveScreen();
  OpenIfNeeded(program);
  if (!viewer::Engine().helpFileOpen) platform::ExitProgram(0);
  const std::vector<std::string> slides(lines.begin() + (lines.empty() ? 0 : 1), lines.end());
  const bool restore =
      viewer::PlaySlideShow(slides, program.escAsBack) == viewer::SlideShowEnd::RestoreScreen;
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
