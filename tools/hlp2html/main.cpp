// hlp2html: a compiled help file as a static web site that reads offline without any script:
// one HTML page per help page, drawn by the viewer engine as the viewer shows it.
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/command_line.h"
#include "platform/host_names.h"
#include "platform/platform.h"
#include "site.h"
#include "viewer/page_screen.h"
#include "viewer/viewer.h"

namespace {

constexpr int exitOk = 0;
constexpr int exitFailed = 1;

constexpr std::string_view usageText =
    "Usage: hlp2html FILE.hlp OUTDIR\n"
    "Makes a web site of the compiled help file FILE.hlp in the folder OUTDIR (made when it\n"
    "does not exist): index.html lists the categories and their pages, page-N.html shows page N\n"
    "as the viewer draws it, with its links as hyperlinks. The site needs no server and no\n"
    "script; the search box of the index uses a small script when the browser runs it.\n"
    "\n"
    "      --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "Files of the site that exist in OUTDIR are replaced; nothing else there is touched. A\n"
    "symbolic link at the name of a file of the site is refused, and then nothing is written.\n"
    "The files are flushed to the disk once, after all of them are written.\n"
    "Exit status: 0 success, 1 a file that cannot be read as a help file or a site that cannot\n"
    "be written, 2 bad usage.\n";

// Writes "hlp2html: NAME: WHY" to standard error; returns the exit status of a failed run.
int Failed(std::string_view name, std::string_view why) {
  tools::WriteError("hlp2html: " + platform::ShownName(name) + ": " + std::string(why) + "\n");
  return exitFailed;
}

constexpr int optionHelp = 256, optionVersion = 257;
constexpr option longOptions[] = {
    {"help", no_argument, nullptr, optionHelp},
    {"version", no_argument, nullptr, optionVersion},
    {nullptr, 0, nullptr, 0},
};

// Reads the command line; returns -1 to go on, else the exit status.
int ParseOptions(int argc, char** argv, std::vector<std::string>& operands) {
  const int status = tools::ReadCommandLine(
      argc, argv, "hlp2html", "", longOptions, [&](int code, const char* value) {
        if (code == optionHelp) {
          platform::WriteStandardOutput(usageText);
          return exitOk;
        }
        if (code == optionVersion) {
          platform::WriteStandardOutput(platform::VersionLine("hlp2html"));
          return exitOk;
        }
        operands.emplace_back(value);
        return tools::goOn;
      });
  if (status != tools::goOn) return status;
  if (operands.size() < 2) {
    return tools::UsageError("hlp2html", "a help file and an output folder are needed");
  }
  if (operands.size() > 2) {
    return tools::UsageError("hlp2html", "only one help file and one output folder can be given");
  }
  return -1;
}

// Writes content as folder/name: into an exclusive temporary file beside it, then renamed over
// the name in one step, so that a reader never sees a half-written page and a failure leaves
// the old file as it was. A new file gets the mode the umask allows. A symbolic link at the name
// is refused, never followed out of the folder. Not flushed: the caller flushes the site once.
bool WriteSiteFile(const std::string& folder, const site::SiteFile& file, std::string& error) {
  const platform::HostReplaceOptions options{false, false};
  if (platform::ReplaceHostFile(folder + "/" + file.name, file.content, options) ==
      platform::DosError::Ok) {
    return true;
  }
  error = platform::LastErrorText();
  if (error.empty()) error = "cannot be written";
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> positional;
  int status = ParseOptions(argc, argv, positional);
  if (status >= 0) return status;
  const std::string& helpFile = positional[0];
  std::string folder = positional[1];
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();

  platform::StartOffscreen();
  viewer::InitViewer();
  std::string error;
  site::SiteCatalogue catalogue;
  if (!viewer::OpenForPublishing(helpFile, error) ||
      !viewer::DrawAllPages(catalogue.pages, error)) {
    return Failed(helpFile, error);
  }
  const viewer::ViewerEngine& e = viewer::Engine();
  catalogue.categoryNames.emplace_back();
  for (int k = 1; k <= e.categoryCount; ++k) {
    catalogue.categoryNames.emplace_back(e.categoryNames[static_cast<std::size_t>(k)].View());
  }
  viewer::CloseHelpFile();

  if (!platform::MakeHostDirectory(folder, error)) return Failed(folder, error);
  if (!platform::HostDirectoryExists(folder)) return Failed(folder, "not a folder");
  const std::vector<site::SiteFile> files = site::BuildSite(catalogue);
  // A link at any name of the site would lead a write outside the folder: refused before any
  // file is written.
  for (const site::SiteFile& file : files) {
    if (platform::HostSymbolicLink(folder + "/" + file.name)) {
      return Failed(folder + "/" + file.name, "a symbolic link, not replaced; nothing was written");
    }
  }
  for (const site::SiteFile& file : files) {
    if (!WriteSiteFile(folder, file, error)) return Failed(folder + "/" + file.name, error);
  }
  // One flush of the folder's file system for the whole site.
  if (platform::FlushHostFileSystem(folder) != platform::DosError::Ok) {
    return Failed(folder, platform::LastErrorText());
  }
  return exitOk;
}
