// Replacing a file whole: the new content goes to a temporary file created exclusively beside the
// file it replaces and takes the name by one rename after a flush, so that the name always holds
// the previous content or the new one. The previous version can stay as a hard-linked .BAK.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/signals.h"

namespace platform {
namespace {

constexpr int maxLinkDepth = 40;           // as the host's own path resolution allows
constexpr int maxNameTries = 100;          // random names tried before giving up
constexpr std::size_t maxStemBytes = 200;  // keeps the temporary's name within NAME_MAX
constexpr std::size_t copyBlock = 64 * 1024;

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Join(const std::string& directory, const std::string& name) {
  return directory.empty() || directory.back() == '/' ? directory + name : directory + "/" + name;
}

// The file a host path stands for, symbolic links followed; a dangling link gives the path it
// points to. False (errno set) for a loop or an unreadable link.
bool FollowLinks(std::string path, std::string& resolved) {
  for (int depth = 0; depth < maxLinkDepth; ++depth) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      resolved = path;
      return true;
    }
    char target[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof target)) {
      if (n >= 0) errno = ENAMETOOLONG;
      return false;
    }
    const std::string text(target, static_cast<std::size_t>(n));
    path = text[0] == '/' ? text : Join(DirectoryOf(path), text);
  }
  errno = ELOOP;
  return false;
}

bool HasSmallLetter(std::string_view text) {
  for (const char c : text) {
    if (c >= 'a' && c <= 'z') return true;
  }
  return false;
}

// The backup name for an existing host name: everything after its first full stop (a leading
// one belongs to the stem) becomes BAK, or .BAK is appended where there is none; in capitals
// when what it replaces has no small letter.
std::string BackupHostName(const std::string& name) {
  const std::size_t dot = name.find('.', 1);
  const std::string_view replaced =
      dot == std::string::npos ? std::string_view(name) : std::string_view(name).substr(dot + 1);
  const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  return stem + (HasSmallLetter(replaced) ? ".bak" : ".BAK");
}

// Eight random characters for a temporary name.
std::string RandomPart() {
  static constexpr char digits[] = "abcdefghijklmnopqrstuvwxyz012345";
  unsigned char bytes[8] = {};
  if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    // No entropy yet: the clock and the process still make a name that O_EXCL checks.
    struct timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    constexpr uint64_t multiplier = 6364136223846793005u, increment = 1442695040888963407u;
    uint64_t mix = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 20) ^
                   (static_cast<uint64_t>(static_cast<uint32_t>(::getpid())) << 40);
    for (unsigned char& b : bytes) {
      mix = mix * multiplier + increment;
      b = static_cast<unsigned char>(mix >> 56);
    }
  }
  std::string out;
  for (const unsigned char b : bytes) out.push_back(digits[b & 31u]);
  return out;
}

// Creates a new file exclusively beside target under a random hidden name; never follows a
// symbolic link. Returns the descriptor (or -1, errno set) and the path.
int CreateTemporary(const std::string& target, mode_t mode, std::string& path) {
  std::string stem = NameOf(target);
  if (stem.size() > maxStemBytes) stem.resize(maxStemBytes);
  const std::string directory = DirectoryOf(target);
  for (int attempt = 0; attempt < maxNameTries; ++attempt) {
    path = Join(directory, "." + stem + "." + RandomPart() + ".tmp");
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

bool WriteAllBytes(int fd, const char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t n = ::write(fd, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

// A flush that a file system without it (EINVAL) or a read-only one does not fail.
bool Sync(int fd) {
  return ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
}

// The backup as a copy of source, for file systems without hard links: written to a temporary
// file beside it, flushed, then renamed into place. False with errno set.
bool CopyToBackup(const std::string& source, const struct stat& info, const std::string& backup) {
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  std::string temporary;
  const int out = CreateTemporary(backup, 0600, temporary);
  if (out < 0) {
    const int number = errno;
    ::close(in);
    errno = number;
    return false;
  }
  (void)!::fchmod(out, info.st_mode & 07777);
  std::string buffer(copyBlock, '\0');
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    if (!WriteAllBytes(out, buffer.data(), static_cast<std::size_t>(n))) {
      ok = false;
      break;
    }
  }
  ok = ok && Sync(out);
  int number = errno;
  ::close(in);
  if (::close(out) != 0 && ok) {
    ok = false;
    number = errno;
  }
  if (ok && ::rename(temporary.c_str(), backup.c_str()) != 0) {
    ok = false;
    number = errno;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    errno = number;
  }
  return ok;
}

// Makes backup hold the previous version of target: a hard link where the file system has
// them, else a copy. An older backup is removed first; one that already is that very file
// stays. False with errno set.
bool MakeHostBackup(const std::string& target, const std::string& backup) {
  struct stat info {};
  if (::stat(target.c_str(), &info) != 0) return false;
  struct stat old {};
  if (::lstat(backup.c_str(), &old) == 0) {
    if (old.st_dev == info.st_dev && old.st_ino == info.st_ino) return true;
    if (S_ISDIR(old.st_mode)) {
      errno = EISDIR;
      return false;
    }
    if (::unlink(backup.c_str()) != 0) return false;
  }
  if (::link(target.c_str(), backup.c_str()) == 0) return true;
  if (errno != EXDEV && errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK &&
      errno != ENOSYS) {
    return false;
  }
  return CopyToBackup(target, info, backup);
}

// The DOS error for the host error just met.
DosError HostError() {
  return ErrorFromErrno(errno);
}

// One counted file call of a replacement; true when an injected fault fails it.
bool Faulted(DosError& error) {
  return FaultAsError(CountFileCall(), error);
}

}  // namespace

DosError BeginReplace(std::string_view dosName, bool keepBackup, FileReplace& replace) {
  replace = FileReplace{};
  DosError error = DosError::Ok;
  if (Faulted(error)) return error;
  HostListing listing;
  std::string directory, entry;
  bool exists = false;
  if (DosError located = LocateEntry(dosName, listing, directory, entry, exists);
      located != DosError::Ok) {
    return located;
  }
  const std::string entryPath = Join(directory, entry);
  std::string target = entryPath;
  struct stat info {};
  bool targetExists = false;
  if (exists) {
    if (!FollowLinks(entryPath, target)) return ErrorFromErrno(errno);
    if (::stat(target.c_str(), &info) == 0) {
      targetExists = true;
      // A device, a pipe or a socket is never renamed over.
      if (!S_ISREG(info.st_mode)) return ErrorFromErrno(EPERM);
      if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        return ErrorFromErrno(errno);
      }
    }
  }
  // A new file gets the usual mode through the umask; a replaced one gets the previous
  // file's, set before any byte of the new content is written.
  std::string temporary;
  const int fd = CreateTemporary(target, targetExists ? 0600 : 0666, temporary);
  if (fd < 0) return ErrorFromErrno(errno);
  if (targetExists) {
    if (::fchown(fd, info.st_uid, info.st_gid) != 0)
      (void)!::fchown(fd, static_cast<uid_t>(-1), info.st_gid);
    (void)!::fchmod(fd, info.st_mode & 07777);
  }
  if (AdoptHostFile(fd, replace.handle) != DosError::Ok) {
    ::close(fd);
    ::unlink(temporary.c_str());
    return DosError::TooManyOpenFiles;
  }
  replace.targetPath = target;
  replace.temporaryPath = temporary;
  replace.targetExists = targetExists;
  replace.removeSlot = RemoveOnSignal(temporary);
  if (keepBackup && targetExists) {
    const std::string wanted = BackupHostName(entry);
    std::string found;
    const std::string backup =
        Join(directory, FindEntry(directory, wanted, listing, found) ? found : wanted);
    if (backup != entryPath) replace.backupPath = backup;
  }
  return DosError::Ok;
}

DosError FinishReplace(FileReplace& replace) {
  const int fd = HostDescriptor(replace.handle);
  if (fd < 0) {
    AbandonReplace(replace);
    return DosError::InvalidHandle;
  }
  // Each step counts as one file call for fault injection: the flush, the close, the backup,
  // the rename and the directory's flush.
  DosError error = DosError::Ok;
  replace.failedAt = ReplaceStep::Flush;
  if (!Faulted(error) && !Sync(fd)) error = errno == EIO ? DosError::DiskFull : HostError();
  if (error == DosError::Ok) {
    replace.failedAt = ReplaceStep::Close;
    const FaultKind fault = CountFileCall();
    ReleaseHandle(replace.handle);
    replace.handle = noFile;
    if (::close(fd) != 0 && errno != EINTR) error = HostError();
    (void)FaultAsError(fault, error);
  }
  if (error == DosError::Ok) replace.failedAt = ReplaceStep::Backup;
  if (error == DosError::Ok && !replace.backupPath.empty() && !Faulted(error) &&
      !MakeHostBackup(replace.targetPath, replace.backupPath)) {
    error = HostError();
  }
  if (error == DosError::Ok) replace.failedAt = ReplaceStep::Rename;
  if (error == DosError::Ok && !Faulted(error) &&
      ::rename(replace.temporaryPath.c_str(), replace.targetPath.c_str()) != 0) {
    error = HostError();
  }
  if (error != DosError::Ok) {
    AbandonReplace(replace);
    return error;
  }
  ForgetRemoveOnSignal(replace.removeSlot);
  replace.removeSlot = -1;
  replace.temporaryPath.clear();
  // The rename is durable only once the directory is on the disk too.
  replace.failedAt = ReplaceStep::DirectoryFlush;
  if (Faulted(error)) return error;
  const int dir =
      ::open(DirectoryOf(replace.targetPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return HostError();
  if (!Sync(dir)) error = HostError();
  ::close(dir);
  if (error == DosError::Ok) replace.failedAt = ReplaceStep::None;
  return error;
}

void AbandonReplace(FileReplace& replace) {
  if (const int fd = HostDescriptor(replace.handle); fd >= 0) {
    ReleaseHandle(replace.handle);
    ::close(fd);
  }
  replace.handle = noFile;
  if (!replace.temporaryPath.empty()) ::unlink(replace.temporaryPath.c_str());
  replace.temporaryPath.clear();
  ForgetRemoveOnSignal(replace.removeSlot);
  replace.removeSlot = -1;
}

DosError IdentifyFile(std::string_view dosName, FileIdentity& identity) {
  identity = FileIdentity{};
  HostListing listing;
  std::string directory, entry;
  bool exists = false;
  if (DosError located = LocateEntry(dosName, listing, directory, entry, exists);
      located != DosError::Ok && located != DosError::AccessDenied) {
    return located;
  }
  std::string target = Join(directory, entry);
  if (exists && !FollowLinks(target, target)) return ErrorFromErrno(errno);
  struct stat info {};
  if (::stat(target.c_str(), &info) == 0) {
    identity.exists = true;
    identity.device = static_cast<uint64_t>(info.st_dev);
    identity.inode = static_cast<uint64_t>(info.st_ino);
  }
  char real[PATH_MAX];
  if (::realpath(DirectoryOf(target).c_str(), real) != nullptr) {
    identity.hostPath = Join(real, NameOf(target));
  } else {
    identity.hostPath = target;
  }
  return DosError::Ok;
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  if (a.exists && b.exists) return a.device == b.device && a.inode == b.inode;
  return !a.hostPath.empty() && a.hostPath == b.hostPath;
}

}  // namespace platform
