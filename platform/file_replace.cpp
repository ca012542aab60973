// Replacing a file whole: the new content goes to a temporary file created exclusively beside the
// file it replaces and takes the name by one rename after a flush, so that the name always holds
// the previous content or the new one; a file with other hard links is overwritten in place
// after its .BAK copy is flushed. The previous version can stay as a .BAK.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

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
// points to. info is that file's status and exists whether it is there. False (errno set) for a
// loop or an unreadable link.
bool FollowLinks(std::string path, std::string& resolved, struct stat& info, bool& exists) {
  for (int depth = 0; depth < maxLinkDepth; ++depth) {
    const bool found = ::lstat(path.c_str(), &info) == 0;
    if (!found || !S_ISLNK(info.st_mode)) {
      exists = found;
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

// Random names come from a generator seeded once from the host's entropy (from the clock and
// the process where there is none yet): O_EXCL, not the name, keeps the temporary file safe.
struct NameGenerator {
  bool seeded = false;
  uint64_t state = 0;
};

NameGenerator names;

// Who the process is, read once: the owner of a file, and root, need no access check.
struct ProcessIds {
  bool read = false;
  uid_t user = 0;
};

ProcessIds ids;

// Whether the process may write the file of status info: for root and for the file's owner the
// mode tells (an owner's access is the owner bits, whatever else a file's ACL holds), else the
// host checks groups and ACLs.
bool MayWrite(const std::string& path, const struct stat& info) {
  if (!ids.read) ids = {true, ::geteuid()};
  if (ids.user == 0) return true;
  if (info.st_uid == ids.user) {
    if ((info.st_mode & S_IWUSR) != 0) return true;
    errno = EACCES;
    return false;
  }
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

// Eight random characters for a temporary name (splitmix64 over the seeded state).
std::string RandomPart() {
  static constexpr char digits[] = "abcdefghijklmnopqrstuvwxyz012345";
  if (!names.seeded) {
    if (::getrandom(&names.state, sizeof names.state, GRND_NONBLOCK) !=
        static_cast<ssize_t>(sizeof names.state)) {
      struct timespec now {};
      ::clock_gettime(CLOCK_MONOTONIC, &now);
      names.state = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 20) ^
                    (static_cast<uint64_t>(static_cast<uint32_t>(::getpid())) << 40);
    }
    names.seeded = true;
  }
  uint64_t z = (names.state += 0x9E3779B97F4A7C15u);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  z ^= z >> 31;
  std::string out;
  for (int i = 0; i < 8; ++i, z >>= 5) out.push_back(digits[z & 31u]);
  return out;
}

// Creates a new file exclusively beside target under a random hidden name; never follows a
// symbolic link. Returns the descriptor (or -1, errno set) and the path. The name is noted for
// removal on an ending signal before the file is created, so that no signal comes between
// (removeSlot; -1 when no slot was free or the create failed). A name that is taken is noted
// only until open refuses it, and its random part makes even that all but impossible.
int CreateTemporary(const std::string& target, mode_t mode, std::string& path, int& removeSlot) {
  std::string stem = NameOf(target);
  if (stem.size() > maxStemBytes) stem.resize(maxStemBytes);
  const std::string directory = DirectoryOf(target);
  for (int attempt = 0; attempt < maxNameTries; ++attempt) {
    path = Join(directory, "." + stem + "." + RandomPart() + ".tmp");
    removeSlot = RemoveOnSignal(path);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) return fd;
    const int number = errno;
    ForgetRemoveOnSignal(removeSlot);
    removeSlot = -1;
    errno = number;
    if (number != EEXIST) return -1;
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

FileStamp StampOf(const struct stat& info) {
  FileStamp stamp;
  stamp.exists = true;
  stamp.device = static_cast<uint64_t>(info.st_dev);
  stamp.inode = static_cast<uint64_t>(info.st_ino);
  stamp.size = static_cast<uint64_t>(info.st_size);
  stamp.modifiedNs = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  return stamp;
}

// The names of the extended attributes of the file at path (a symbolic link is not followed;
// the callers pass the file itself), or of the open file fd when path is empty. Empty where it
// has none or the host keeps none.
std::vector<std::string> AttributeNames(const std::string& path, int fd) {
  std::vector<std::string> listed;
  for (int attempt = 0; attempt < 4; ++attempt) {
    const ssize_t size =
        path.empty() ? ::flistxattr(fd, nullptr, 0) : ::llistxattr(path.c_str(), nullptr, 0);
    if (size <= 0) return listed;
    std::string list(static_cast<std::size_t>(size), '\0');
    const ssize_t got = path.empty() ? ::flistxattr(fd, list.data(), list.size())
                                     : ::llistxattr(path.c_str(), list.data(), list.size());
    if (got < 0 && errno == ERANGE) continue;  // grew in between
    if (got <= 0) return listed;
    for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
      const std::size_t end = list.find('\0', at);
      if (end == std::string::npos) break;
      if (end > at) listed.push_back(list.substr(at, end - at));
      at = end + 1;
    }
    return listed;
  }
  return listed;
}

// Gives the open file to the extended attributes of the file at path (ACLs, security labels,
// user attributes), as far as the process may set each; attributes that to has of its own (from
// a directory's default ACL) and path lacks are removed. Best effort: a host or a name that
// refuses one leaves it as it is. The caller keeps errno.
void CopyAttributes(const std::string& path, int to) {
  const int number = errno;
  const std::vector<std::string> wanted = AttributeNames(path, -1);
  for (const std::string& name : AttributeNames({}, to)) {
    if (std::find(wanted.begin(), wanted.end(), name) == wanted.end()) {
      (void)::fremovexattr(to, name.c_str());
    }
  }
  std::string value;
  for (const std::string& name : wanted) {
    const ssize_t size = ::lgetxattr(path.c_str(), name.c_str(), nullptr, 0);
    if (size < 0) continue;
    value.assign(static_cast<std::size_t>(size), '\0');
    const ssize_t got = ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
    if (got < 0) continue;
    (void)::fsetxattr(to, name.c_str(), value.data(), static_cast<std::size_t>(got), 0);
  }
  errno = number;
}

// Copies what in holds from its position on to out, block by block; length receives the bytes
// copied. False with errno set when a read or write fails.
bool CopyBytes(int in, int out, off_t& length) {
  std::string buffer(copyBlock, '\0');
  length = 0;
  for (;;) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n == 0;
    if (!WriteAllBytes(out, buffer.data(), static_cast<std::size_t>(n))) return false;
    length += n;
  }
}

// The backup as a copy of source (for file systems without hard links, and for a file saved in
// place): written to a temporary file beside it with source's owner, group, mode and extended
// attributes as far as the process may set them, flushed, then renamed into place. False with
// errno set.
bool CopyToBackup(const std::string& source, const struct stat& info, const std::string& backup) {
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  std::string temporary;
  int slot = -1;
  const int out = CreateTemporary(backup, 0600, temporary, slot);
  if (out < 0) {
    const int number = errno;
    ::close(in);
    errno = number;
    return false;
  }
  if (::fchown(out, info.st_uid, info.st_gid) != 0) {
    (void)!::fchown(out, static_cast<uid_t>(-1), info.st_gid);  // a group the owner is in
  }
  (void)!::fchmod(out, info.st_mode & 07777);
  CopyAttributes(source, out);
  off_t length = 0;
  bool ok = CopyBytes(in, out, length) && Sync(out);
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
  if (!ok) ::unlink(temporary.c_str());
  ForgetRemoveOnSignal(slot);
  errno = number;
  return ok;
}

// Makes backup hold the previous version of target: a hard link where the file system has
// them (unless copy is asked for), else a copy. The new backup is made under a temporary name
// beside it and renamed over the older one, so that one of them is there at every moment.
// False with errno set; the older backup then stays.
bool MakeHostBackup(const std::string& target, const std::string& backup, bool copy) {
  struct stat info {};
  if (::stat(target.c_str(), &info) != 0) return false;
  if (!copy) {
    struct stat old {};
    if (::lstat(backup.c_str(), &old) == 0 && old.st_dev == info.st_dev &&
        old.st_ino == info.st_ino) {
      return true;  // the backup is that very file already
    }
    std::string stem = NameOf(backup);
    if (stem.size() > maxStemBytes) stem.resize(maxStemBytes);
    for (int attempt = 0; attempt < maxNameTries; ++attempt) {
      const std::string temporary =
          Join(DirectoryOf(backup), "." + stem + "." + RandomPart() + ".tmp");
      const int slot = RemoveOnSignal(temporary);
      if (::link(target.c_str(), temporary.c_str()) != 0) {
        const int number = errno;
        ForgetRemoveOnSignal(slot);
        errno = number;
        if (number == EEXIST) continue;
        break;
      }
      const bool renamed = ::rename(temporary.c_str(), backup.c_str()) == 0;
      const int number = errno;
      if (!renamed) ::unlink(temporary.c_str());
      ForgetRemoveOnSignal(slot);
      errno = number;
      return renamed;
    }
    if (errno != EXDEV && errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK &&
        errno != ENOSYS) {
      return false;
    }
  }
  return CopyToBackup(target, info, backup);
}

// Overwrites the file target (no symbolic link) in place with the content of the file source,
// cuts it to that length and flushes it. False with errno set.
bool OverwriteInPlace(const std::string& source, const std::string& target) {
  const int in = ::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return false;
  const int out = ::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (out < 0) {
    const int number = errno;
    ::close(in);
    errno = number;
    return false;
  }
  off_t length = 0;
  bool ok = CopyBytes(in, out, length) && ::ftruncate(out, length) == 0 && Sync(out);
  int number = errno;
  ::close(in);
  if (::close(out) != 0 && ok) {
    ok = false;
    number = errno;
  }
  errno = number;
  return ok;
}

// The write in place of a replacement whose target has other hard links, so that every name
// sees the new content: the previous content is on the disk first (the .BAK, else a hidden copy
// kept until the write is done), the file itself is overwritten from the temporary file, then
// the temporary file goes. A write that fails half-way puts the previous content back. False
// with errno set.
bool OverwriteWithRescue(FileReplace& replace) {
  std::string rescue = replace.backupPath;
  if (rescue.empty()) {
    struct stat info {};
    rescue = Join(
        DirectoryOf(replace.targetPath),
        "." + NameOf(replace.targetPath).substr(0, maxStemBytes) + "." + RandomPart() + ".tmp");
    if (::stat(replace.targetPath.c_str(), &info) != 0 ||
        !CopyToBackup(replace.targetPath, info, rescue)) {
      return false;
    }
  }
  struct stat now {};
  const bool ok = OverwriteInPlace(replace.temporaryPath, replace.targetPath) &&
                  ::stat(replace.targetPath.c_str(), &now) == 0;
  const int number = errno;
  if (!ok) (void)OverwriteInPlace(rescue, replace.targetPath);
  if (rescue != replace.backupPath) ::unlink(rescue.c_str());
  if (ok) {
    replace.written = StampOf(now);
    ::unlink(replace.temporaryPath.c_str());
    ForgetRemoveOnSignal(replace.removeSlot);
    replace.removeSlot = -1;
    replace.temporaryPath.clear();
  }
  errno = number;
  return ok;
}

// The DOS error for the host error just met.
DosError HostError() {
  return ErrorFromErrno(errno);
}

// One counted file call of a replacement; true when an injected fault fails it.
bool Faulted(DosError& error) {
  return FaultAsError(CountFileCall(), error);
}

// The common start of a replacement of the host entry entryPath (exists, with status info from
// lstat): follows a symbolic link to the file it names, refuses what may not be replaced, and
// creates the temporary file beside the target. On failure replace is left empty.
DosError StartReplace(const std::string& entryPath, bool exists, struct stat info,
                      FileReplace& replace) {
  std::string target = entryPath;
  bool targetExists = exists;
  if (exists) {
    if (S_ISLNK(info.st_mode) && !FollowLinks(entryPath, target, info, targetExists)) {
      return ErrorFromErrno(errno);
    }
    if (targetExists) {
      // A device, a pipe or a socket is never renamed over.
      if (!S_ISREG(info.st_mode)) return ErrorFromErrno(EPERM);
      if (!MayWrite(target, info)) return ErrorFromErrno(errno);
    }
  }
  // A new file gets the usual mode through the umask; a replaced one gets the previous
  // file's owner, group and mode (in that order: a change of owner clears set-id bits), set
  // before any byte of the new content is written.
  std::string temporary;
  const int fd = CreateTemporary(target, targetExists ? 0600 : 0666, temporary, replace.removeSlot);
  if (fd < 0) return ErrorFromErrno(errno);
  if (targetExists) {
    if (::fchown(fd, info.st_uid, info.st_gid) != 0) {
      (void)!::fchown(fd, static_cast<uid_t>(-1), info.st_gid);  // a group the owner is in
    }
    (void)!::fchmod(fd, info.st_mode & 07777);
    CopyAttributes(target, fd);
    replace.previous = StampOf(info);
    replace.otherLinks = info.st_nlink > 1;
  }
  replace.temporaryPath = temporary;
  if (AdoptHostFile(fd, replace.handle) != DosError::Ok) {
    ::close(fd);
    AbandonReplace(replace);
    return DosError::TooManyOpenFiles;
  }
  replace.targetPath = target;
  replace.targetExists = targetExists;
  return DosError::Ok;
}

}  // namespace

DosError BeginReplace(std::string_view dosName, bool keepBackup, FileReplace& replace) {
  replace = FileReplace{};
  DosError error = DosError::Ok;
  if (Faulted(error)) return error;
  HostListing listing;
  std::string directory, entry;
  bool exists = false;
  struct stat info {};
  if (DosError located = LocateEntry(dosName, listing, directory, entry, exists, info);
      located != DosError::Ok) {
    return located;
  }
  const std::string entryPath = Join(directory, entry);
  if (DosError started = StartReplace(entryPath, exists, info, replace); started != DosError::Ok) {
    return started;
  }
  if (keepBackup && replace.targetExists) {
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
  if (!Faulted(error) && replace.flush && !Sync(fd)) {
    error = errno == EIO ? DosError::DiskFull : HostError();
  }
  struct stat written {};
  if (error == DosError::Ok && ::fstat(fd, &written) == 0) replace.written = StampOf(written);
  if (error == DosError::Ok) {
    replace.failedAt = ReplaceStep::Close;
    const FaultKind fault = CountFileCall();
    ReleaseHandle(replace.handle);
    replace.handle = noFile;
    if (::close(fd) != 0 && errno != EINTR) error = HostError();
    (void)FaultAsError(fault, error);
  }
  if (error == DosError::Ok && replace.checkUnchanged) {
    struct stat now {};
    const bool there = ::stat(replace.targetPath.c_str(), &now) == 0;
    if ((there ? StampOf(now) : FileStamp{}) != replace.previous) {
      replace.failedAt = ReplaceStep::Changed;
      error = DosError::AccessDenied;
    }
  }
  if (error == DosError::Ok) replace.failedAt = ReplaceStep::Backup;
  if (error == DosError::Ok && !replace.backupPath.empty() && !Faulted(error) &&
      !MakeHostBackup(replace.targetPath, replace.backupPath, replace.inPlace)) {
    error = HostError();
  }
  if (error == DosError::Ok) replace.failedAt = ReplaceStep::Rename;
  if (error == DosError::Ok && !Faulted(error)) {
    if (replace.inPlace) {
      if (!OverwriteWithRescue(replace)) error = errno == EIO ? DosError::DiskFull : HostError();
    } else if (::rename(replace.temporaryPath.c_str(), replace.targetPath.c_str()) == 0) {
      // A signal between the rename and forgetting the slot finds no file of that name left.
      ForgetRemoveOnSignal(replace.removeSlot);
      replace.removeSlot = -1;
      replace.temporaryPath.clear();
    } else {
      error = HostError();
    }
  }
  if (error != DosError::Ok) {
    AbandonReplace(replace);
    return error;
  }
  // The rename is durable only once the directory is on the disk too.
  replace.failedAt = ReplaceStep::DirectoryFlush;
  if (Faulted(error)) return error;
  if (!replace.flush) {
    replace.failedAt = ReplaceStep::None;
    return DosError::Ok;
  }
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

DosError ReplaceHostFile(const std::string& hostPath, std::string_view bytes,
                         HostReplaceOptions options) {
  DosError error = DosError::Ok;
  if (Faulted(error)) return error;
  struct stat info {};
  const bool exists = ::lstat(hostPath.c_str(), &info) == 0;
  if (!exists) {
    if (errno != ENOENT) return ErrorFromErrno(errno);
    info = {};
  }
  if (exists && S_ISLNK(info.st_mode) && !options.followLink) {
    (void)ErrorFromErrno(ELOOP);
    return DosError::AccessDenied;
  }
  FileReplace replace;
  if (DosError started = StartReplace(hostPath, exists, info, replace); started != DosError::Ok) {
    return started;
  }
  replace.flush = options.flush;
  if (Faulted(error) ||
      !WriteAllBytes(HostDescriptor(replace.handle), bytes.data(), bytes.size())) {
    if (error == DosError::Ok) error = errno == ENOSPC ? DosError::DiskFull : HostError();
    AbandonReplace(replace);
    return error;
  }
  return FinishReplace(replace);
}

NewFileResult CreateNewHostFile(const std::string& hostPath, std::string_view bytes) {
  DosError error = DosError::Ok;
  if (Faulted(error)) return NewFileResult::NotCreated;
  const int fd = ::open(hostPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int number = errno;
    (void)ErrorFromErrno(number);
    return number == EEXIST ? NewFileResult::Exists : NewFileResult::NotCreated;
  }
  // Noted only once the file is ours: a signal now removes the half-written file, never one
  // that was there before.
  const int slot = RemoveOnSignal(hostPath);
  bool ok = !Faulted(error) && WriteAllBytes(fd, bytes.data(), bytes.size()) && Sync(fd);
  if (!ok && error == DosError::Ok) (void)ErrorFromErrno(errno);
  if (::close(fd) != 0 && ok && errno != EINTR) {
    (void)ErrorFromErrno(errno);
    ok = false;
  }
  if (!ok) ::unlink(hostPath.c_str());
  ForgetRemoveOnSignal(slot);
  return ok ? NewFileResult::Ok : NewFileResult::NotWritten;
}

DosError IdentifyFile(std::string_view dosName, FileIdentity& identity) {
  identity = FileIdentity{};
  HostListing listing;
  std::string directory, entry;
  bool exists = false;
  struct stat info {};
  if (DosError located = LocateEntry(dosName, listing, directory, entry, exists, info);
      located != DosError::Ok && located != DosError::AccessDenied) {
    return located;
  }
  std::string target = Join(directory, entry);
  bool found = exists;
  if (exists && S_ISLNK(info.st_mode) && !FollowLinks(target, target, info, found)) {
    return ErrorFromErrno(errno);
  }
  if (found) {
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

DosError FlushHostFileSystem(const std::string& hostPath) {
  const int fd = ::open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return ErrorFromErrno(errno);
  DosError error = DosError::Ok;
  if (::syncfs(fd) != 0) error = ErrorFromErrno(errno);
  ::close(fd);
  return error;
}

DosError StampFile(std::string_view dosName, FileStamp& stamp) {
  stamp = FileStamp{};
  HostListing listing;
  std::string directory, entry;
  bool exists = false;
  struct stat info {};
  if (DosError located = LocateEntry(dosName, listing, directory, entry, exists, info);
      located != DosError::Ok) {
    return located;
  }
  std::string target = Join(directory, entry);
  bool found = exists;
  if (exists && S_ISLNK(info.st_mode) && !FollowLinks(target, target, info, found)) {
    return ErrorFromErrno(errno);
  }
  if (found) stamp = StampOf(info);
  return DosError::Ok;
}

DosError StampOpenFile(FileHandle handle, FileStamp& stamp) {
  stamp = FileStamp{};
  const int fd = HostDescriptor(handle);
  if (fd < 0) return DosError::InvalidHandle;
  struct stat info {};
  if (::fstat(fd, &info) != 0) return ErrorFromErrno(errno);
  stamp = StampOf(info);
  return DosError::Ok;
}

}  // namespace platform
