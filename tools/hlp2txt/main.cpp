// hlp2txt: a compiled help file as plain text, one block per page, for grep, less, a README or
// a printer without printer codes. The pages are laid out by the viewer engine itself.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_line.h"
#include "platform/codepage.h"
#include "platform/host_names.h"
#include "platform/platform.h"
#include "viewer/page_screen.h"
#include "viewer/viewer.h"

namespace {

constexpr int exitOk = 0;
constexpr int exitRefused = 1;

constexpr std::string_view usageText =
    "Usage: hlp2txt [--links] [--cp437] FILE.hlp\n"
    "Writes the pages of the compiled help file FILE.hlp to standard output as plain text:\n"
    "for each page a heading line with its category, number and title, then its text lines as\n"
    "the viewer lays them out (a page of several stages as it looks at the end).\n"
    "\n"
    "  -l, --links    after each link's text, show where it leads: \" [\u2192 CATEGORY:n]\"\n"
    "      --cp437    write the bytes of code page 437 instead of UTF-8 (not to a terminal)\n"
    "      --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "Exit status: 0 success, 1 a file that cannot be read as a help file, 2 bad usage.\n";

struct Options {
  bool links = false;
  bool cp437 = false;
  std::string file;
};

void Error(std::string_view text) {
  tools::WriteError(text);
}

constexpr int optionCp437 = 256, optionHelp = 257, optionVersion = 258;
constexpr option longOptions[] = {
    {"links", no_argument, nullptr, 'l'},
    {"cp437", no_argument, nullptr, optionCp437},
    {"help", no_argument, nullptr, optionHelp},
    {"version", no_argument, nullptr, optionVersion},
    {nullptr, 0, nullptr, 0},
};

// Reads the command line; returns -1 to go on, else the exit status.
int ParseOptions(int argc, char** argv, Options& options) {
  std::vector<std::string> files;
  const int status = tools::ReadCommandLine(
      argc, argv, "hlp2txt", "l", longOptions, [&](int code, const char* value) {
        switch (code) {
          case 'l':
            options.links = true;
            break;
          case optionCp437:
            options.cp437 = true;
            break;
          case optionHelp:
            platform::WriteStandardOutput(usageText);
            return exitOk;
          case optionVersion:
            platform::WriteStandardOutput(platform::VersionLine("hlp2txt"));
            return exitOk;
          default:  // an operand
            files.emplace_back(value);
            break;
        }
        return tools::goOn;
      });
  if (status != tools::goOn) return status;
  if (files.empty()) return tools::UsageError("hlp2txt", "no help file given");
  if (files.size() > 1) return tools::UsageError("hlp2txt", "only one help file can be given");
  options.file = files[0];
  return -1;
}

// The text of one page's block: heading line, text lines, an empty line after.
std::string PageBlock(const viewer::PageScreen& page, const Options& options) {
  const viewer::ViewerEngine& e = viewer::Engine();
  auto name = [&](uint8_t category) { return std::string(e.categoryNames[category].View()); };
  // A category name in a link's label is any bytes of the file: UTF-8 output shows its glyphs.
  auto shownName = [&](uint8_t category) {
    return options.cp437 ? name(category) : platform::GlyphsUtf8(name(category));
  };
  std::vector<std::string> labels;
  if (options.links) {
    // Code page 437 has its arrow only at 0x1A, the DOS end-of-file byte: "->" there.
    const std::string arrow = options.cp437 ? "->" : "\u2192";
    for (const viewer::ScreenLink& link : page.links) {
      std::string label;
      if (link.targetPage != 0) {
        label = " [" + arrow + " " + shownName(link.category) + ":" +
                std::to_string(link.targetInCategory) + "]";
      } else if (link.category == viewer::specialCategory) {
        label = " [" + arrow + " SPECIAL:" + std::to_string(link.code) + "]";
      }
      labels.push_back(label);
    }
  }
  std::string heading = name(page.category) + ":" + std::to_string(page.pageInCategory);
  std::string title = page.title;
  while (!title.empty() && title.back() == ' ') title.pop_back();
  while (!title.empty() && title.front() == ' ') title.erase(0, 1);
  if (!title.empty()) heading += "  " + title;
  std::string block = options.cp437 ? heading : platform::GlyphsUtf8(heading);
  block += '\n';
  for (const std::string& line : viewer::TextLines(page, labels, !options.cp437)) {
    block += line;
    block += '\n';
  }
  block += '\n';
  return block;
}

// The reason a help file that the viewer could not open gives: "Permission denied" for a file
// there that may not be read, else the viewer's own.
std::string WhyNotOpened(const std::string& hostPath, const std::string& error) {
  std::string name;
  platform::FileHandle file = platform::noFile;
  if (!platform::DosNameOfArgument(hostPath, name)) return error;
  const platform::DosError opened = platform::OpenFile(name, platform::OpenMode::Read, file);
  if (opened == platform::DosError::Ok) (void)platform::CloseFile(file);
  return opened == platform::DosError::AccessDenied ? "Permission denied" : error;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  int status = ParseOptions(argc, argv, options);
  if (status >= 0) return status;
  if (options.cp437 && platform::StandardOutputIsTerminal()) {
    Error(
        "hlp2txt: --cp437 writes raw bytes, which a terminal would take as controls; "
        "redirect standard output to a file or a pipe\n");
    return tools::exitUsage;
  }

  platform::StartOffscreen();
  viewer::InitViewer();
  std::string error;
  std::vector<viewer::PageScreen> pages;
  if (!viewer::OpenForPublishing(options.file, error) || !viewer::DrawAllPages(pages, error)) {
    Error("hlp2txt: " + platform::ShownName(options.file) + ": " +
          WhyNotOpened(options.file, error) + "\n");
    return exitRefused;
  }
  for (const viewer::PageScreen& page : pages) {
    const std::string block = PageBlock(page, options);
    if (std::fwrite(block.data(), 1, block.size(), stdout) != block.size()) break;
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    Error("hlp2txt: error writing standard output\n");
    return exitRefused;
  }
  return exitOk;
}
