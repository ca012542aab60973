// The live view: runview shows a help source compiled in memory (nothing is written beside it)
// and, when asked, follows a source or a compiled file as its author saves it: the files are
// watched, and once the writes settle the source is compiled again (or the file read again) and
// put in place of the shown one at the reader's place; a compile that fails leaves the last good
// result on the screen with its first error on the bottom row.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/watch.h"

namespace live {

// True when the file at hostPath is to be compiled rather than read as a compiled file: it does
// not begin as a compiled file does and is named *.hls, or holds no NUL byte in its first 4 KB
// and a line there that begins with "!". False when it cannot be read (it is then opened as a
// compiled file, which says why it cannot be).
bool IsHelpSource(const std::string& hostPath);

// One build of what is shown.
struct Build {
  bool ok = false;
  std::string bytes;       // the compiled file
  std::string errors;      // the error as corvilc prints it (with its notes), or why the file
                           // could not be read; UTF-8 lines
  std::string firstError;  // the error's first line, for the bottom row
  std::string warnings;    // as corvilc prints them
  std::vector<std::string> files;  // host paths of the files the build read (to watch)
};

// Compiles the source at hostPath in memory, or reads the compiled file there.
Build BuildOnce(const std::string& hostPath, bool source);

// A live view of one file on the viewer that has it open.
struct LiveView {
  std::string hostPath;
  bool source = false;
  platform::FileWatch watch;
  bool changePending = false;  // a change was seen and has not settled yet
  uint64_t lastChangeMs = 0;   // when the last change was seen
  std::vector<std::string> lastGoodFiles;
  std::string warnings;  // of the last good build
  uint32_t builds = 0;   // builds after the first (for tests and benchmarks)
};

// How long the files must stay unchanged before they are read again, in milliseconds.
inline constexpr uint64_t settleMs = 100;

// Starts following the file whose first build is first (already open in the viewer): watches
// what it read and installs the viewer's host check. False when the host cannot watch files.
bool StartLiveView(LiveView& view, const Build& first);

// The viewer's host check: takes the file notifications; once they have settled builds again,
// puts a good result in place (keeping the reader's place) and clears the notice, or shows the
// first error as the notice. True when the screen must be drawn again.
bool CheckLiveView(void* context);

// Stops following (the viewer's host check is removed).
void StopLiveView(LiveView& view);

}  // namespace live
