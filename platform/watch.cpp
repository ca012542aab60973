// File watching through inotify on the watched files' directories.
#include "platform/watch.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace platform {
namespace {

// What changes a file at a name: its data, its replacement, its removal, its mode.
constexpr uint32_t nameEvents =
    IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE | IN_ATTRIB;
// The directory itself removed or renamed.
constexpr uint32_t directoryEvents = IN_DELETE_SELF | IN_MOVE_SELF;
constexpr uint64_t retryMs = 500;
// The most bytes of notifications read in one call.
constexpr std::size_t readLimit = 64 * 1024;

// The directory and the last component of a host path.
void SplitPath(const std::string& path, std::string& directory, std::string& name) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    directory = ".";
    name = path;
  } else {
    directory = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
  }
}

void AddWatch(int fd, WatchedDirectory& directory) {
  directory.watch =
      inotify_add_watch(fd, directory.path.c_str(), nameEvents | directoryEvents | IN_ONLYDIR);
}

WatchedDirectory* DirectoryOf(FileWatch& watch, int descriptor) {
  for (WatchedDirectory& directory : watch.directories) {
    if (directory.watch == descriptor) return &directory;
  }
  return nullptr;
}

}  // namespace

bool WatchFiles(FileWatch& watch, const std::vector<std::string>& hostPaths) {
  if (watch.fd < 0) watch.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch.fd < 0) return false;
  // A directory watched before and still wanted keeps its watch (adding it again returns the
  // same descriptor); the others are removed.
  const std::vector<WatchedDirectory> before = std::move(watch.directories);
  watch.directories.clear();
  for (const std::string& path : hostPaths) {
    std::string directoryPath, name;
    SplitPath(path, directoryPath, name);
    auto found = std::find_if(watch.directories.begin(), watch.directories.end(),
                              [&](const WatchedDirectory& d) { return d.path == directoryPath; });
    if (found == watch.directories.end()) {
      watch.directories.push_back(WatchedDirectory{directoryPath, {}, -1});
      found = watch.directories.end() - 1;
    }
    if (std::find(found->names.begin(), found->names.end(), name) == found->names.end()) {
      found->names.push_back(name);
    }
  }
  for (WatchedDirectory& directory : watch.directories) AddWatch(watch.fd, directory);
  for (const WatchedDirectory& old : before) {
    if (old.watch >= 0 && DirectoryOf(watch, old.watch) == nullptr) {
      (void)inotify_rm_watch(watch.fd, old.watch);
    }
  }
  return true;
}

bool WatchedFilesChanged(FileWatch& watch, uint64_t nowMs) {
  if (watch.fd < 0) return false;
  bool changed = false;
  alignas(inotify_event) std::array<char, 4096> buffer;
  std::size_t taken = 0;
  while (taken < readLimit) {
    const ssize_t got = read(watch.fd, buffer.data(), buffer.size());
    if (got <= 0) break;
    taken += static_cast<std::size_t>(got);
    for (std::size_t at = 0; at + sizeof(inotify_event) <= static_cast<std::size_t>(got);) {
      inotify_event event;
      std::memcpy(&event, buffer.data() + at, sizeof event);
      const char* name = buffer.data() + at + sizeof(inotify_event);
      at += sizeof(inotify_event) + event.len;
      if ((event.mask & IN_Q_OVERFLOW) != 0) {
        changed = true;
        continue;
      }
      // Two names of one directory (a relative and an absolute path) share its watch.
      const bool gone = (event.mask & (directoryEvents | IN_IGNORED)) != 0;
      const std::string entry = event.len == 0 || at > static_cast<std::size_t>(got)
                                    ? std::string()
                                    : std::string(name, strnlen(name, event.len));
      for (WatchedDirectory& directory : watch.directories) {
        if (directory.watch != event.wd) continue;
        if (gone) {
          // Gone: looked for again later, and whatever it held is changed.
          directory.watch = -1;
          changed = true;
        } else if (!entry.empty() && std::find(directory.names.begin(), directory.names.end(),
                                               entry) != directory.names.end()) {
          changed = true;
        }
      }
    }
  }
  if (nowMs >= watch.lastRetryMs + retryMs) {
    watch.lastRetryMs = nowMs;
    for (WatchedDirectory& directory : watch.directories) {
      if (directory.watch >= 0) continue;
      AddWatch(watch.fd, directory);
      if (directory.watch >= 0) changed = true;  // back: its files may be back too
    }
  }
  return changed;
}

void StopWatch(FileWatch& watch) {
  if (watch.fd >= 0) (void)close(watch.fd);
  watch.fd = -1;
  watch.directories.clear();
}

}  // namespace platform
