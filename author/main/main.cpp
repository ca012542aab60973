// corvil: the authoring tool. Answers --help, --version and /? without a terminal, turns the
// host file names on the command line into DOS names, starts the platform and runs the tool.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "author/options.h"
#include "author/startup.h"
#include "console/path_names.h"
#include "platform/host_names.h"
#include "platform/platform.h"
#include "tools/common/command_line.h"

namespace {

constexpr int exitUsage = 2;

constexpr std::string_view helpText =
    "Usage: corvil [OPTION]... [FILE]\n"
    "Edits the help source FILE (default extension .HLS) in the authoring tool, where it is\n"
    "checked, compiled, previewed and shown as readers will see it.\n"
    "\n"
    "  /m               use the mono set of colours, even on a colour display\n"
    "  /hFILE           the on-line help file (default CORVIL.HLP here, beside the program or\n"
    "                   in the installed share/corvil)\n"
    "  /cN:N:...        up to 14 colours: 1..5 editor text, header, block, highlight,\n"
    "                   border; 6..8 messages, compile window, status line; 9, 10 top line\n"
    "                   highlight, command help window; 11..14 file window border, heading,\n"
    "                   text, cursor (0 keeps a colour)\n"
    "  /?               show the short usage text and exit\n"
    "      --help       show this help and exit\n"
    "      --version    show the version and exit\n"
    "      --           end the options: the argument after it is the file, even when it\n"
    "                   starts with - or /\n"
    "\n"
    "Options may be given in any order and in either case; --help and --version may be\n"
    "shortened to any start of their names. Exit status: 0 after a normal end, 1 when the\n"
    "editor cannot be set up or there is no terminal, 2 for an unknown option, a file name\n"
    "that cannot be edited, a second file or a bad key script.\n"
    "\n";

// A parameter names a host file when it holds no "/" (a plain name), is a relative path
// ("docs/a.hls", "nodir/a.hls": options start with "/"), is a directory ("/tmp", refused as
// such) or is an absolute path ("/home/ann/a.hls", "/nodir/a.hls"; one that could be /hFILE only
// where its directory exists); "/c1:2", "/h..\x", "/hdocs/x.hlp" and "/mono" are options.
bool IsHostFile(const std::string& parameter) {
  const std::size_t slash = parameter.rfind('/');
  if (slash == std::string::npos || parameter[0] != '/') return true;
  if (platform::HostDirectoryExists(parameter)) return true;
  if (slash == 0) return false;
  // Of the options only /hFILE holds a further "/": "/nodir/a.hls" is a path.
  const bool helpOption = parameter[1] == 'h' || parameter[1] == 'H';
  return !helpOption || platform::HostDirectoryExists(parameter.substr(0, slash));
}

// Why the host file argument names nothing the editor can edit (a directory, or a file in a
// directory that does not exist, which would otherwise become a new file here); empty when it
// can be edited.
std::string WhyNotEditable(const std::string& argument) {
  if (platform::HostDirectoryExists(argument)) return "it is a directory";
  const std::size_t slash = argument.rfind('/');
  if (slash == std::string::npos || slash == 0) return {};
  const std::string directory = argument.substr(0, slash);
  if (platform::HostDirectoryExists(directory)) return {};
  return "the directory '" + platform::ShownName(directory) + "' does not exist";
}

bool StartsWithUsage(const std::string& parameter) {
  return parameter.size() >= 2 && parameter[0] == '/' && parameter[1] == '?';
}

// True when the DOS name names an existing host file (not a directory).
bool IsExistingFile(const std::string& dosName) {
  std::string host;
  return platform::HostPath(dosName, false, host) == platform::DosError::Ok &&
         !platform::HostDirectoryExists(host);
}

// The file to edit as a DOS name the editor can take; false with a message when it cannot. An
// existing file without an extension is named with a final full stop, so that the editor opens
// it rather than a new file with the default extension (unless that one exists).
bool FileParameter(const std::string& argument, std::string& parameter) {
  bool cutShort = false;
  if (platform::DosNameOfArgument(argument, parameter)) {
    (void)console::CompleteFileName(parameter, ".HLS", cutShort);
    // A control byte ends a name as its end does: the editor would take the file named by what
    // comes before it.
    const bool control = std::any_of(parameter.begin(), parameter.end(), [](char c) {
      return static_cast<uint8_t>(c) < 0x20 || c == 0x7F;
    });
    if (!cutShort && !control && !parameter.empty()) {
      if (console::NameOnly(parameter).find('.') == std::string::npos &&
          IsExistingFile(parameter) && !IsExistingFile(parameter + ".HLS")) {
        parameter += '.';
      }
      return true;
    }
  }
  platform::WriteStandardError(
      "corvil: cannot edit '" + platform::ShownName(argument) +
      "': a new file's name may hold no blank, control character or any of \"+,;<=>[]|, and "
      "only letters of code page 437\n");
  return false;
}

constexpr int optionHelp = 256, optionVersion = 257;
constexpr option longOptions[] = {
    {"help", no_argument, nullptr, optionHelp},
    {"version", no_argument, nullptr, optionVersion},
    {nullptr, 0, nullptr, 0},
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> parameters;
  int files = 0;
  const int status = tools::ReadCommandLine(
      argc, argv, "corvil", "", longOptions, [&](int code, const char* value) {
        const std::string argument = value != nullptr ? value : "";
        if (code == optionHelp) {
          platform::WriteStandardOutput(std::string(helpText) + platform::EnvironmentHelp(true));
          return 0;
        }
        if (code == optionVersion) {
          platform::WriteStandardOutput(platform::VersionLine("corvil"));
          return 0;
        }
        if (code == tools::operandWord && StartsWithUsage(argument)) {
          // The usage text needs no terminal; its lines end as the host's do.
          std::string usage = author::UsageText();
          for (std::size_t at = usage.find("\r\n"); at != std::string::npos;
               at = usage.find("\r\n")) {
            usage.erase(at, 1);
          }
          platform::WriteStandardOutput(usage);
          return 0;
        }
        if (code == tools::nameWord || IsHostFile(argument)) {
          if (const std::string why = WhyNotEditable(argument); !why.empty()) {
            platform::WriteStandardError("corvil: cannot edit '" + platform::ShownName(argument) +
                                         "': " + why + "\n");
            return exitUsage;
          }
          std::string parameter;
          if (!FileParameter(argument, parameter)) return exitUsage;
          // The editor has one file open: a second one would be dropped without a word.
          if (++files > 1)
            return tools::UsageError("corvil", "only one file can be edited at a time");
          parameters.push_back(parameter);
        } else {
          parameters.push_back(argument);  // a DOS-style option: /m, /hFILE, /cN:N:...
        }
        return tools::goOn;
      });
  if (status != tools::goOn) return status;
  const platform::StartResult start = platform::StartPlatform();
  if (start != platform::StartResult::Ok) return tools::StartFailureStatus(start);
  const std::string programDirectory = platform::ProgramDirectory();
  author::RunAuthor(parameters,
                    programDirectory.empty() ? std::string() : platform::DosPath(programDirectory));
}
