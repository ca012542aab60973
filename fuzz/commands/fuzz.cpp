// Command links of hostile help files: the input's bytes (after a first byte that picks the code
// 246..249) are the stored text of a command link on a page, marks and all. Every command link
// of the page is followed with the question answered Y. Whatever ran must have been shown: the
// bytes the command processor received are the UTF-8 of the glyphs the question showed, and a
// command that holds a byte other than 0x20..0x7E or 0x80..0xFE runs nothing and is refused.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "console/screen.h"
#include "platform/platform.h"
#include "viewer/fixture.h"
#include "viewer/help_format.h"
#include "viewer/viewer.h"

namespace {

std::string workDir;     // host path of the directory each run works in
std::string helpName;    // the compiled file as a DOS name
std::string recordPath;  // where the command processor writes the command it was given

std::string ReadWhole(const std::string& path, bool& exists) {
  std::string text;
  FILE* file = std::fopen(path.c_str(), "rb");
  exists = file != nullptr;
  if (file == nullptr) return text;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  std::fclose(file);
  return text;
}

void WriteWhole(const std::string& path, std::string_view bytes, mode_t mode) {
  mkdir(workDir.c_str(), 0700);  // in case the directory was cleared from outside
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
  if (fd < 0) abort();
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) abort();
    done += static_cast<std::size_t>(n);
  }
  close(fd);
}

// The cells of a dump's 25 text rows, one UTF-8 glyph each.
std::vector<std::vector<std::string>> DumpCells(std::string_view dump) {
  std::vector<std::vector<std::string>> rows;
  std::size_t at = 0;
  while (rows.size() < 25 && at < dump.size()) {
    std::size_t end = dump.find('\n', at);
    if (end == std::string_view::npos) end = dump.size();
    std::vector<std::string> cells;
    for (std::size_t i = at; i < end;) {
      const auto lead = static_cast<uint8_t>(dump[i]);
      const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      cells.emplace_back(dump.substr(i, length));
      i += length;
    }
    rows.push_back(std::move(cells));
    at = end + 1;
  }
  return rows;
}

// The glyphs of the cells in columns x1..x2 of rows y1..y2, row after row: a text written there
// with wrapping at x2 reads on in one piece.
std::string Region(const std::vector<std::vector<std::string>>& rows, int x1, int y1, int x2,
                   int y2) {
  std::string text;
  for (int y = y1; y <= y2 && y <= static_cast<int>(rows.size()); ++y) {
    const auto& cells = rows[static_cast<std::size_t>(y - 1)];
    for (int x = x1; x <= x2 && x <= static_cast<int>(cells.size()); ++x) {
      text += cells[static_cast<std::size_t>(x - 1)];
    }
  }
  return text;
}

bool ShownOnScreen(std::string_view dump, std::string_view text) {
  const auto rows = DumpCells(dump);
  const viewer::ViewerEngine& e = viewer::Engine();
  return Region(rows, e.x1 + 1, e.y1 + 1, e.x2 - 1, e.y2 - 1).find(text) != std::string::npos ||
         Region(rows, 1, 1, 80, 25).find(text) != std::string::npos;
}

bool MayRun(std::string_view command) {
  for (const char ch : command) {
    const auto b = static_cast<uint8_t>(ch);
    if (b < 0x20 || b == 0x7F || b == 0xFF) return false;
  }
  return true;
}

void RemoveWork() {
  std::remove((workDir + "/fuzz.hlp").c_str());
  std::remove((workDir + "/shell").c_str());
  std::remove(recordPath.c_str());
  rmdir(workDir.c_str());
}

}  // namespace

// Every followed link starts a child process, whose start costs time in proportion to this
// process's memory: a small quarantine of freed memory keeps that small.
extern "C" const char* __asan_default_options() {
  return "quarantine_size_mb=16";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char dir[] = "/dev/shm/fuzz_commands_XXXXXX";
  char fallback[] = "/tmp/fuzz_commands_XXXXXX";
  const char* made = mkdtemp(dir);
  if (made == nullptr) made = mkdtemp(fallback);
  if (made == nullptr) abort();
  workDir = made;
  helpName = "C:" + workDir + "/fuzz.hlp";
  recordPath = workDir + "/received";
  // The command processor only records the command it is given with -c; it runs nothing.
  const std::string shell = workDir + "/shell";
  WriteWhole(shell, "#!/bin/sh\nprintf '%s' \"$2\" > '" + recordPath + "'\n", 0700);
  setenv("COMSPEC", shell.c_str(), 1);
  setenv("CORVIL_PRINTER", "/dev/null", 1);
  unsetenv("CORVIL_TRUST_COMMANDS");
  atexit(RemoveWork);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1 || size > 4096) return 0;
  const auto code = static_cast<char>(viewer::commandWaitThenNext + (data[0] & 3));
  fixture::Page page;
  page.title = "Commands";
  page.body = std::string{'\x01', '\xFF', code} +
              std::string(reinterpret_cast<const char*>(data + 1), size - 1) + '\x01';
  fixture::File file = fixture::OneCategory({page});
  WriteWhole(workDir + "/fuzz.hlp", fixture::Build(file), 0600);

  std::string error;
  if (!platform::StartScript("", platform::ScriptEnd::ReturnEsc, error)) abort();
  console::ResetConsole();
  viewer::ResetViewer();
  console::SaveScreen();
  std::string name = helpName;
  viewer::OpenHelpFile(name);
  viewer::ViewerEngine& e = viewer::Engine();
  if (!e.helpFileOpen) abort();  // the file is always well formed
  e.navigation.currentCategory = 1;
  e.currentPage = 1;
  e.pageLast = 1;
  viewer::DrawPage();
  const int links = e.linkCount;
  for (int n = 1; n <= links; ++n) {
    // The link's own record, as the viewer reads it when the link is followed.
    const std::string command = viewer::LinkText(n, true);
    const std::span<const uint8_t> body(e.pageBuffer.data(), e.bodyLength);
    viewer::BodyWalk walk = viewer::StartBodyWalk(body);
    walk.next = e.linkStart[static_cast<std::size_t>(n)] - 1;
    viewer::BodyEvent open;
    if (!viewer::NextBodyEvent(walk, open) || open.category != viewer::specialCategory ||
        !viewer::IsCommandCode(open.page)) {
      continue;
    }
    std::remove(recordPath.c_str());
    e.allowedCommands.clear();
    if (!platform::StartScript("<dump>y", platform::ScriptEnd::ReturnEsc, error)) abort();
    e.navigation.pageLink[e.currentPage] = static_cast<uint8_t>(n);
    viewer::RunViewer(0, "\r");
    std::string dump;
    for (const std::string& d : platform::TakeScriptDumps()) {
      if (dump.empty()) dump = d;  // the screen at the key that answered
    }
    bool ran = false;
    const std::string received = ReadWhole(recordPath, ran);
    const char* fault = nullptr;
    if (!MayRun(command)) {
      if (ran) {
        fault = "a command with a control byte ran";
      } else if (!ShownOnScreen(dump, "Command refused (control character).")) {
        fault = "no refusal shown";
      }
    } else if (ran) {
      if (!ShownOnScreen(dump, " Run: " + received + " (Y/N)? ")) fault = "ran what was not shown";
    } else if (command.find_first_not_of(' ') != std::string::npos &&
               ShownOnScreen(dump, " Run: ")) {
      // (Blanks alone are no command: the processor, given nothing, runs nothing.)
      fault = "asked, answered Y, and not run";
    }
    if (fault != nullptr) {
      std::fprintf(stderr, "fuzz_commands: link %d: %s\n%s", n, fault, dump.c_str());
      abort();
    }
    viewer::DrawPage();
  }
  viewer::ResetViewer();
  if (platform::OpenFileCount() != 0) abort();
  return 0;
}
