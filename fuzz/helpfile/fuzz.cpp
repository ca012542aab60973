// Arbitrary bytes as a compiled help file: opened, every page fetched, drawn into video memory,
// its links' texts taken, all pages printed to a null stream from the print menu (with a new
// lines-per-page value and two interruptions) and the file searched from the Find prompt and
// again. Any input must be refused at open or shown without a fault.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "console/screen.h"
#include "platform/platform.h"
#include "viewer/help_format.h"
#include "viewer/print.h"
#include "viewer/search.h"
#include "viewer/viewer.h"

namespace {

std::string helpPath;  // host path of the file each run writes
std::string helpName;  // the same as a DOS name

void WriteInput(const uint8_t* data, std::size_t size) {
  int fd = open(helpPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) {
    // The directory was cleared from outside: make it again.
    mkdir(helpPath.substr(0, helpPath.rfind('/')).c_str(), 0700);
    fd = open(helpPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  if (fd < 0) abort();
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) abort();
    done += static_cast<std::size_t>(n);
  }
  close(fd);
}

// Points the engine at page p as the key loop would before drawing it.
void ShowPage(uint16_t p) {
  viewer::ViewerEngine& e = viewer::Engine();
  int k = viewer::CategoryOfPage(e.firstPage, e.categoryCount, p);
  e.navigation.currentCategory = static_cast<uint8_t>(k);
  e.currentPage = p;
  e.pageLast = static_cast<uint16_t>(
      viewer::LastPageOfCategory(e.firstPage, e.categoryCount, e.pageCount, k));
}

void Search(std::string_view text) {
  viewer::ViewerEngine& e = viewer::Engine();
  ShowPage(1);
  e.readError = false;
  e.searchText.Assign(text);
  viewer::SearchForward();
}

void RemoveWorkFile() {
  std::remove(helpPath.c_str());
  std::string dir = helpPath.substr(0, helpPath.rfind('/'));
  rmdir(dir.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Printing goes nowhere; no command can run whatever a link asks for.
  setenv("CORVIL_PRINTER", "/dev/null", 1);
  setenv("COMSPEC", "/nonexistent/shell", 1);
  unsetenv("CORVIL_TRUST_COMMANDS");
  char dir[] = "/dev/shm/fuzz_helpfile_XXXXXX";
  char fallback[] = "/tmp/fuzz_helpfile_XXXXXX";
  const char* made = mkdtemp(dir);
  if (made == nullptr) made = mkdtemp(fallback);
  if (made == nullptr) abort();
  helpPath = std::string(made) + "/fuzz.hlp";
  helpName = "C:" + helpPath;
  atexit(RemoveWorkFile);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  WriteInput(data, size);
  // Keys for the print menu (L 30, then All, interrupted twice: going on, then aborting late)
  // and the Find prompt; message
  // boxes of a damaged file may take some of them first, which is as good.
  std::string error;
  if (!platform::StartScript("L30<Enter>A<poll 5>x<Enter><poll 400>x<Esc>help<Enter>",
                             platform::ScriptEnd::ReturnEsc, error)) {
    abort();
  }
  console::ResetConsole();
  viewer::ResetViewer();
  viewer::ResetPrinting();

  std::string name = helpName;
  viewer::OpenHelpFile(name);
  viewer::ViewerEngine& e = viewer::Engine();
  if (e.helpFileOpen) {
    for (uint32_t p = 1; p <= e.pageCount; ++p) {
      ShowPage(static_cast<uint16_t>(p));
      e.readError = false;
      viewer::DrawPage();
      for (int n = 1; n <= e.linkCount; ++n) {
        (void)viewer::LinkText(n, true);
        (void)viewer::LinkText(n, false);
      }
    }
    ShowPage(1);
    e.readError = false;
    viewer::PrintMenu();
    ShowPage(1);
    e.readError = false;
    (void)viewer::FindPrompt();
    // A text taken from the input's end, so that searches also hit.
    std::size_t take = size < 3 ? size : 3;
    Search(std::string_view(reinterpret_cast<const char*>(data + size - take), take));
  }
  viewer::ResetViewer();
  if (platform::OpenFileCount() != 0) abort();
  return 0;
}
