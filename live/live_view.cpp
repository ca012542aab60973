// The live view of runview: a source compiled in memory, and a file followed as it is saved.
#include "live/live_view.h"

#include <algorithm>
#include <array>

#include "compiler/compile.h"
#include "compiler/diagnostic_text.h"
#include "format/help_format.h"
#include "platform/ascii.h"
#include "platform/codepage.h"
#include "platform/host_names.h"
#include "platform/platform.h"
#include "viewer/viewer.h"

namespace live {
namespace {

// Turns a host file into the bytes the viewer shows and keeps them current while the file changes.
// BuildOnce compiles or reads a path into a Build. StartLiveView records the first build, arms the
// watch and gives the viewer engine CheckLiveView as a callback, which polls, waits for quiet,
// builds again, then reloads the bytes or posts a notice. The engine keeps a bare pointer to the
// LiveView, so that object must stay alive and in place until StopLiveView has removed the hook.
constexpr uint32_t sniffBytes = 4096;

bool EndsWithHls(const std::string& path) {
  if (path.size() < 4) return false;
  std::string end = path.substr(path.size() - 4);
  for (char& c : end) c = platform::AsciiLower(c);
  return end == ".hls";
}

// The UTF-8 line as code-page-437 bytes for the screen: a character the code page lacks is "?".
std::string ScreenText(std::string_view utf8) {
  std::string out;
  while (!utf8.empty()) {
    const platform::Utf8Conversion done = platform::Cp437FromUtf8(utf8, out);
    if (done.status == platform::Utf8Status::Ok) break;
    out.push_back('?');
    // Steps over the byte where conversion stopped and its continuation bytes (10xxxxxx), so a
    // three-byte character gives one "?" and not three. At least one byte goes each round, which
    // ends the loop on malformed input too.
    std::size_t skip = done.offset + 1;
    while (skip < utf8.size() && (static_cast<uint8_t>(utf8[skip]) & 0xC0) == 0x80) ++skip;
    utf8.remove_prefix(std::min(skip, utf8.size()));
  }
  return out;
}

// The files to watch: the main file, what the last good build read and what this one read.
std::vector<std::string> WatchList(const LiveView& view, const Build& build) {
  // A failed build may stop before it reads some includes; the last good list keeps those watched.
  std::vector<std::string> files{view.hostPath};
  for (const auto* list : {&view.lastGoodFiles, &build.files}) {
    for (const std::string& file : *list) {
      if (std::find(files.begin(), files.end(), file) == files.end()) files.push_back(file);
    }
  }
  return files;
}

}  // namespace

bool IsHelpSource(const std::string& hostPath) {
  platform::HostReader reader;
  std::string reason;
  if (platform::OpenHostReader(hostPath, reader, reason) != platform::DosError::Ok) return false;
  std::array<char, sniffBytes> start{};
  uint32_t got = 0;
  const bool read =
      platform::ReadHostReader(reader, start.data(), sniffBytes, got) == platform::DosError::Ok;
  // Closed before the result is tested, so a failed read releases the reader too.
  platform::CloseHostReader(reader);
  if (!read) return false;
  const std::string_view head(start.data(), got);
  // Tested before the name, so a compiled file that happens to be named *.hls is still read as
  // compiled.
  if (head.starts_with(format::helpMagic)) return false;
  if (EndsWithHls(hostPath)) return true;
  if (head.find('\0') != std::string_view::npos) return false;
  return head.starts_with("!") || head.find("\n!") != std::string_view::npos;
}

Build BuildOnce(const std::string& hostPath, bool source) {
  Build build;
  // Listed before anything can fail, so a failed build still names its main file.
  build.files.push_back(hostPath);
  if (!source) {
    bool regular = true;
    std::string reason;
    if (platform::ReadHostFile(hostPath, build.bytes, regular, reason) != platform::DosError::Ok) {
      build.firstError = platform::ShownName(hostPath) + ": " + reason;
      build.errors = build.firstError + "\n";
      return build;
    }
    build.ok = true;
    return build;
  }
  compiler::CompileRequest request;
  request.mainSource = hostPath;
  request.output = compiler::OutputKind::Memory;
  request.tables = false;  // the view needs the bytes and the files read, not where things stand
  const compiler::CompileResult result = compiler::Compile(request);
  build.warnings = compiler::WarningLines(result, false);
  for (const compiler::SourceFileRead& file : result.files) {
    if (std::find(build.files.begin(), build.files.end(), file.hostPath) == build.files.end()) {
      build.files.push_back(file.hostPath);
    }
  }
  if (!result.ok) {
    build.errors = compiler::ErrorLines(result, "runview", platform::ShownName(hostPath));
    std::string_view first(build.errors);
    // The error's own line: the one after the include notes.
    std::size_t at = 0;
    while (at < first.size()) {
      // On a last line without a newline end is npos, and substr then takes the rest of the text.
      const std::size_t end = first.find('\n', at);
      const std::string_view line = first.substr(at, end - at);
      if (line.find(": note: included from here") == std::string_view::npos) {
        build.firstError = std::string(line);
        break;
      }
      at = end == std::string_view::npos ? first.size() : end + 1;
    }
    return build;
  }
  build.ok = true;
  build.bytes = result.bytes;
  return build;
}

bool StartLiveView(LiveView& view, const Build& first) {
  // Must precede WatchList, which reads lastGoodFiles from the view. The hook is installed only
  // after the watch succeeds.
  view.lastGoodFiles = first.files;
  view.warnings = first.warnings;
  if (!platform::WatchFiles(view.watch, WatchList(view, first))) return false;
  viewer::ViewerEngine& e = viewer::Engine();
  e.hostCheck = CheckLiveView;
  e.hostContext = &view;
  return true;
}

bool CheckLiveView(void* context) {
  LiveView& view = *static_cast<LiveView*>(context);
  const uint64_t now = platform::Milliseconds();
  if (platform::WatchedFilesChanged(view.watch, now)) {
    // Each further change restarts the wait: with settleMs at 100, changes seen at 1000 and 1060
    // lead to a build at 1160, not 1100.
    view.changePending = true;
    view.lastChangeMs = now;
  }
  if (!view.changePending || now < view.lastChangeMs + settleMs) return false;
  view.changePending = false;
  const Build build = BuildOnce(view.hostPath, view.source);
  ++view.builds;
  viewer::ViewerEngine& e = viewer::Engine();
  if (!build.ok) {
    e.hostNotice = ScreenText(build.firstError);
  } else if (viewer::ReloadHelpBytes(build.bytes) != viewer::OpenResult::Ok) {
    e.hostNotice = ScreenText(platform::ShownName(view.hostPath) + ": not a help file");
  } else {
    e.hostNotice.clear();
    view.lastGoodFiles = build.files;
    view.warnings = build.warnings;
  }
  (void)platform::WatchFiles(view.watch, WatchList(view, build));
  // True after a failed build as well, because the new notice has to be drawn.
  return true;
}

void StopLiveView(LiveView& view) {
  viewer::ViewerEngine& e = viewer::Engine();
  // Another view may have taken the hook since; its callback must stay.
  if (e.hostContext == &view) {
    e.hostCheck = nullptr;
    e.hostContext = nullptr;
  }
  platform::StopWatch(view.watch);
}

}  // namespace live
