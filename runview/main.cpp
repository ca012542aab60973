// runview: shows a compiled help file until the reader quits, or plays it as a slide show when
// a slide-show script is given as well.
#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

#include "console/input.h"
#include "console/path_names.h"
#include "console/screen.h"
#include "live/live_view.h"
#include "platform/codepage.h"
#include "platform/host_names.h"
#include "platform/platform.h"
#include "tools/common/command_line.h"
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

constexpr std::size_t maxName = console::maxPathName;  // a path of any depth the host allows

constexpr std::string_view helpText =
    "Usage: runview [OPTION]... HELPFILE[.hlp] [SCRIPT[.shw]]\n"
    "Shows the compiled help file HELPFILE until the reader quits; with SCRIPT, plays it as\n"
    "a slide show. HELPFILE may be a help source (.hls): it is compiled in memory, nothing is\n"
    "written, and its errors and warnings are printed as corvilc prints them.\n"
    "\n"
    "  /c         clear the screen on entry\n"
    "  /x         Esc goes back one page, Alt-X quits\n"
    "  /?         show the short usage text and exit\n"
    "  --topic=CATEGORY[:PAGE]\n"
    "             open the file at that category (its name in any case) and its PAGE-th\n"
    "             page; a topic the file does not have opens the first category\n"
    "  --page=N   open the file at the N-th page of the category (of the first one\n"
    "             without --topic)\n"
    "  --watch    follow HELPFILE (a source with the files it includes, or a compiled\n"
    "             file) as it is saved: show each new version at the same place; a source\n"
    "             that does not compile leaves the last good one shown, its error on the\n"
    "             bottom row\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "  --         end the options: the arguments after it are file names, even\n"
    "             when they start with - or /\n"
    "\n"
    "Options may be given in any order and in either case.\n"
    "Exit status: 0 after a normal end, 1 when an error ended the program\n"
    "(a file that cannot be read or is not a help file), 2 for an unknown option or a bad\n"
    "key script.\n"
    "\n";

constexpr int exitError = 1;
constexpr int exitUsage = 2;

struct Program {
  std::string helpName;      // the compiled help file (DOS form)
  std::string helpArgument;  // the help file as the user gave it, for messages
  std::string dataName;      // the slide-show script (DOS form)
  std::string dataArgument;  // the script as the user gave it, for messages
  bool clearOnEntry = false;
  bool escAsBack = false;
  bool topicGiven = false;  // --topic or --page
  std::string topic;        // the category asked for (as given, UTF-8), empty for category 1
  int topicPage = 0;        // the page of it asked for, 0 for its first page
  std::string badOption;    // an option, or an option's value, that cannot be used
  bool watch = false;       // --watch: follow the file as it is saved
  bool source = false;      // the file is a help source, compiled in memory
  live::Build build;        // its first build (a source, or a watched file)
  live::LiveView liveView;
  int startRow = 0;  // cursor row at start, minus 1
  uint8_t startAttribute = 0x07;
};

// A name from the command line in DOS form, in capitals as every argument is examined; a name
// that cannot be carried keeps its code-page-437 form, which then is not found.
std::string ArgumentName(std::string_view argument) {
  std::string name;
  if (!platform::DosNameOfArgument(argument, name)) name = std::string(argument);
  return console::UpperCase(name.substr(0, std::min(name.size(), maxName)));
}

enum class Arguments : uint8_t {
  Run = 0,
  Usage = 1,
  Help = 2,
  Version = 3,
  Refused = 4,  // a usage error, already reported
  BadValue = 5,
};

// A page number of --page or of a topic: 1..2000 in decimal digits.
bool ParsePage(std::string_view text, int& page) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), page);
  return ec == std::errc() && end == text.data() + text.size() && page >= 1 &&
         page <= viewer::maxPages;
}

constexpr int optionTopic = 256, optionPage = 257, optionHelp = 258, optionVersion = 259,
              optionWatch = 260;
constexpr option longOptions[] = {
    {"watch", no_argument, nullptr, optionWatch},
    {"topic", required_argument, nullptr, optionTopic},
    {"page", required_argument, nullptr, optionPage},
    {"help", no_argument, nullptr, optionHelp},
    {"version", no_argument, nullptr, optionVersion},
    {nullptr, 0, nullptr, 0},
};

// Long options are read in either case, as the DOS-style ones are: their names (up to "=")
// before "--" are put in lower case.
void LowerLongOptionNames(int argc, char** argv) {
  for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i) {
    if (std::string_view(argv[i]).starts_with("--")) {
      for (char* c = argv[i] + 2; *c != '\0' && *c != '='; ++c) {
        if (*c >= 'A' && *c <= 'Z') *c = static_cast<char>(*c - 'A' + 'a');
      }
    }
  }
}

// Reads --topic CATEGORY[:PAGE]; false with program.badOption set when it cannot be used.
bool ReadTopic(std::string_view value, Program& program) {
  if (value.empty()) {
    program.badOption = "option '--topic' needs a category";
    return false;
  }
  // CATEGORY:PAGE when what follows the last colon is a page number.
  const std::size_t colon = value.rfind(':');
  int page = 0;
  if (colon != std::string_view::npos && !ParsePage(value.substr(colon + 1), page)) {
    program.badOption = "invalid page number in '--topic " + std::string(value) + "'";
    return false;
  }
  program.topic = std::string(value.substr(0, colon));
  if (colon != std::string_view::npos) program.topicPage = page;
  program.topicGiven = true;
  return true;
}

// Examines the arguments in order: the options, the DOS-style /c, /x and /? among the
// operands before "--", and the file names.
Arguments ReadArguments(int argc, char** argv, Program& program) {
  LowerLongOptionNames(argc, argv);
  bool first = true;
  Arguments result = Arguments::Run;
  constexpr int stop = 0;  // a handler's status that ends the reading with result set
  const int status = tools::ReadCommandLine(
      argc, argv, "runview", "", longOptions, [&](int code, const char* value) {
        const std::string upper = code == tools::operandWord ? console::UpperCase(value) : "";
        if (code == optionHelp) {
          result = Arguments::Help;
        } else if (code == optionVersion) {
          result = Arguments::Version;
        } else if (code == optionWatch) {
          program.watch = true;
        } else if (code == optionTopic) {
          if (!ReadTopic(value, program)) result = Arguments::BadValue;
        } else if (code == optionPage) {
          if (!ParsePage(value, program.topicPage)) {
            program.badOption =
                "invalid page number '" + std::string(value) + "' for '--page' (1 to 2000)";
            result = Arguments::BadValue;
          }
          program.topicGiven = true;
        } else if (upper == "/C") {
          program.clearOnEntry = true;
        } else if (upper == "/X") {
          program.escAsBack = true;
        } else if (upper == "/?") {
          program.helpName.clear();
          result = Arguments::Usage;
        } else if (first) {
          program.helpName = ArgumentName(value);
          program.helpArgument = value;
          first = false;
        } else {
          program.dataName = ArgumentName(value);
          program.dataArgument = value;
        }
        return result == Arguments::Run ? tools::goOn : stop;
      });
  if (status == tools::goOn) return program.helpName.empty() ? Arguments::Usage : Arguments::Run;
  return status == stop ? result : Arguments::Refused;
}

// Appends extension unless the file part of name has one: the last full stop, colon or
// path separator decides.
std::string WithExtension(std::string name, std::string_view extension) {
  std::size_t last = name.find_last_of(".:\\/");
  if (last == std::string::npos || name[last] != '.') name += extension;
  return name;
}

[[noreturn]] void EndProgram(const Program& program, bool restoreScreen, int status) {
  // A source's warnings (of its last good compile when it was followed), once the terminal is
  // the shell's again.
  platform::WriteStandardError(program.watch ? program.liveView.warnings : program.build.warnings);
  if (restoreScreen) console::RestoreScreen();
  console::Window(1, 1, console::screenColumns, console::screenRows);
  console::TextAttr(program.startAttribute);
  platform::SetCursor(1, std::max(program.startRow, 1));
  // What the screen shows now stays on the terminal: the last page of a show ended by action
  // 15, or the screen cleared by /C.
  platform::KeepScreenAtExit(!restoreScreen || program.clearOnEntry);
  platform::ExitProgram(status);
}

// Puts the viewer at the topic of --topic and --page; a topic the file does not have is
// reported on standard error, which is written once the terminal is restored.
void StartAtTopic(const Program& program) {
  std::string category;
  const bool converted =
      platform::Cp437FromUtf8(program.topic, category).status == platform::Utf8Status::Ok;
  const std::string page = std::to_string(program.topicPage);
  const std::string topic =
      program.topic.empty() ? "the first category" : "'" + program.topic + "'";
  switch (converted ? viewer::StartAtTopic(category, program.topicPage)
                    : viewer::TopicFound::NoCategory) {
    case viewer::TopicFound::Ok:
      break;
    case viewer::TopicFound::NoCategory:
      platform::WriteStandardError("runview: no topic '" + program.topic +
                                   "' in the help file; the first category was shown\n");
      break;
    case viewer::TopicFound::NoPage:
      platform::WriteStandardError("runview: " + topic + " has no page " + page +
                                   "; its first page was shown\n");
      break;
  }
}

// Why the help file name cannot be opened as one: the host's reason when it cannot be opened
// at all, else that it is no help file.
std::string WhyNotOpened(const std::string& name) {
  platform::FileHandle file = platform::noFile;
  const platform::DosError error = platform::OpenFile(name, platform::OpenMode::Read, file);
  switch (error) {
    case platform::DosError::Ok:
      (void)platform::CloseFile(file);
      return "not a help file";
    case platform::DosError::FileNotFound:
    case platform::DosError::PathNotFound:
      return "No such file or directory";
    case platform::DosError::AccessDenied:
      return "Permission denied";
    default: {
      const std::string text = platform::LastErrorText();
      return text.empty() ? "cannot be opened" : text;
    }
  }
}

// Opens the help file, asking the reader for another name while it cannot be opened. When the
// reader gives up (Esc at the prompt), standard error says which file and why, once the
// terminal is restored: the name as the user gave it, or as typed at the prompt.
void OpenIfNeeded(Program& program) {
  if (viewer::Engine().helpFileOpen) return;
  const std::string asGiven = program.helpName;
  viewer::OpenHelpFile(program.helpName);
  if (viewer::Engine().helpFileOpen) return;
  const std::string shown = program.helpName == asGiven
                                ? platform::ShownName(WithExtension(program.helpArgument, ".hlp"))
                                : platform::GlyphsUtf8(program.helpName);
  platform::WriteStandardError("runview: " + shown + ": " + WhyNotOpened(program.helpName) + "\n");
}

// The file as given on the command line, as a host path: with ".hlp" added when the name has
// no extension and no file has it.
std::string GivenFile(const Program& program) {
  std::string reason;
  platform::HostReader reader;
  if (platform::OpenHostReader(program.helpArgument, reader, reason) == platform::DosError::Ok) {
    platform::CloseHostReader(reader);
    return program.helpArgument;
  }
  return WithExtension(program.helpArgument, ".hlp");
}

// A help source is compiled here, before the terminal is taken, and a file to follow is read:
// false after printing why it cannot be shown (the compile's error, as corvilc prints it).
bool BuildFirst(Program& program) {
  const std::string file = GivenFile(program);
  program.source = live::IsHelpSource(file);
  if (!program.source && !program.watch) return true;
  program.build = live::BuildOnce(file, program.source);
  program.liveView.hostPath = file;
  program.liveView.source = program.source;
  if (program.build.ok) return true;
  platform::WriteStandardError(program.build.warnings + program.build.errors);
  return false;
}

// Opens what BuildFirst built, and follows it with --watch; a compiled file that is not valid
// is left to the prompt of OpenIfNeeded.
void OpenBuilt(Program& program) {
  if (!program.build.ok) return;
  if (viewer::OpenHelpBytes(program.helpName, program.build.bytes) != viewer::OpenResult::Ok) {
    return;
  }
  if (program.watch && !live::StartLiveView(program.liveView, program.build)) {
    platform::WriteStandardError("runview: cannot watch " +
                                 platform::ShownName(program.liveView.hostPath) +
                                 ": the system offers no file notifications\n");
  }
}

[[noreturn]] void ShowFile(Program& program) {
  if (program.clearOnEntry) console::ClearFullScreen(program.startAttribute);
  console::SaveScreen();
  OpenBuilt(program);
  OpenIfNeeded(program);
  // A file that could not be opened (the reader gave up at the prompt) or a page that could
  // not be read ends the program as an error.
  const bool opened = viewer::Engine().helpFileOpen;
  if (opened && program.topicGiven) StartAtTopic(program);
  if (opened) viewer::ViewUntilQuit(program.escAsBack);
  EndProgram(program, true, opened && !viewer::Engine().readError ? 0 : exitError);
}

[[noreturn]] void SlideShow(Program& program) {
  if (program.clearOnEntry) console::ClearFullScreen(program.startAttribute);
  std::string scriptName = WithExtension(program.dataName, ".shw");
  viewer::SlideScript script;
  if (platform::OpenFile(scriptName, platform::OpenMode::Read, script.file) !=
      platform::DosError::Ok) {
    // The script as the user named it, with the extension that was looked for.
    platform::WriteStandardOutput("Error with input file: " +
                                  platform::ShownName(WithExtension(program.dataArgument, ".shw")) +
                                  "\n");
    platform::ExitProgram(exitError);
  }
  console::SaveScreen();
  // The title line is read and ignored; Esc while a long one is skipped ends the show.
  std::string title;
  if (viewer::ReadSlideLine(script, program.escAsBack, title) == viewer::ScriptRead::Stopped) {
    EndProgram(program, true, 0);
  }
  OpenBuilt(program);
  OpenIfNeeded(program);
  if (!viewer::Engine().helpFileOpen) platform::ExitProgram(exitError);
  const bool restore =
      viewer::PlaySlideShow(script, program.escAsBack) == viewer::SlideShowEnd::RestoreScreen;
  (void)platform::CloseFile(script.file);
  EndProgram(program, restore, viewer::Engine().readError || script.failed ? exitError : 0);
}

}  // namespace

int main(int argc, char** argv) {
  Program program;
  switch (ReadArguments(argc, argv, program)) {
    case Arguments::Run:
      break;
    case Arguments::Usage: {
      std::string usage;
      for (std::string_view line : usageLines) {
        usage += line;
        usage += '\n';
      }
      platform::WriteStandardOutput(usage);
      return 0;
    }
    case Arguments::Help:
      platform::WriteStandardOutput(std::string(helpText) + platform::EnvironmentHelp(true));
      return 0;
    case Arguments::Version:
      platform::WriteStandardOutput(platform::VersionLine("runview"));
      return 0;
    case Arguments::BadValue:
      platform::WriteStandardError("runview: " + program.badOption +
                                   "\nTry 'runview --help' for more information.\n");
      return exitUsage;
    case Arguments::Refused:
      return exitUsage;
  }
  if (program.topicGiven && !program.dataName.empty()) {
    platform::WriteStandardError(
        "runview: --topic and --page cannot be used with a slide show\n"
        "Try 'runview --help' for more information.\n");
    return exitUsage;
  }
  if (!BuildFirst(program)) return exitError;
  const platform::StartResult start = platform::StartPlatform();
  if (start != platform::StartResult::Ok) return tools::StartFailureStatus(start);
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
