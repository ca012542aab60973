// The file dialogs: name prompt, directory picker, the recent-files list and its picker.
#include "console/file_picker.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <numeric>

#include "console/input.h"
#include "console/path_names.h"
#include "console/screen.h"
#include "console/text.h"
#include "platform/platform.h"

namespace console {
namespace {

// Single set of dialog settings for the whole program: Dialogs() hands out a reference to it, and
// the prompt and both pickers read their colours from it at each call, so a change made through
// that reference shows in the next dialog.
DialogState dialogs;

constexpr std::array<const char*, 12> monthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
static_assert(monthNames.size() == 12);

// As the first byte of a name given to FormatDirEntry, this stands for the parent directory; other
// first bytes above 127 mark a plain directory.
constexpr char parentMark = '\xFF';
constexpr std::string_view noFilesEntry = " No files found. Press <Esc>";
constexpr std::string_view enterNameEntry = " --- enter filename ---";

bool HasWildcard(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

// The width is a minimum: a value with more digits is written whole and pushes the columns after
// it to the right.
std::string RightAligned(unsigned value, int width) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%*u", width, value);
  return buffer;
}

// The author chose "..": the name ends with the listed directory and "..\". It is cut back to
// the directory above ("C:\DOCS\..\" becomes "C:\"). Only that last ".." is the choice: a ".."
// typed in the pattern ("..\*.HLS") stays, so that a file chosen there is taken, and the parent
// of a directory that is itself ".." or a root keeps the "..".
void CutToParent(std::string& name) {
  // The caller has checked that the name ends in "\..\", so there are at least four characters and
  // the cut cannot run below zero.
  std::string base = name.substr(0, name.size() - 3);  // ends with the listed directory's "\"
  // The search starts before the final backslash, which would otherwise be found itself. For
  // "C:\DOCS\" it finds the backslash at index 2, and the listed directory is the four characters
  // "DOCS".
  const std::size_t before =
      base.size() >= 2 ? base.find_last_of("\\:", base.size() - 2) : std::string::npos;
  if (before == std::string::npos) return;
  const std::string listed = base.substr(before + 1, base.size() - before - 2);
  if (listed.empty() || listed == "..") return;
  base.resize(before + 1);
  // The result has to end in a backslash, because FileNameField appends the pattern only to a name
  // that does.
  if (base.back() == ':') base.push_back('\\');
  name = base;
}

}  // namespace

DialogState& Dialogs() {
  return dialogs;
}
void ResetDialogs() {
  dialogs = DialogState{};
}

namespace {

// One entry of a listing; the kind is given, not read from the name's first character, so that
// host names beginning with a byte above 127 are shown as they are.
std::string FormatEntry(std::string_view name, bool directory, bool parent, uint32_t size,
                        uint16_t dosDate, uint16_t dosTime) {
  std::string text(name);
  const std::size_t dot = text.find('.');
  // Lines up the extensions by putting the first dot in the ninth column: "A.TXT" has its dot at
  // index 1 and gets seven blanks before it. The parent entry is left out, as its dots are the
  // name itself.
  if (dot != std::string::npos && !parent && dot + 1 < 9) {
    text.insert(dot, 9 - (dot + 1), ' ');
  }
  if (directory) {
    text.push_back('\\');
  } else {
    // Files are shown in small letters and directories stay as given. Only A to Z change, so bytes
    // above 127 keep their glyphs.
    for (char& c : text) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
  }
  text = console::FitText(text, 14);
  if (text.find('\\') != std::string::npos) {
    text += "< sub-dir >";
  } else {
    text += console::FitText(RightAligned(size, 7), 11);
    // A DOS date packs the day in bits 0-4, the month in bits 5-8 and the years since 1980 above
    // them; the time has minutes in bits 5-10 and hours above. Date 0x5A6E with time 0x6DA0 gives
    // "14 Mar 2025   13:45".
    const unsigned day = dosDate & 31u;
    const unsigned month = (dosDate >> 5) & 15u;
    const unsigned year = (dosDate >> 9) + 1980u;
    const unsigned hour = static_cast<unsigned>(dosTime >> 11);
    const unsigned minute = (dosTime >> 5) & 63u;
    text += RightAligned(day, 2) + " ";
    // Four bits can also hold 0 and 13 to 15, which would index outside the table.
    text += month >= 1 && month <= 12 ? monthNames[month - 1] : "???";
    text += RightAligned(year, 5) + RightAligned(hour, 5) + ":";
    char minutes[8];
    std::snprintf(minutes, sizeof minutes, "%02u", minute % 100u);
    text += minutes;
  }
  return " " + console::FitText(text, 45);
}

// Compares bytes as unsigned, so that names with bytes above 127 sort after ASCII whether or not
// plain char is signed.
bool ByteLess(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

}  // namespace

// Here the kind does come from the first byte, unlike in ListDirectory, which passes it to
// FormatEntry directly. An empty name counts as a file.
std::string FormatDirEntry(std::string_view name, uint32_t size, uint16_t dosDate,
                           uint16_t dosTime) {
  const bool marked = !name.empty() && static_cast<unsigned char>(name[0]) > 127;
  const bool parent = !name.empty() && name[0] == parentMark;
  return FormatEntry(name, marked, parent, size, dosDate, dosTime);
}

DirListing ListDirectory(std::string_view pattern) {
  // Files, then directories, then "..", each group in the order of its entries. Each entry is
  // kept with the name it stands for, so that long or blank-holding host names come back whole
  // however the 14-column name field cuts them.
  struct Item {
    int group;  // 0 file, 1 directory, 2 parent
    std::string entry;
    std::string name;
  };
  // Both searches fill this one list under one limit. Files come first, so when they reach the
  // limit no directory is listed, not even "..".
  std::vector<Item> found;
  platform::DirSearch search;
  platform::DirEntry entry;
  if (platform::FindFirst(pattern, platform::attrArchive, search, entry) ==
      platform::DosError::Ok) {
    do {
      // In a do-while loop, continue goes to the condition, so the next entry is still fetched.
      if ((entry.attributes & platform::attrDirectory) != 0) continue;
      const std::string upper = console::UpperCase(entry.name);
      found.push_back(
          {0, FormatEntry(upper, false, false, entry.size, entry.dosDate, entry.dosTime), upper});
    } while (found.size() < dirEntryLimit &&
             platform::FindNext(search, entry) == platform::DosError::Ok);
  }
  // Directories are searched with "*.*" whatever the pattern, so that the author can move about
  // even where no file matches.
  const std::string directory = console::DirectoryPart(pattern);
  platform::DirSearch dirs;
  if (found.size() < dirEntryLimit &&
      platform::FindFirst(directory + "*.*", platform::attrDirectory, dirs, entry) ==
          platform::DosError::Ok) {
    do {
      if ((entry.attributes & platform::attrDirectory) == 0 || entry.name == "." ||
          entry.name.empty()) {
        continue;
      }
      const std::string upper = console::UpperCase(entry.name);
      const bool parent = upper == "..";
      // The final backslash in the kept name is how FileNameField tells a chosen directory from a
      // chosen file.
      found.push_back({parent ? 2 : 1, FormatEntry(upper, true, parent, 0, 0, 0), upper + "\\"});
    } while (found.size() < dirEntryLimit &&
             platform::FindNext(dirs, entry) == platform::DosError::Ok);
  }
  std::sort(found.begin(), found.end(), [](const Item& a, const Item& b) {
    return a.group != b.group ? a.group < b.group : ByteLess(a.entry, b.entry);
  });
  // Splits the sorted items into two parallel lists: the same index gives the shown line and the
  // name behind it.
  DirListing listing;
  for (Item& item : found) {
    listing.entries.push_back(std::move(item.entry));
    listing.names.push_back(std::move(item.name));
  }
  return listing;
}

// Returns 0 after a choice, with the pattern replaced by its directory part and the chosen name,
// which may itself be a directory ending in a backslash. On any other result the pattern is
// unchanged.
int PickFromDirectory(std::string& pattern) {
  DirListing listing = ListDirectory(pattern);
  const bool empty = listing.entries.empty();
  if (empty) listing.entries.push_back(console::FitText(noFilesEntry, dirEntryWidth));
  // One row more than the entries, at most 20, centred: 5 entries give height 6 and top 9, a full
  // window height 20 and top 2.
  const int height = std::min(static_cast<int>(listing.entries.size()) + 1, 20);
  const int top = (24 - height) / 2;
  std::vector<uint8_t> saved(25 * console::rowBytes);
  console::ScreenState state;
  console::SaveRows(saved, state, 1, 25);
  const std::string header =
      console::FitText(console::ShortenLeft(" " + pattern, 45), dirEntryWidth);
  int16_t selected = 1;
  int16_t firstShown = 1;
  int result =
      PickList(selected, firstShown, true, "", " Select File ", header, listing.entries,
               ListPlace{17, top, static_cast<int>(dirEntryWidth), height}, dialogs.fileColours);
  // The "no files" line has no matching element in names, so accepting it must not reach the
  // lookup below.
  if (empty) result = -1;
  if (result == 0) {
    pattern =
        console::DirectoryPart(pattern) + listing.names[static_cast<std::size_t>(selected - 1)];
  }
  console::RestoreRows(saved, state, 1, 25);
  return result;
}

// Returns 0 when the field is accepted and -1 when the edit or a listing is cancelled, in which
// case result and remembered keep their values. Accepting an empty field also returns 0 but clears
// both, so callers must expect an empty result.
int FileNameField(std::string& result, std::string& remembered, std::string_view defaultExtension,
                  int width, uint8_t attribute) {
  std::string text = remembered.substr(0, console::maxTypedName);
  uint8_t firstShown = 1;
  uint8_t cursor = static_cast<uint8_t>(text.size() + 1);
  const int answer = EditField(text, "", true, width, static_cast<int>(console::maxTypedName),
                               attribute, attribute, firstShown, cursor);
  if (answer != 0) return -1;
  if (text.empty()) {
    result.clear();
    remembered.clear();
    return 0;
  }
  const std::string kept = text;
  std::string name = console::ExpandPath(text);
  // A directory typed with its final backslash is listed, not taken as a file named by the
  // extension alone.
  if (console::NameOnly(name).empty()) name = (name + "*").substr(0, console::maxPathName);
  // The extension is appended as given, so it has to bring its own dot.
  if (console::NameOnly(name).find('.') == std::string::npos) {
    name = (name + console::UpperCase(defaultExtension)).substr(0, console::maxPathName);
  }
  // Saved before the loop, because each listing overwrites name. With "C:\DOCS\*.HLS", choosing
  // SUB gives "C:\DOCS\SUB\" and then "C:\DOCS\SUB\*.HLS", which is listed in turn; the loop ends
  // once a name without wildcards is chosen.
  const std::string patternPart = console::NameOnly(name);
  int outcome = 0;
  while (outcome == 0 && HasWildcard(name)) {
    if (PickFromDirectory(name) != 0) {
      outcome = -1;
      break;
    }
    if (name.ends_with("\\..\\")) CutToParent(name);
    if (!name.empty() && name.back() == '\\') {
      name += patternPart;
    } else if (console::NameOnly(name).find('.') == std::string::npos) {
      // A file without an extension gets a bare dot, so "README" becomes "README." and no longer
      // looks like a name that lacks one.
      name += ".";
    }
    name = name.substr(0, console::maxPathName);
  }
  if (outcome == 0) {
    result = name;
    // What was typed is remembered, not the expanded path, so a pattern comes back as a pattern
    // the next time.
    remembered = kept;
  }
  return outcome;
}

// A non-empty default text replaces the remembered one before editing starts, and stays there even
// after Esc. The window and status line are left on the screen, unlike those of the pickers, which
// restore the rows they cover.
int AskFileName(std::string_view defaultText, std::string_view title, std::string& remembered,
                std::string_view defaultExtension, std::string& result) {
  const std::string working(defaultText.empty() ? std::string_view(remembered) : defaultText);
  console::DrawWindow(title, 1, 2, dialogs.fileColours.frame, 3, 4, 34, 1, 0, 0);
  console::StatusLine("  Esc-Cancel");
  remembered = working;
  console::GotoXY(1, 1);
  return FileNameField(result, remembered, defaultExtension, 34, dialogs.fileColours.frame);
}

// Puts the name at the front and returns the value stored with it, 0 for a new name. An empty name
// changes nothing and returns the front entry's value.
uint16_t AddRecentFile(std::string_view name, RecentFiles& recent) {
  if (name.empty()) return recent.values[0];
  const std::string full = console::ExpandPath(name);
  uint16_t value = 0;
  for (int i = 0; i < recentFileCount - 1; ++i) {
    if (recent.names[static_cast<std::size_t>(i)] != full) continue;
    value = recent.values[static_cast<std::size_t>(i)];
    // Closes the gap left by the name, so that it does not appear twice. With four slots A B C D,
    // adding C gives A B D D here and C A B D after the shift below.
    for (int j = i; j < recentFileCount - 1; ++j) {
      recent.names[static_cast<std::size_t>(j)] = recent.names[static_cast<std::size_t>(j + 1)];
      recent.values[static_cast<std::size_t>(j)] = recent.values[static_cast<std::size_t>(j + 1)];
    }
  }
  // Runs from the end down; going up would copy the first name into every slot.
  for (int i = recentFileCount - 1; i > 0; --i) {
    recent.names[static_cast<std::size_t>(i)] = recent.names[static_cast<std::size_t>(i - 1)];
    recent.values[static_cast<std::size_t>(i)] = recent.values[static_cast<std::size_t>(i - 1)];
  }
  recent.names[0] = full;
  recent.values[0] = value;
  return value;
}

int PickRecentFile(std::string& result, const RecentFiles& recent, std::string& remembered,
                   std::string_view defaultExtension) {
  std::vector<std::string> entries;
  for (std::size_t k = 0; k < recent.names.size(); ++k) {
    const std::string& name = recent.names[k];
    entries.push_back(name.empty()
                          ? std::string(" ")
                          : " " + console::ShortenLeft(console::RelativeToCurrent(name), 32));
    if (name.empty()) break;
  }
  // The last entry is the one for typing a name, which is why selected == count is tested below.
  // With two recent names the list has three entries.
  entries.back() = std::string(enterNameEntry);
  // Opens on the second entry: AddRecentFile keeps the latest file first, so this is the one
  // before it, or the typing entry when there is only one name.
  int16_t selected = entries.size() >= 2 ? 2 : 1;
  int16_t firstShown = 1;
  std::string directory = platform::CurrentDirectory();
  if (directory.empty() || directory.back() != '\\') directory += '\\';
  const std::string header = console::ShortenLeft(" " + directory, 35);
  std::vector<uint8_t> saved(13 * console::rowBytes);
  console::ScreenState state;
  console::SaveRows(saved, state, 3, 15);
  const int count = static_cast<int>(entries.size());
  int outcome = PickList(selected, firstShown, true, "", " Pick File ", header, entries,
                         ListPlace{3, 3, 35, count + 1}, dialogs.fileColours);
  if (outcome == 0) {
    if (selected == count) {
      // The name is edited in place, on the row of the chosen entry; subtracting firstShown keeps
      // that right when the list has scrolled.
      console::GotoXY(2, selected - firstShown + 2);
      outcome =
          FileNameField(result, remembered, defaultExtension, 34, dialogs.fileColours.selected);
    } else {
      // Taken from the stored names, since the shown text is relative to the current directory and
      // may be shortened.
      result = recent.names[static_cast<std::size_t>(selected - 1)];
    }
  }
  console::RestoreRows(saved, state, 3, 15);
  return outcome;
}

}  // namespace console
