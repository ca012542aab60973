// Host names and the DOS model: code-page-437 forms of UTF-8 names, short aliases for names a
// DOS name cannot spell, the conversion of command-line arguments, and safe message text.
#include "platform/host_names.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ascii.h"
#include "platform/codepage.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/version.h"

namespace platform {
namespace {

// Characters no DOS name component holds, besides blanks and control characters.
constexpr std::string_view dosStops = "\"*+,/:;<=>?[\\]|";

// The code-page-437 form of a host name: its letters' code-page bytes when it is UTF-8, its bytes
// as they are when it is not (the file services find such a name byte for byte). False when a
// UTF-8 character has no code-page form.
bool Cp437Name(std::string_view utf8, std::string& out) {
  out.clear();
  const Utf8Conversion conversion = Cp437FromUtf8(utf8, out);
  // The raw bytes replace whatever the conversion left in out. On NoForm out is not put right, so
  // callers use it only after a true result.
  if (conversion.status == Utf8Status::Invalid) out = std::string(utf8);
  return conversion.status != Utf8Status::NoForm;
}

// The cast matters where char is signed: a code-page letter such as 0x84 would otherwise be
// negative and count as below the blank. The full stop is no stop here; callers deal with it
// themselves.
bool IsStop(char c) {
  return static_cast<uint8_t>(c) <= ' ' || c == 0x7F || dosStops.find(c) != std::string_view::npos;
}

// The alias stem and extension of a host name: its code-page-437 letters in capitals with the
// characters a DOS name cannot hold left out (a character without a code-page form counts as
// "_"); the extension is what follows the last full stop, cut to three.
void AliasParts(std::string_view name, std::string& stem, std::string& extension) {
  std::string cp437;
  for (std::size_t i = 0; i < name.size();) {
    char32_t c = 0;
    std::size_t length = 1;
    uint8_t b = '_';  // a byte that is not UTF-8, or a character without a code-page form
    if (DecodeUtf8(name.substr(i), c, length)) {
      if (c < 0x80) {
        b = static_cast<uint8_t>(c);
      } else if (!Cp437FromUnicode(c, b)) {
        b = '_';
      }
    }
    cp437.push_back(AsciiUpper(static_cast<char>(b)));
    i += length;
  }
  std::size_t dot = cp437.rfind('.');
  if (dot == 0) dot = std::string::npos;  // a leading full stop starts no extension
  const std::string before = cp437.substr(0, dot);
  const std::string after = dot == std::string::npos ? std::string() : cp437.substr(dot + 1);
  stem.clear();
  extension.clear();
  for (const char c : before) {
    if (!IsStop(c) && c != '.') stem.push_back(c);
  }
  for (const char c : after) {
    if (!IsStop(c) && c != '.' && extension.size() < 3) extension.push_back(c);
  }
  if (stem.empty()) stem = "_";
}

// The aliases this run has handed out, by host directory: a name created under an alias (the
// file saved again after its old entry was renamed away) or under its stem with another
// extension (its .BAK) takes the host name back.
struct IssuedAlias {
  // Compared as plain text, so a directory has to be passed in the same spelling each time for its
  // aliases to be found again.
  std::string directory;
  NameAlias alias;
};
// A name given on the command line for a file that did not exist yet, or one that is not UTF-8:
// the file created under its DOS name takes the host name as given (wholeName), and one created
// under its stem with another extension (the compiled file of a source) takes the host stem.
struct GivenName {
  std::string directory;
  std::string hostName;
  std::string dosName;
  bool wholeName = false;
};
struct HostNamesState {
  std::vector<IssuedAlias> issued;
  std::vector<GivenName> given;
};
HostNamesState hostNames;

// Notes the aliases of a fresh listing. An alias once handed out stays bound to its host name
// for the whole run (the listing gave it back to that name, or to no name at all).
void Remember(const std::string& directory, const std::vector<NameAlias>& aliases) {
  for (const NameAlias& a : aliases) {
    const auto same = [&](const IssuedAlias& i) {
      return i.directory == directory && i.alias.alias == a.alias;
    };
    if (std::none_of(hostNames.issued.begin(), hostNames.issued.end(), same)) {
      hostNames.issued.push_back(IssuedAlias{directory, a});
    }
  }
}

// Notes a given name once.
void Give(const GivenName& name) {
  const auto same = [&name](const GivenName& g) {
    return g.directory == name.directory && g.dosName == name.dosName &&
           g.wholeName == name.wholeName;
  };
  const auto found = std::find_if(hostNames.given.begin(), hostNames.given.end(), same);
  if (found == hostNames.given.end()) {
    hostNames.given.push_back(name);
  } else {
    found->hostName = name.hostName;  // the latest argument is the one meant
  }
}

// The aliases handed out so far in the host directory.
std::vector<NameAlias> BoundIn(const std::string& directory) {
  std::vector<NameAlias> bound;
  for (const IssuedAlias& issued : hostNames.issued) {
    if (issued.directory == directory) bound.push_back(issued.alias);
  }
  return bound;
}

// A leading full stop starts no extension, as in AliasParts: "notes.bak" gives "notes", ".profile"
// stays whole.
std::string StemOf(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return std::string(name.substr(0, dot == 0 || dot == std::string_view::npos ? name.size() : dot));
}

}  // namespace

void ForgetIssuedAliases() {
  hostNames.issued.clear();
  hostNames.given.clear();
}

bool GivenHostName(const std::string& directory, std::string_view dosName, std::string& hostName) {
  for (const GivenName& g : hostNames.given) {
    if (g.directory == directory && g.wholeName && SameIgnoringCase(g.dosName, dosName)) {
      hostName = g.hostName;
      return true;
    }
  }
  const std::string stem = StemOf(dosName);
  for (const GivenName& g : hostNames.given) {
    if (g.directory != directory || g.wholeName || !SameIgnoringCase(StemOf(g.dosName), stem)) {
      continue;
    }
    hostName = StemOf(g.hostName);
    const std::size_t dot = dosName.rfind('.');
    if (dot != std::string_view::npos && dot > 0) {
      hostName += '.';
      for (const char c : dosName.substr(dot + 1)) {
        hostName.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c);
      }
    }
    return true;
  }
  return false;
}

std::string HostNameToCp437(std::string_view utf8) {
  std::string cp437;
  return Cp437Name(utf8, cp437) ? cp437 : std::string(utf8);
}

std::vector<NameAlias> AliasesIn(const std::string& directory, std::vector<std::string> names) {
  std::vector<NameAlias> aliases = DirectoryAliases(std::move(names), BoundIn(directory));
  Remember(directory, aliases);
  return aliases;
}

bool BoundHostName(const std::string& directory, std::string_view dosName, std::string& hostName) {
  for (const IssuedAlias& issued : hostNames.issued) {
    if (issued.directory == directory && SameIgnoringCase(issued.alias.alias, dosName)) {
      hostName = issued.alias.hostName;
      return true;
    }
  }
  return false;
}

bool IssuedHostName(const std::string& directory, std::string_view dosName, std::string& hostName) {
  const std::string stem = StemOf(dosName);
  if (BoundHostName(directory, dosName, hostName)) return true;
  for (const IssuedAlias& issued : hostNames.issued) {
    if (issued.directory != directory || !SameIgnoringCase(StemOf(issued.alias.alias), stem)) {
      continue;
    }
    hostName = StemOf(issued.alias.hostName);
    const std::size_t dot = dosName.rfind('.');
    if (dot != std::string_view::npos && dot > 0) {
      hostName += '.';
      for (const char c : dosName.substr(dot + 1)) {
        hostName.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c);
      }
    }
    return true;
  }
  return false;
}

// The tests run on the converted bytes, the form a DOS program would type. The empty name is
// refused first because back() needs at least one byte. "." and ".." end in a full stop but are
// real directory steps, so they pass.
bool DosCanSpell(std::string_view name) {
  std::string cp437;
  if (name.empty() || !Cp437Name(name, cp437)) return false;
  if (std::any_of(cp437.begin(), cp437.end(), IsStop)) return false;
  return cp437.back() != '.' || name == "." || name == "..";
}

std::vector<NameAlias> DirectoryAliases(std::vector<std::string> names,
                                        const std::vector<NameAlias>& bound) {
  std::sort(names.begin(), names.end());
  // The DOS names of the entries that need no alias, and every alias already bound.
  std::vector<std::string> taken;
  for (const std::string& name : names) {
    std::string cp437;
    if (DosCanSpell(name) && Cp437Name(name, cp437)) taken.push_back(cp437);
  }
  for (const NameAlias& b : bound) taken.push_back(b.alias);
  std::vector<NameAlias> aliases;
  for (const std::string& name : names) {
    if (DosCanSpell(name) || name == "." || name == "..") continue;
    const auto kept = std::find_if(bound.begin(), bound.end(),
                                   [&name](const NameAlias& b) { return b.hostName == name; });
    if (kept != bound.end()) {
      aliases.push_back(*kept);
      continue;
    }
    std::string stem, extension;
    AliasParts(name, stem, extension);
    for (int number = 1;; ++number) {
      const std::string tail = "~" + std::to_string(number);
      std::string alias = stem.substr(0, 8 - std::min<std::size_t>(tail.size(), 7)) + tail;
      if (!extension.empty()) alias += "." + extension;
      const auto same = [&alias](const std::string& other) {
        return SameIgnoringCase(other, alias);
      };
      if (std::none_of(taken.begin(), taken.end(), same)) {
        taken.push_back(alias);
        aliases.push_back(NameAlias{name, alias});
        break;
      }
    }
  }
  return aliases;
}

bool DosNameOfArgument(std::string_view argument, std::string& dosName) {
  dosName.clear();
  std::string path(argument);
  bool absolute = !path.empty() && path[0] == '/';
  if (absolute) {
    std::string cwd = HostCurrentPath();
    if (cwd.back() != '/') cwd += '/';
    if (cwd != "/" && path.compare(0, cwd.size(), cwd) == 0) {
      path.erase(0, cwd.size());
      absolute = false;
    }
  }
  std::string out = absolute ? "C:" : "";
  std::string directory = absolute ? std::string("/") : HostCurrentPath();
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string component = path.substr(start, end - start);
    start = end + 1;
    if (component.empty() || component == ".") continue;
    if (absolute || !out.empty()) out += '\\';
    std::string cp437, alias;
    const bool converts = Cp437Name(component, cp437) && cp437.find('\\') == std::string::npos;
    const bool spelled = converts && DosCanSpell(component);
    if (!spelled && AliasOf(directory, component, alias)) {
      out += alias;  // the short alias leads back to this very entry
    } else if (converts) {
      out += cp437;  // as it is, or a new name: whoever creates it decides whether it can be
      // A new last name is created as given, its case kept; a name that is not UTF-8 keeps
      // its bytes, also in the name of a file made from its stem.
      const bool last = start > path.size();
      std::string entryPath = directory;
      if (entryPath.back() != '/') entryPath += '/';
      entryPath += component;
      struct stat info {};
      const bool isNew = last && ::lstat(entryPath.c_str(), &info) != 0;
      std::string converted;
      const bool notUtf8 = Cp437FromUtf8(component, converted).status == Utf8Status::Invalid;
      if (isNew) Give(GivenName{directory, component, cp437, true});
      if (notUtf8) Give(GivenName{directory, component, cp437, false});
    } else {
      return false;
    }
    if (directory.back() != '/') directory += '/';
    directory += component;
  }
  if (absolute) {
    for (char& c : out) c = AsciiUpper(c);
    if (out == "C:") out += '\\';
  } else if (out.empty()) {
    out = ".";
  }
  dosName = out;
  return true;
}

// The whole directory is read even for one name, since an alias number depends on all the other
// entries. As a side effect AliasesIn remembers every alias of the directory. A directory that
// cannot be opened counts as having no such entry.
bool AliasOf(const std::string& directory, std::string_view name, std::string& alias) {
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return false;
  std::vector<std::string> names;
  bool present = false;
  while (const dirent* entry = ::readdir(dir)) {
    names.emplace_back(entry->d_name);
    present = present || names.back() == name;
  }
  ::closedir(dir);
  if (!present) return false;
  for (const NameAlias& a : AliasesIn(directory, std::move(names))) {
    if (a.hostName == name) {
      alias = a.alias;
      return true;
    }
  }
  return false;
}

std::string UserPath(std::string_view dosName, std::string_view base) {
  std::string host;
  if (HostPath(dosName, false, host) != DosError::Ok &&
      HostPath(dosName, true, host) != DosError::Ok) {
    host = std::string(dosName);
    std::replace(host.begin(), host.end(), '\\', '/');
    return host;
  }
  std::string directory = base.empty() ? HostCurrentPath() : std::string(base);
  if (directory.back() != '/') directory += '/';
  // The size test keeps the directory itself from being cut to an empty string. With base
  // "/home/ann", "/home/ann/docs/a.hls" becomes "docs/a.hls", while a path outside base stays
  // absolute.
  if (host.compare(0, directory.size(), directory) == 0 && host.size() > directory.size()) {
    host.erase(0, directory.size());
  }
  return host;
}

// The result is never empty, "/" standing in when getcwd fails; callers rely on this when they
// call back() on it.
std::string HostCurrentPath() {
  std::string path(PATH_MAX, '\0');
  if (::getcwd(path.data(), path.size()) == nullptr) return "/";
  // The buffer is PATH_MAX long, so it is cut at the terminator getcwd wrote.
  path.resize(std::char_traits<char>::length(path.c_str()));
  return path;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

namespace {

// ShownText, with the line feed and the bidirectional controls escaped where names asks.
std::string Shown(std::string_view text, bool names) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  const auto escape = [&out](uint8_t b) {
    out += "\\x";
    out.push_back(hex[b >> 4]);
    out.push_back(hex[b & 0x0F]);
  };
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = 0;
    std::size_t length = 1;
    if (!DecodeUtf8(text.substr(i), c, length)) {
      escape(static_cast<uint8_t>(text[i]));
      ++i;
      continue;
    }
    const bool bidi = (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
    const bool control =
        (c < 0x20 && (c != '\n' || names)) || (c >= 0x7F && c <= 0x9F) || (names && bidi);
    if (control) {
      for (std::size_t k = 0; k < length; ++k) escape(static_cast<uint8_t>(text[i + k]));
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
  return out;
}

}  // namespace

std::string ShownText(std::string_view text) {
  return Shown(text, false);
}

std::string ShownName(std::string_view name) {
  return Shown(name, true);
}

bool HostDirectoryExists(const std::string& hostPath) {
  struct stat info {};
  // stat follows symbolic links, so a link to a directory counts as one. Any failure, a refused
  // permission included, reads as false.
  return ::stat(hostPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool HostSymbolicLink(const std::string& hostPath) {
  struct stat info {};
  return ::lstat(hostPath.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool MakeHostDirectory(const std::string& hostPath, std::string& reason) {
  if (::mkdir(hostPath.c_str(), 0777) == 0 || errno == EEXIST) return true;
  reason = std::strerror(errno);
  return false;
}

std::string ProgramDirectory() {
  std::string path(PATH_MAX + 1, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), PATH_MAX);
  if (n <= 0) return {};
  // readlink writes no terminator; the count it returns is the only mark of where the path ends.
  path.resize(static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  // A program directly in the root directory gives "/", because an empty result means that the
  // directory is unknown.
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string EnvironmentHelp(bool printerAndCommands) {
  std::string text =
      "Environment:\n"
      "  CORVIL_KEYS=SCRIPT     run headless from the key script SCRIPT (set, even empty,\n"
      "                         it replaces the terminal)\n"
      "  CORVIL_KEYFILE=FILE    run headless from the key script in FILE\n"
      "  CORVIL_SCREEN=FILE     append the headless screen dumps to FILE\n"
      "  CORVIL_TIME=HH:MM:SS   the time of day a headless run starts at (12:00:00)\n"
      "  CORVIL_MONO            run as on a monochrome display\n"
      "  CORVIL_COLORS=MODE     force the colour mode: mono, 8, 16, 256 or truecolor\n"
      "  CORVIL_TTY=PATH        the terminal device to use (/dev/tty)\n"
      "  CORVIL_ALIGN=center    show the 80 x 25 screen in the middle of a larger terminal\n"
      "                         (otherwise, whatever the value, at its top left)\n"
      "  ESCDELAY               milliseconds a lone Esc waits for more bytes\n"
      "  NO_COLOR               show no colours\n";
  if (printerAndCommands) {
    text +=
        "  CORVIL_PRINTER=DEST    where printing goes: a file to append to, or |COMMAND\n"
        "                         (default: lpr when it is on the PATH)\n"
        "  CORVIL_PRINTER_FORMAT=text  print UTF-8 plain text with LF line ends and no\n"
        "                         printer codes\n"
        "  CORVIL_TRUST_COMMANDS  1 runs a help file's commands without asking first\n"
        "  CORVIL_MOUSE           0 leaves the mouse to the terminal in the viewer\n"
        "  COMSPEC                the shell for commands and the DOS shell (/bin/sh)\n";
  }
  return text;
}

std::string VersionLine(std::string_view program) {
  return std::string(program) + " (corvil) " + std::string(corvilVersion) + "\n" +
         std::string(copyrightNotice);
}

}  // namespace platform
