// Path names: full DOS paths in capitals from typed names, shortened display forms and bare
// names. The pure forms take the current directory; the wrappers ask the platform for it.
#include "console/path_names.h"

#include <algorithm>

#include "console/input.h"
#include "platform/platform.h"

namespace console {
namespace {

std::string Cut(std::string text) {
  if (text.size() > maxPathName) text.resize(maxPathName);
  return text;
}

// The current directory as the operations need it: capitals, and a root as "C:\".
std::string CurrentFull(std::string_view currentDirectory) {
  std::string dir = UpperCase(currentDirectory);
  // With "C:" completed to "C:\", callers can rely on a backslash in third place at a root.
  if (dir.size() == 2 && dir[1] == ':') dir += '\\';
  return dir;
}

// Characters that end a typed file name, besides blanks and control characters.
constexpr std::string_view nameStops = "\"+,/;<=>[]|";

}  // namespace

std::string ShortenLeft(std::string_view text, int width) {
  // A negative width would become a huge size_t in the comparison below and let the text through
  // uncut.
  if (width < 0) width = 0;
  if (text.size() <= static_cast<std::size_t>(width)) return std::string(text);
  // With width 8, "C:\DOCS\A.TXT" keeps its last 6 characters and becomes "...\A.TXT". For a width
  // below 2 only the dots remain.
  const std::size_t keep = static_cast<std::size_t>(std::max(width - 2, 0));
  return "..." + std::string(text.substr(text.size() - keep));
}

std::string ExpandPathIn(std::string_view name, std::string_view currentDirectory) {
  const std::string dir = CurrentFull(currentDirectory);
  std::string path = UpperCase(name);
  // The drive brings a colon with it, so the next step leaves such a path alone.
  if (!path.empty() && path[0] == '\\') path = dir.substr(0, 2) + path;
  if (path.find(':') == std::string::npos) path = dir + "\\" + path;
  // At a root the step above doubles the backslash: "C:\" and "A.TXT" give "C:\\A.TXT", and one of
  // the two is removed here.
  const std::size_t doubled = path.find(":\\\\");
  if (doubled != std::string::npos) path.erase(doubled + 1, 1);
  return Cut(path);
}

std::string ExpandPath(std::string_view name) {
  return ExpandPathIn(name, platform::CurrentDirectory());
}

std::string RelativeToCurrentIn(std::string_view name, std::string_view currentDirectory) {
  std::string path = ExpandPathIn(name, currentDirectory);
  std::string prefix = CurrentFull(currentDirectory);
  // The closing backslash makes the comparison stop at a whole directory name: "C:\DOCS" must not
  // match "C:\DOCS2\A.TXT". The directory itself, without a backslash, is shorter than the prefix
  // and comes back in full.
  if (prefix.empty() || prefix.back() != '\\') prefix += '\\';
  if (path.size() >= prefix.size() && path.compare(0, prefix.size(), prefix) == 0) {
    return path.substr(prefix.size());
  }
  return path;
}

std::string RelativeToCurrent(std::string_view name) {
  return RelativeToCurrentIn(name, platform::CurrentDirectory());
}

std::string NameOnly(std::string_view name) {
  std::string text = UpperCase(name);
  const std::size_t slash = text.rfind('\\');
  if (slash != std::string::npos) text.erase(0, slash + 1);
  // Matters for a name with a drive but no backslash, such as "C:A.TXT"; otherwise the erase above
  // has already taken the drive.
  if (text.size() >= 2 && text[1] == ':') text.erase(0, 2);
  return Cut(text);
}

std::string DirectoryPartIn(std::string_view name, std::string_view currentDirectory) {
  const std::string path = ExpandPathIn(name, currentDirectory);
  // The separator found is kept: "C:\DOCS\A.TXT" gives "C:\DOCS\", and "C:A.TXT" gives "C:".
  const std::size_t last = path.find_last_of("\\:");
  return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}

std::string DirectoryPart(std::string_view name) {
  return DirectoryPartIn(name, platform::CurrentDirectory());
}

// Builds drive, directory and typed name in turn, decides on the extension and puts the whole in
// capitals last, so that defaultExtension may be given in either case.
std::string CompleteFileNameIn(std::string_view name, std::string_view defaultExtension,
                               std::string_view currentDirectory, bool& cutShort) {
  const std::string current = CurrentFull(currentDirectory);
  const char currentDrive = current.empty() ? 'C' : current[0];
  char drive = currentDrive;
  std::string_view rest = name;
  if (rest.size() >= 2 && rest[1] == ':' &&
      ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z'))) {
    // In capitals because it is compared below with currentDrive, which CurrentFull has already
    // converted.
    drive = UpperCase(rest.substr(0, 1))[0];
    rest.remove_prefix(2);
  }
  std::string path(1, drive);
  path += ':';
  // With "C:\DOCS" current, "a" becomes "C:\DOCS\a" and "D:a" becomes "D:\a".
  if (rest.empty() || rest[0] != '\\') {
    // The directory of that drive without its drive and leading backslash; a root adds nothing,
    // so that no doubled backslash appears.
    const std::string dir = drive == currentDrive && current.size() > 3 ? current.substr(3) : "";
    path += '\\';
    if (!dir.empty()) path += dir + '\\';
  }
  std::size_t copied = 0;
  while (copied < rest.size()) {
    // Unsigned, so that bytes above 127 are not negative and mistaken for control characters in
    // the next test.
    const auto c = static_cast<unsigned char>(rest[copied]);
    if (c <= ' ' || nameStops.find(static_cast<char>(c)) != std::string_view::npos) break;
    ++copied;
  }
  const std::string_view base = rest.substr(0, copied);
  path += base;
  const bool stoppedAtMark =
      copied < rest.size() &&
      (rest[copied] == ' ' || nameStops.find(rest[copied]) != std::string_view::npos);
  // A control character ends the name without counting as a mark, so a tab after "A" still lets
  // the extension be added. An empty base, as from "C:", leaves just the directory.
  cutShort = stoppedAtMark || base.empty();
  if (!cutShort) {
    const std::size_t slash = base.rfind('\\');
    const std::size_t dot = base.rfind('.');
    // A full stop before the last backslash belongs to a directory: "DIR.X\NAME" gets the
    // extension. "NAME." has its own full stop and gets none.
    const bool hasExtension =
        dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
    if (!hasExtension) path += defaultExtension;
  }
  return Cut(UpperCase(path));
}

std::string CompleteFileName(std::string_view name, std::string_view defaultExtension,
                             bool& cutShort) {
  return CompleteFileNameIn(name, defaultExtension, platform::CurrentDirectory(), cutShort);
}

}  // namespace console
