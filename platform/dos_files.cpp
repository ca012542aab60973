// DOS files over host files: name mapping, handles, DOS error numbers, directory search and
// fault injection for tests.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ascii.h"
#include "platform/codepage.h"
#include "platform/host_names.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/signals.h"

namespace platform {
namespace {

// DOS gives a program 20 handles, five of them taken by the standard devices.
constexpr int firstHandle = 5;
constexpr int handleCount = 15;

struct FilesState {
  std::array<int, handleCount> hostFiles{};  // host descriptors, -1 where free
  bool initialised = false;
  FileFault fault;
  std::atomic<uint32_t> calls = 0;  // file operations since the last SetFileFault (any thread)
  int lastErrno = 0;                // host error of the last failed operation, 0 for none
};

FilesState files;

void EnsureInitialised() {
  if (files.initialised) return;
  files.hostFiles.fill(-1);
  files.initialised = true;
}

// Counts one file operation and tells which fault, if any, it is to meet.
FaultKind CountCall() {
  const uint32_t call = ++files.calls;
  const FileFault& fault = files.fault;
  if (fault.kind == FaultKind::None) return FaultKind::None;
  if (call == fault.call || (fault.fromThereOn && call > fault.call)) {
    return fault.kind;
  }
  return FaultKind::None;
}

// The error a fault gives an operation that is not a write.
bool FaultError(FaultKind kind, DosError& error) {
  if (kind == FaultKind::DiskFull) {
    error = DosError::DiskFull;
    files.lastErrno = ENOSPC;
    return true;
  }
  if (kind == FaultKind::AccessDenied) {
    error = DosError::AccessDenied;
    files.lastErrno = EACCES;
    return true;
  }
  return false;
}

DosError FromErrno(int number) {
  files.lastErrno = number;
  switch (number) {
    case ENOENT:
      return DosError::FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return DosError::PathNotFound;
    case EMFILE:
    case ENFILE:
      return DosError::TooManyOpenFiles;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return DosError::DiskFull;
    case EBADF:
      return DosError::InvalidHandle;
    default:
      return DosError::AccessDenied;
  }
}

int* Slot(FileHandle handle) {
  EnsureInitialised();
  if (handle < firstHandle || handle >= firstHandle + handleCount) return nullptr;
  int* slot = &files.hostFiles[static_cast<std::size_t>(handle - firstHandle)];
  return *slot < 0 ? nullptr : slot;
}

// The host name for a DOS name: bytes 0x80 and above become the UTF-8 of their glyphs.
std::string Cp437ToHostName(std::string_view cp437) {
  std::string out;
  for (const char c : cp437) {
    const auto b = static_cast<uint8_t>(c);
    if (b < 0x80) {
      out.push_back(c);
    } else {
      AppendGlyphUtf8(b, out);
    }
  }
  return out;
}

bool HostExists(const std::string& path, struct stat& info) {
  return ::stat(path.c_str(), &info) == 0;
}

bool IsHostDirectory(const std::string& path) {
  struct stat info {};
  return HostExists(path, info) && S_ISDIR(info.st_mode);
}

std::string Join(const std::string& directory, std::string_view name) {
  std::string path = directory;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

// The entry of directory whose name is name: the exact name when it exists, else the name in
// lower case (the form this layer creates names in), else the first one (in name order) that
// differs only in case. False when there is none; isDirectory tells what the entry is. The
// direct probes spare listing the directory for the names programs usually give; the listing,
// when one is needed, is read once into listing and serves every later lookup there.
bool MatchComponent(const std::string& directory, std::string_view name, HostListing& listing,
                    std::string& found, bool& isDirectory, struct stat& info,
                    bool followLink = true) {
  // An alias handed out in this run leads to its own entry whatever has appeared since (a
  // real file of that name, a name that a fresh listing would number first).
  if (std::string bound;
      name.find('~') != std::string_view::npos && BoundHostName(directory, name, bound)) {
    const std::string path = Join(directory, bound);
    if ((followLink ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info)) != 0) {
      return false;
    }
    found = bound;
    isDirectory = S_ISDIR(info.st_mode);
    return true;
  }
  const std::string hostName = Cp437ToHostName(name);
  std::string lower = hostName;
  for (char& c : lower) c = AsciiLower(c);
  const std::string* probes[] = {&hostName, nullptr, &lower};
  const std::string asGiven(name);
  if (asGiven != hostName) probes[1] = &asGiven;
  for (const std::string* probe : probes) {
    if (probe == nullptr || (probe == &lower && lower == hostName)) continue;
    const std::string path = Join(directory, *probe);
    if ((followLink ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info)) == 0) {
      found = *probe;
      isDirectory = S_ISDIR(info.st_mode);
      return true;
    }
  }
  if (!listing.read) {
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) return false;
    listing.read = true;
    while (const dirent* entry = ::readdir(dir)) listing.names.emplace_back(entry->d_name);
    ::closedir(dir);
  }
  bool any = false;
  for (const std::string& candidate : listing.names) {
    const bool same =
        SameIgnoringCase(candidate, name) || SameIgnoringCase(HostNameToCp437(candidate), name);
    if (same && (!any || candidate < found)) {
      found = candidate;
      any = true;
    }
  }
  if (!any && name.find('~') != std::string_view::npos) {
    // A short alias stands for the entry whose name a DOS name cannot spell.
    for (const NameAlias& alias : AliasesIn(directory, listing.names)) {
      if (SameIgnoringCase(alias.alias, name)) {
        found = alias.hostName;
        any = true;
        break;
      }
    }
  }
  if (!any) return false;
  const std::string path = Join(directory, found);
  if ((followLink ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info)) != 0) {
    info = {};
  }
  isDirectory = S_ISDIR(info.st_mode);
  return true;
}

bool MatchComponent(const std::string& directory, std::string_view name, std::string& found,
                    bool& isDirectory) {
  HostListing listing;
  struct stat info {};
  return MatchComponent(directory, name, listing, found, isDirectory, info);
}

// DOS date and time of a host time stamp, in local time, within what DOS can hold.
void DosStamp(time_t stamp, uint16_t& dosDate, uint16_t& dosTime) {
  struct tm local {};
  if (::localtime_r(&stamp, &local) == nullptr || local.tm_year < 80) {
    dosDate = (0 << 9) | (1 << 5) | 1;  // 1 January 1980
    dosTime = 0;
    return;
  }
  const int year = std::min(local.tm_year + 1900, 2107);
  dosDate = static_cast<uint16_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  dosTime = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
}

// DOS wildcards over one name, without regard to case: "*" any run, "?" one character;
// "*.*" matches every name, with or without a dot.
bool MatchesPattern(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*" || pattern.empty()) return true;
  std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() &&
        (pattern[p] == '?' || AsciiUpper(pattern[p]) == AsciiUpper(name[n]))) {
      ++p, ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++, starN = n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1, n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

DosError OpenHost(const std::string& path, int flags, FileHandle& handle) {
  EnsureInitialised();
  handle = noFile;
  std::size_t free = 0;
  while (free < files.hostFiles.size() && files.hostFiles[free] >= 0) ++free;
  if (free == files.hostFiles.size()) return DosError::TooManyOpenFiles;
  if ((flags & O_ACCMODE) != O_RDONLY && IsHostDirectory(path)) return DosError::AccessDenied;
  // Opened without blocking, so that a FIFO with no writer cannot hang the program before it
  // draws anything; a read from it then finds the end of the file. Blocking comes back for
  // the reads and writes themselves.
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return FromErrno(errno);
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    return DosError::AccessDenied;
  }
  if (!S_ISFIFO(info.st_mode)) ::fcntl(fd, F_SETFL, flags & O_APPEND);
  files.hostFiles[free] = fd;
  handle = firstHandle + static_cast<int>(free);
  return DosError::Ok;
}

// A final full stop means "no extension": NOTES. is the file NOTES.
std::string_view WithoutFinalDot(std::string_view component) {
  if (component.size() > 1 && component.back() == '.' &&
      component.find_first_not_of('.') != std::string_view::npos) {
    component.remove_suffix(1);
  }
  return component;
}

// The host name a new entry of directory gets for the DOS name component: the name given for it
// on the command line, else the name an alias handed out for it stands for, else the component
// in lower case.
std::string NewEntryName(const std::string& directory, std::string_view component) {
  std::string issued;
  if (GivenHostName(directory, component, issued)) return issued;
  if (IssuedHostName(directory, component, issued)) return issued;
  std::string lower(component);
  for (char& c : lower) c = AsciiLower(c);
  return Cp437ToHostName(lower);
}

}  // namespace

FaultKind CountFileCall() {
  return CountCall();
}

bool FaultAsError(FaultKind kind, DosError& error) {
  return FaultError(kind, error);
}

DosError ErrorFromErrno(int number) {
  return FromErrno(number);
}

DosError OpenHostReader(const std::string& hostPath, HostReader& reader, std::string& reason) {
  reader = HostReader{};
  reason.clear();
  DosError error = DosError::Ok;
  if (const FaultKind fault = CountCall(); FaultError(fault, error)) {
    reason = std::strerror(fault == FaultKind::DiskFull ? ENOSPC : EACCES);
    return error;
  }
  const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    const int number = errno;
    reason = std::strerror(number);
    return number == ENOENT ? DosError::FileNotFound
           : number == ENOTDIR || number == ENAMETOOLONG || number == ELOOP
               ? DosError::PathNotFound
               : DosError::AccessDenied;
  }
  struct stat info {};
  if (::fstat(fd, &info) == 0) {
    if (S_ISDIR(info.st_mode)) {  // no file of that name, as a directory search says
      ::close(fd);
      reason = std::strerror(EISDIR);
      return DosError::FileNotFound;
    }
    reader.regular = S_ISREG(info.st_mode);
  }
  reader.descriptor = fd;
  return DosError::Ok;
}

DosError ReadHostReader(HostReader& reader, void* buffer, uint32_t count, uint32_t& got) {
  got = 0;
  DosError error = DosError::Ok;
  if (FaultError(CountCall(), error)) return error;
  if (reader.descriptor < 0) return DosError::InvalidHandle;
  auto* bytes = static_cast<char*>(buffer);
  while (got < count) {
    const ssize_t n = ::read(reader.descriptor, bytes + got, count - got);
    if (n < 0 && errno == EINTR) continue;
    // A FIFO without a writer, or with nothing more to send, ends here.
    if (n < 0 && errno == EAGAIN) break;
    if (n < 0) return DosError::AccessDenied;
    if (n == 0) break;
    got += static_cast<uint32_t>(n);
  }
  return DosError::Ok;
}

DosError SeekHostReader(HostReader& reader, uint64_t position) {
  DosError error = DosError::Ok;
  if (FaultError(CountCall(), error)) return error;
  if (reader.descriptor < 0) return DosError::InvalidHandle;
  if (::lseek(reader.descriptor, static_cast<off_t>(position), SEEK_SET) < 0) {
    return DosError::AccessDenied;
  }
  return DosError::Ok;
}

void CloseHostReader(HostReader& reader) {
  if (reader.descriptor >= 0) ::close(reader.descriptor);
  reader = HostReader{};
}

DosError ReadHostFile(const std::string& hostPath, std::string& bytes, bool& regular,
                      std::string& reason) {
  constexpr std::size_t maxDeviceRead = 16u << 20;
  bytes.clear();
  HostReader reader;
  const DosError opened = OpenHostReader(hostPath, reader, reason);
  regular = reader.regular;
  if (opened != DosError::Ok) return opened;
  char block[64 * 1024];
  while (true) {
    uint32_t got = 0;
    if (const DosError error = ReadHostReader(reader, block, sizeof block, got);
        error != DosError::Ok) {
      reason = std::strerror(EIO);
      CloseHostReader(reader);
      bytes.clear();
      return error;
    }
    bytes.append(block, got);
    // A device may never end (/dev/zero): it is read up to a limit no source reaches.
    if (got < sizeof block || (!regular && bytes.size() >= maxDeviceRead)) break;
  }
  CloseHostReader(reader);
  return DosError::Ok;
}

std::string LastErrorText() {
  return files.lastErrno == 0 ? std::string() : std::string(std::strerror(files.lastErrno));
}

DosError LocateEntry(std::string_view dosName, HostListing& listing, std::string& directory,
                     std::string& entry, bool& exists, struct stat& entryInfo) {
  exists = false;
  entryInfo = {};
  std::string_view name = dosName;
  std::string_view drive;
  if (name.size() >= 2 && name[1] == ':') {
    if (AsciiUpper(name[0]) != 'C') return DosError::PathNotFound;
    drive = name.substr(0, 2);
    name.remove_prefix(2);
  }
  if (name.find('\0') != std::string_view::npos) return DosError::FileNotFound;
  const std::size_t cut = name.find_last_of("\\/");
  const std::string_view last =
      WithoutFinalDot(cut == std::string_view::npos ? name : name.substr(cut + 1));
  if (last.empty() || last == "." || last == "..") return DosError::FileNotFound;
  if (cut == std::string_view::npos) {
    directory = HostCurrentPath();
  } else {
    const std::string dirName = std::string(drive) + std::string(name.substr(0, cut + 1));
    if (DosError mapped = HostPath(dirName, false, directory); mapped != DosError::Ok) {
      // HostPath noted why: a name missing, or a file where a directory is named.
      if (mapped == DosError::FileNotFound) files.lastErrno = ENOENT;
      return mapped == DosError::FileNotFound ? DosError::PathNotFound : mapped;
    }
  }
  if (cut == std::string_view::npos && !IsHostDirectory(directory)) {
    files.lastErrno = ENOTDIR;
    return DosError::PathNotFound;
  }
  bool isDirectory = false;
  if (MatchComponent(directory, last, listing, entry, isDirectory, entryInfo, false)) {
    exists = true;
    if (isDirectory) files.lastErrno = EISDIR;
    return isDirectory ? DosError::AccessDenied : DosError::Ok;
  }
  entry = NewEntryName(directory, last);
  return DosError::Ok;
}

bool FindEntry(const std::string& directory, std::string_view hostName, HostListing& listing,
               std::string& found) {
  bool isDirectory = false;
  struct stat info {};
  return MatchComponent(directory, HostNameToCp437(hostName), listing, found, isDirectory, info,
                        false);
}

DosError AdoptHostFile(int fd, FileHandle& handle) {
  EnsureInitialised();
  handle = noFile;
  for (std::size_t i = 0; i < files.hostFiles.size(); ++i) {
    if (files.hostFiles[i] < 0) {
      files.hostFiles[i] = fd;
      handle = firstHandle + static_cast<int>(i);
      return DosError::Ok;
    }
  }
  return DosError::TooManyOpenFiles;
}

int HostDescriptor(FileHandle handle) {
  const int* slot = Slot(handle);
  return slot == nullptr ? -1 : *slot;
}

void ReleaseHandle(FileHandle handle) {
  if (int* slot = Slot(handle)) *slot = -1;
}

void CloseAllFiles() {
  EnsureInitialised();
  RemovePendingFiles();
  for (int& fd : files.hostFiles) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  ClosePrinter();
}

void ResetFileFaults() {
  files.fault = FileFault{};
  files.calls = 0;
}

DosError HostPath(std::string_view dosName, bool forCreate, std::string& hostPath) {
  std::string_view name = dosName;
  if (name.size() >= 2 && name[1] == ':') {
    if (AsciiUpper(name[0]) != 'C') return DosError::PathNotFound;
    name.remove_prefix(2);
  }
  if (name.empty()) return DosError::FileNotFound;
  if (name.find('\0') != std::string_view::npos) return DosError::FileNotFound;
  const bool absolute = name[0] == '\\' || name[0] == '/';
  std::string path = absolute ? std::string("/") : HostCurrentPath();
  // Split into components; a trailing separator names the directory itself.
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view component = name.substr(start, end - start);
    const bool last = end == name.size();
    start = end + 1;
    component = WithoutFinalDot(component);
    if (component.empty()) {
      if (last) break;
      continue;
    }
    if (component == "." || component == "..") {
      path = Join(path, component);
      if (last) break;
      continue;
    }
    std::string found;
    bool isDirectory = false;
    if (!MatchComponent(path, component, found, isDirectory)) {
      files.lastErrno = ENOENT;
      if (!last) return DosError::PathNotFound;
      if (!IsHostDirectory(path)) return DosError::PathNotFound;
      if (!forCreate) return DosError::FileNotFound;
      path = Join(path, NewEntryName(path, component));
      break;
    }
    path = Join(path, found);
    if (!last && !isDirectory) {
      files.lastErrno = ENOTDIR;  // a file where a directory is named
      return DosError::PathNotFound;
    }
    if (last) break;
  }
  hostPath = path;
  return DosError::Ok;
}

std::string DosPath(std::string_view hostPath) {
  std::string out = "C:";
  std::string directory = "/";  // the host directory that holds the next component
  std::size_t start = 0;
  while (start < hostPath.size()) {
    std::size_t end = hostPath.find('/', start);
    if (end == std::string_view::npos) end = hostPath.size();
    if (end > start) {
      const std::string component(hostPath.substr(start, end - start));
      // A directory DOS cannot spell ("my docs") goes by its alias, as on the command line, so
      // that a name built on this path is not cut at the blank.
      std::string name;
      if (DosCanSpell(component) || !AliasOf(directory, component, name)) {
        name = HostNameToCp437(component);
      }
      out += '\\';
      for (const char c : name) out += AsciiUpper(c);
      directory = Join(directory, component);
    }
    start = end + 1;
  }
  if (out.size() == 2) out += '\\';
  return out;
}

DosError OpenFile(std::string_view dosName, OpenMode mode, FileHandle& handle) {
  handle = noFile;
  DosError error = DosError::Ok;
  if (FaultError(CountCall(), error)) return error;
  std::string path;
  if (DosError mapped = HostPath(dosName, false, path); mapped != DosError::Ok) return mapped;
  const int flags = mode == OpenMode::Read ? O_RDONLY : mode == OpenMode::Write ? O_WRONLY : O_RDWR;
  return OpenHost(path, flags, handle);
}

DosError CreateFile(std::string_view dosName, FileHandle& handle) {
  handle = noFile;
  DosError error = DosError::Ok;
  if (FaultError(CountCall(), error)) return error;
  std::string path;
  if (DosError mapped = HostPath(dosName, true, path); mapped != DosError::Ok) return mapped;
  return OpenHost(path, O_RDWR | O_CREAT | O_TRUNC, handle);
}

DosError ReadFile(FileHandle handle, void* buffer, uint32_t count, uint32_t& got) {
  got = 0;
  DosError error = DosError::Ok;
  if (FaultError(CountCall(), error)) return error;
  int* fd = Slot(handle);
  if (fd == nullptr) return DosError::InvalidHandle;
  auto* bytes = static_cast<char*>(buffer);
  while (got < count) {
    const ssize_t n = ::read(*fd, bytes + got, count - got);
    if (n < 0 && errno == EINTR) continue;
    // A FIFO (open without blocking) whose writer has sent nothing more ends here, keeping
    // what came before, as one with no writer does.
    if (n < 0 && errno == EAGAIN) break;
    if (n < 0) return FromErrno(errno);
    if (n == 0) break;
    got += static_cast<uint32_t>(n);
  }
  return DosError::Ok;
}

DosError WriteFile(FileHandle handle, const void* buffer, uint32_t count, uint32_t& written) {
  written = 0;
  const FaultKind fault = CountCall();
  DosError error = DosError::Ok;
  if (FaultError(fault, error)) return error;
  int* fd = Slot(handle);
  if (fd == nullptr) return DosError::InvalidHandle;
  const uint32_t wanted = fault == FaultKind::ShortWrite ? count / 2 : count;
  const auto* bytes = static_cast<const char*>(buffer);
  while (written < wanted) {
    const ssize_t n = ::write(*fd, bytes + written, wanted - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      return FromErrno(errno) == DosError::AccessDenied ? DosError::AccessDenied
                                                        : DosError::DiskFull;
    if (n == 0) return DosError::DiskFull;
    written += static_cast<uint32_t>(n);
  }
  return written < count ? DosError::DiskFull : DosError::Ok;
}

DosError SeekFile(FileHandle handle, uint32_t position) {
  DosError error = DosError::Ok;
  if (FaultError(CountCall(), error)) return error;
  int* fd = Slot(handle);
  if (fd == nullptr) return DosError::InvalidHandle;
  if (::lseek(*fd, static_cast<off_t>(position), SEEK_SET) < 0) return FromErrno(errno);
  return DosError::Ok;
}

DosError FileSize(FileHandle handle, uint32_t& size) {
  size = 0;
  DosError error = DosError::Ok;
  if (FaultError(CountCall(), error)) return error;
  int* fd = Slot(handle);
  if (fd == nullptr) return DosError::InvalidHandle;
  struct stat info {};
  if (::fstat(*fd, &info) != 0) return FromErrno(errno);
  size = info.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(info.st_size);
  return DosError::Ok;
}

bool IsRegularFile(FileHandle handle) {
  int* fd = Slot(handle);
  struct stat info {};
  return fd != nullptr && ::fstat(*fd, &info) == 0 && S_ISREG(info.st_mode);
}

DosError FlushFile(FileHandle handle) {
  DosError error = DosError::Ok;
  if (FaultError(CountCall(), error)) return error;
  int* fd = Slot(handle);
  if (fd == nullptr) return DosError::InvalidHandle;
  if (::fsync(*fd) != 0 && errno != EINVAL && errno != EROFS) {
    return errno == EIO ? DosError::DiskFull : FromErrno(errno);
  }
  return DosError::Ok;
}

DosError CloseFile(FileHandle handle) {
  const FaultKind fault = CountCall();
  int* fd = Slot(handle);
  if (fd == nullptr) return DosError::InvalidHandle;
  const int result = ::close(*fd);
  const int number = errno;
  *fd = -1;  // released whatever the outcome
  DosError error = DosError::Ok;
  if (FaultError(fault, error)) return error;
  if (result != 0 && number != EINTR) return FromErrno(number);
  return DosError::Ok;
}

DosError RenameFile(std::string_view oldName, std::string_view newName) {
  DosError error = DosError::Ok;
  if (FaultError(CountCall(), error)) return error;
  std::string from, to;
  if (DosError mapped = HostPath(oldName, false, from); mapped != DosError::Ok) return mapped;
  if (DosError mapped = HostPath(newName, true, to); mapped != DosError::Ok) return mapped;
  if (from == to) return DosError::Ok;
  struct stat info {};
  if (HostExists(to, info)) return DosError::AccessDenied;  // DOS never replaces a file
  if (::rename(from.c_str(), to.c_str()) != 0) return FromErrno(errno);
  return DosError::Ok;
}

DosError DeleteFile(std::string_view dosName) {
  DosError error = DosError::Ok;
  if (FaultError(CountCall(), error)) return error;
  std::string path;
  if (DosError mapped = HostPath(dosName, false, path); mapped != DosError::Ok) return mapped;
  if (IsHostDirectory(path)) return DosError::AccessDenied;
  if (::unlink(path.c_str()) != 0) return FromErrno(errno);
  return DosError::Ok;
}

int OpenFileCount() {
  EnsureInitialised();
  return static_cast<int>(std::count_if(files.hostFiles.begin(), files.hostFiles.end(),
                                        [](int fd) { return fd >= 0; }));
}

DosError FindFirst(std::string_view pattern, uint8_t attributes, DirSearch& search,
                   DirEntry& entry) {
  search = DirSearch{};
  entry = DirEntry{};
  DosError error = DosError::Ok;
  if (FaultError(CountCall(), error)) return error;
  // Split off the last component: it holds the wildcards.
  std::string_view name = pattern;
  std::string_view drive;
  if (name.size() >= 2 && name[1] == ':') {
    drive = name.substr(0, 2);
    name.remove_prefix(2);
  }
  const std::size_t cut = name.find_last_of("\\/");
  const std::string_view last = cut == std::string_view::npos ? name : name.substr(cut + 1);
  std::string directory;
  if (cut == std::string_view::npos) {
    if (!drive.empty() && AsciiUpper(drive[0]) != 'C') return DosError::PathNotFound;
    directory = HostCurrentPath();
  } else {
    const std::string dirName = std::string(drive) + std::string(name.substr(0, cut + 1));
    if (HostPath(dirName, false, directory) != DosError::Ok || !IsHostDirectory(directory)) {
      return DosError::PathNotFound;
    }
  }
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr)
    return FromErrno(errno) == DosError::FileNotFound ? DosError::PathNotFound : FromErrno(errno);
  std::vector<std::string> names;
  while (const dirent* item = ::readdir(dir)) names.emplace_back(item->d_name);
  ::closedir(dir);
  const std::vector<NameAlias> aliases = AliasesIn(directory, names);
  std::string real(PATH_MAX, '\0');
  const bool atRoot = ::realpath(directory.c_str(), real.data()) != nullptr &&
                      std::string_view(real.c_str()) == "/";
  for (const std::string& itemName : names) {
    const bool dotEntry = itemName == "." || itemName == "..";
    if (dotEntry && atRoot) continue;  // the root has no "." and ".." under DOS
    // A name a DOS name cannot spell is listed by its alias, which leads back to it.
    const auto alias =
        std::find_if(aliases.begin(), aliases.end(),
                     [&itemName](const NameAlias& a) { return a.hostName == itemName; });
    const std::string shownName = alias != aliases.end() ? alias->alias : HostNameToCp437(itemName);
    if (!MatchesPattern(last, shownName)) continue;
    struct stat info {};
    if (::stat(Join(directory, itemName).c_str(), &info) != 0) continue;
    DirEntry found;
    found.name = shownName;
    if (S_ISDIR(info.st_mode)) {
      found.attributes = attrDirectory;
    } else if (S_ISREG(info.st_mode)) {
      found.attributes = attrArchive;
      found.size = info.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(info.st_size);
    } else {
      found.attributes = attrSystem;  // devices, pipes, sockets
    }
    if (!dotEntry && itemName[0] == '.') found.attributes |= attrHidden;
    if (::access(Join(directory, itemName).c_str(), W_OK) != 0 && !S_ISDIR(info.st_mode)) {
      found.attributes |= attrReadOnly;
    }
    DosStamp(info.st_mtime, found.dosDate, found.dosTime);
    // Plain files and read-only ones always match; the others only when asked for.
    const uint8_t special = found.attributes & (attrDirectory | attrHidden | attrSystem);
    if ((special & ~attributes) != 0) continue;
    search.found.push_back(std::move(found));
  }
  // Name order, "." and ".." first, so that listings are the same on every disk.
  std::sort(search.found.begin(), search.found.end(), [](const DirEntry& a, const DirEntry& b) {
    const bool aDot = a.name == "." || a.name == "..";
    const bool bDot = b.name == "." || b.name == "..";
    if (aDot != bDot) return aDot;
    return a.name < b.name;
  });
  search.next = 0;
  if (search.found.empty()) return DosError::FileNotFound;
  entry = search.found[search.next++];
  return DosError::Ok;
}

DosError FindNext(DirSearch& search, DirEntry& entry) {
  DosError error = DosError::Ok;
  if (FaultError(CountCall(), error)) return error;
  if (search.next >= search.found.size()) return DosError::FileNotFound;
  entry = search.found[search.next++];
  return DosError::Ok;
}

char CurrentDrive() {
  return 'C';
}

std::string CurrentDirectory() {
  return DosPath(HostCurrentPath());
}

DosError ChangeDirectory(std::string_view dosName) {
  std::string path;
  const DosError mapped = HostPath(dosName, false, path);
  if (mapped == DosError::FileNotFound) return DosError::PathNotFound;
  if (mapped != DosError::Ok) return mapped;
  if (!IsHostDirectory(path)) return DosError::PathNotFound;
  if (::chdir(path.c_str()) != 0) return FromErrno(errno);
  return DosError::Ok;
}

void SetFileFault(FileFault fault) {
  files.fault = fault;
  files.calls = 0;
}

uint32_t FileCallCount() {
  return files.calls;
}

}  // namespace platform
