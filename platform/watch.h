// Watching files for changes, for a live view: each file's directory is watched, so that a save
// by rename (a new file moved over the old name) is seen as well as a write in place, a removal
// and the file coming back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// One watched directory and the names in it that matter.
struct WatchedDirectory {
  std::string path;                // host path of the directory
  std::vector<std::string> names;  // the watched files' last components
  int watch = -1;                  // the watch descriptor; -1 while the directory is missing
};

// The files a live view follows. Owned by the caller; StopWatch releases it.
struct FileWatch {
  int fd = -1;  // the notification descriptor; -1 when watching is not possible
  std::vector<WatchedDirectory> directories;
  uint64_t lastRetryMs = 0;  // when missing directories were last looked for
};

// Watches the files of hostPaths (relative to the current directory or absolute), replacing
// what was watched before. False when the host offers no watching at all.
bool WatchFiles(FileWatch& watch, const std::vector<std::string>& hostPaths);

// Takes the notifications that came, without waiting, and looks again for directories that were
// missing (at most every half second, at nowMs): true when a watched file may have changed
// (written, replaced, created, removed, its mode changed, its directory gone or back, or
// notifications lost). Reads a bounded amount each call, so a flood of changes cannot hold it.
bool WatchedFilesChanged(FileWatch& watch, uint64_t nowMs);

// Stops watching and releases the descriptor.
void StopWatch(FileWatch& watch);

}  // namespace platform
