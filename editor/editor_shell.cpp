// The editor shell: start-up of the component, the edit call with its function-key bars and
// exit keys, loading, saving and switching files, the information window and the quit check.
#include "editor/editor_shell.h"

#include <algorithm>
#include <cstring>

#include "console/ext_char.h"
#include "console/file_picker.h"
#include "console/input.h"
#include "console/path_names.h"
#include "console/screen.h"
#include "editor/directive_help.h"
#include "platform/key_codes.h"
#include "platform/platform.h"

namespace editor {
namespace {

ShellState shell;

constexpr std::array<uint8_t, 26> altLetterScans = {
    platform::scanAltA, platform::scanAltB, platform::scanAltC, platform::scanAltD,
    platform::scanAltE, platform::scanAltF, platform::scanAltG, platform::scanAltH,
    platform::scanAltI, platform::scanAltJ, platform::scanAltK, platform::scanAltL,
    platform::scanAltM, platform::scanAltN, platform::scanAltO, platform::scanAltP,
    platform::scanAltQ, platform::scanAltR, platform::scanAltS, platform::scanAltT,
    platform::scanAltU, platform::scanAltV, platform::scanAltW, platform::scanAltX,
    platform::scanAltY, platform::scanAltZ};

constexpr std::array<uint8_t, 147> BuildExitKeys() {
  std::array<uint8_t, 147> table{};
  std::size_t n = 0;
  auto addPair = [&](uint8_t a, uint8_t b) {
    table[n++] = 2;
    table[n++] = a;
    table[n++] = b;
  };
  // In the order of ExitEntry.
  addPair(platform::ctrlK, platform::ctrlQ);
  addPair(platform::ctrlK, platform::ctrlS);
  for (uint8_t key = platform::scanF1; key <= platform::scanF10; ++key) addPair(0, key);
  for (uint8_t key = platform::scanAltF1; key <= platform::scanAltF10; ++key) addPair(0, key);
  for (uint8_t scan : altLetterScans) addPair(0, scan);  // Alt-A..Alt-Z
  table[n++] = 1;
  table[n++] = platform::keyEsc;
  table[n++] = 0;
  return table;
}

// The keys of an entry of the table as a number: its first key times 256 plus its second.
constexpr int EntryKeys(const std::array<uint8_t, 147>& table, ExitEntry entry) {
  std::size_t at = 0;
  for (int i = 0; i < EntryNumber(entry); ++i) at += 1u + table[at];
  return table[at] == 1 ? table[at + 1] : table[at + 1] * 256 + table[at + 2];
}
constexpr int EntryCount(const std::array<uint8_t, 147>& table) {
  int count = 0;
  for (std::size_t at = 0; table[at] != 0; at += 1u + table[at]) ++count;
  return count;
}
static_assert(EntryCount(BuildExitKeys()) == entryCount);
static_assert(EntryKeys(BuildExitKeys(), ExitEntry::QuitKey) ==
              platform::ctrlK * 256 + platform::ctrlQ);
static_assert(EntryKeys(BuildExitKeys(), ExitEntry::SaveKey) ==
              platform::ctrlK * 256 + platform::ctrlS);
static_assert(EntryKeys(BuildExitKeys(), ExitEntry::F1) == platform::scanF1);
static_assert(EntryKeys(BuildExitKeys(), ExitEntry::F10) == platform::scanF10);
static_assert(EntryKeys(BuildExitKeys(), ExitEntry::AltF1) == platform::scanAltF1);
static_assert(EntryKeys(BuildExitKeys(), ExitEntry::AltF10) == platform::scanAltF10);
static_assert(EntryKeys(BuildExitKeys(), ExitEntry::AltA) == platform::scanAltA);
static_assert(EntryKeys(BuildExitKeys(), ExitEntry::AltZ) == platform::scanAltZ);
static_assert(EntryKeys(BuildExitKeys(), ExitEntry::Esc) == platform::keyEsc);

constexpr std::string_view noName = "NONAME";
constexpr std::size_t blockPromptLimit = 64;  // characters the editor's block-file prompt takes

std::string ShortName(std::string_view name) {
  return console::ShortenLeft(console::RelativeToCurrent(name), 34);
}

void SetControlFileName(std::string_view name) {
  if (shell.control.fileName == nullptr) return;
  const std::size_t n = std::min<std::size_t>(name.size(), fileNameBytes - 1);
  std::memcpy(shell.control.fileName, name.data(), n);
  shell.control.fileName[n] = '\0';
}

// The size of an existing file, or false when it cannot be opened.
bool OpenedSize(std::string_view name, uint32_t& size) {
  platform::FileHandle handle = platform::noFile;
  if (platform::OpenFile(name, platform::OpenMode::Read, handle) != platform::DosError::Ok) {
    return false;
  }
  const bool ok = platform::FileSize(handle, size) == platform::DosError::Ok;
  (void)platform::CloseFile(handle);
  return ok;
}

bool TooBig(std::string_view name) {
  uint32_t size = 0;
  return OpenedSize(name, size) && size >= static_cast<uint32_t>(shell.control.capacity) + 400u;
}

// True when a file or directory of that name is on the disk, readable or not.
bool ExistsOnDisk(std::string_view name) {
  platform::DirSearch search;
  platform::DirEntry entry;
  return platform::FindFirst(name,
                             platform::attrArchive | platform::attrHidden | platform::attrSystem |
                                 platform::attrReadOnly,
                             search, entry) == platform::DosError::Ok;
}

std::string CompleteName(std::string_view name) {
  bool cutShort = false;
  return console::CompleteFileName(name, shell.defaultExtension, cutShort);
}

// True when a typed name would be cut at a blank or a mark ("my file.hls" is the file MY): such
// a name is refused with a message, never taken as the other file.
bool CutShort(std::string_view name) {
  bool cutShort = false;
  (void)console::CompleteFileName(name, shell.defaultExtension, cutShort);
  return cutShort && !name.empty();
}

// A message box that names a file: the name is shortened at its left so that the message fits
// the box and the name's end, the file itself, stays in view.
void NameMessage(std::string_view before, std::string_view name, std::string_view after = {}) {
  constexpr int messageRoom = 66;  // what a message box shows on one row
  const int room = messageRoom - static_cast<int>(before.size() + after.size()) - 1;
  console::MessageBox(std::string(before) + console::ShortenLeft(name, room) + std::string(after));
}

// LoadText with its report; returns the result after the report (0 when a new file of a valid
// name is to be edited).
int LoadWithReport(std::string_view name) {
  // A path longer than the editor keeps (the host's limit) would be cut and the text saved
  // under another name, so it is refused like a name that cannot be created.
  const std::string full = CompleteName(name);
  if (CutShort(name)) {
    NameMessage(" Illegal file name ", name);
    return 1;
  }
  if (full.size() > static_cast<std::size_t>(fileNameBytes - 1)) {
    NameMessage(" Illegal file name ", full);
    return 1;
  }
  int result = static_cast<int>(LoadText(shell.control, name));
  const std::string loaded = EditorFileName(shell.control);
  if (result == 1) {
    if (ExistsOnDisk(loaded)) {
      // The file is there but cannot be read: never create over it.
      console::MessageBox(" Unknown read error");
      result = 3;
    } else {
      platform::FileHandle handle = platform::noFile;
      if (platform::CreateFile(loaded, handle) != platform::DosError::Ok) {
        NameMessage(" Illegal file name ", loaded);
      } else {
        (void)platform::CloseFile(handle);
        (void)platform::DeleteFile(loaded);
        result = 0;
      }
    }
  } else if (result == 2) {
    console::MessageBox(" Insufficient text buffer size");
  } else if (result != 0) {
    console::MessageBox(" Unknown read error");
  } else if (shell.control.fileFormat.unconverted) {
    // A UTF-8 file with characters the code page lacks is edited as its bytes, and saved so.
    console::MessageBox(" " + console::ShortenLeft(console::RelativeToCurrent(loaded), 24) +
                        " : UTF-8 beyond code page 437, edited as bytes");
  }
  return result;
}

// Saves under the name the shell means. Where the editor had to cut that name (longer than
// the host allows) the text is not written under the cut one, which is another file. A file
// replaced or changed on disk since it was loaded is overwritten only when the user says so;
// an N leaves both texts as they are (4 comes back).
int SaveWithReport(std::string_view intended, bool overwriteChanged = false) {
  if (EditorFileName(shell.control) != intended) {
    NameMessage(" Unable to create output file ", intended);
    return 1;
  }
  int result = static_cast<int>(SaveText(shell.control, true, overwriteChanged));
  if (result == static_cast<int>(SaveResult::Changed)) {
    uint8_t key = 0;
    console::PromptBox(" File changed on disk since it was loaded. Overwrite (Y/N)? ", "YN\x15\x1b",
                       key);
    if (key != 'Y') return result;
    result = static_cast<int>(SaveText(shell.control, true, true));
  }
  const std::string name = EditorFileName(shell.control);
  switch (result) {
    case 0:
      break;
    case 1:
      NameMessage(" Unable to create output file ", name);
      break;
    case 2:
      NameMessage(" Error while writing output to ", name);
      break;
    case 3:
      NameMessage(" Unable to close output file ", name);
      break;
    default:
      console::MessageBox(" Unknown write error");
      break;
  }
  return result;
}

bool Modified() {
  return TextModified(shell.control);
}

int Ask(std::string_view offered, std::string_view title, std::string& remembered,
        std::string& answer) {
  return console::AskFileName(offered, title, remembered, shell.defaultExtension, answer);
}

// The compiler's message; its lines are split at CR, so line feeds are left out.
void ShowErrorText() {
  std::string text;
  for (char c : shell.compileErrorText) {
    if (c != '\n') text.push_back(c);
  }
  console::MessageBox(text);
}

void IncludeFile(std::string& keys) {
  std::string name;
  if (Ask("", " Include file name ", shell.includeName, name) != 0 || name.empty()) return;
  if (CutShort(name)) {
    NameMessage(" Illegal file name ", name);
    return;
  }
  if (console::FileExists(name)) {
    // The editor's read-block prompt keeps at most 64 characters: the name goes there relative
    // to the current directory, and a name that still does not fit is refused rather than cut
    // into another name.
    const std::string typed = console::RelativeToCurrent(name);
    if (typed.size() > blockPromptLimit) {
      NameMessage(" Illegal file name ", name);
      return;
    }
    keys = std::string{static_cast<char>(platform::ctrlK), static_cast<char>(platform::ctrlR)} +
           typed + "\r";
  } else {
    console::MessageBox(" " + ShortName(name) + " not found. <ESC> ");
  }
}

void AskMainFile() {
  const std::string offered = console::RelativeToCurrent(
      shell.mainFileName.empty() ? "*" + shell.defaultExtension : shell.mainFileName);
  std::string remembered = offered;
  std::string answer;
  if (Ask(offered, " Main file name ", remembered, answer) != 0) return;
  if (CutShort(answer)) {
    NameMessage(" Illegal file name ", answer);
    return;
  }
  shell.mainFileName = answer.empty() ? std::string() : CompleteName(answer);
  if (answer != offered) shell.compileNeeded = true;
}

int SaveAs() {
  shell.compileNeeded = Modified();
  std::string remembered = console::RelativeToCurrent(shell.currentFileName);
  std::string answer;
  if (Ask(remembered, " Save as file: ", remembered, answer) != 0 || answer.empty())
    return EntryNumber(ExitEntry::AltF2);
  const std::string target = CompleteName(answer);
  if (CutShort(answer)) {
    NameMessage(" Unable to create output file ", answer);
    return 0;
  }
  if (target.size() > static_cast<std::size_t>(fileNameBytes - 1)) {
    NameMessage(" Unable to create output file ", target);
    return 0;
  }
  // The copy goes to the new name; the file being edited is not saved by it, so a change that
  // a compile has taken off the modified mark still asks to be saved.
  // The copy overwrites what is at the new name; the file being edited stays the one loaded.
  const platform::FileStamp loaded = shell.control.loaded;
  SetControlFileName(target);
  (void)SaveWithReport(target, true);
  SetControlFileName(shell.currentFileName);
  if (target != shell.currentFileName) shell.control.loaded = loaded;
  return 0;
}

}  // namespace

const std::array<uint8_t, 147> exitKeyTable = BuildExitKeys();
static_assert(BuildExitKeys()[146] == 0 && BuildExitKeys()[144] == 1);

const std::array<std::string_view, 2> functionKeyBars = {
    " F1-Help  F2-Save  F3-Load  F6-ErrorMsg  F9-MainFile   F10-More",
    " AltF1-Menu  F4-Include  F5-Zoom  F7-Info  F8-ExtChr   F10-More",
};

ShellState& Shell() {
  return shell;
}

void ResetShell() {
  if (shell.control.workBlock != nullptr) ReleaseEditor(shell.control);
  shell = ShellState{};
  ResetIdle();
}

void StartEditorShell(std::string_view startFile) {
  const InitResult init =
      InitEditor(shell.control, workBlockBytes, 1, 1, 80, 24, 255, stateInsert | stateAutoIndent,
                 shell.defaultExtension, exitKeyTable.data(), EditorIdle);
  if (init != InitResult::Ok) {
    platform::SetCursor(1, 25);
    console::MessageBox(init == InitResult::NoMemory ? " Not enough memory for text buffer"
                                                     : " Unknown load error");
    platform::ExitProgram(1);
  }
  shell.started = true;
  if (shell.control.settings != nullptr) {
    const std::array<uint8_t, 4> mine = {shell.colours.text, shell.colours.header,
                                         shell.colours.block, shell.colours.highlight};
    shell.control.settings->screenSettings.attributes[0] = mine;
    shell.control.settings->screenSettings.attributes[2] = mine;
  }
  const std::string noname = std::string(noName) + shell.defaultExtension;
  bool loaded = false;
  if (!startFile.empty()) {
    if (TooBig(startFile)) {
      NameMessage("", startFile, " : File too big");
    } else {
      // A start file that exists but cannot be read is not taken over: saving the empty text
      // under its name would destroy it.
      loaded = LoadWithReport(startFile) == 0;
    }
  }
  if (!loaded) {
    (void)LoadText(shell.control, noname);
    // In a directory too deep for the editor's names NONAME is edited under a cut name; the
    // author is told, and saves go only through Save as.
    const std::string full = CompleteName(noname);
    if (EditorFileName(shell.control) != full) NameMessage(" Illegal file name ", full);
    shell.currentFileName = full;
  } else {
    shell.currentFileName = EditorFileName(shell.control);
  }
  ResetEditor(shell.control);
  (void)console::AddRecentFile(shell.currentFileName, shell.recentFiles);
  shell.control.cursorOffset = 0;
  ResetIdle();
}

void SetEditorWindow(bool framed, uint8_t frameStyle, std::string_view title) {
  EditorControl& control = shell.control;
  if (framed) {
    control.windowLeft = shell.frameLeft;
    control.windowTop = shell.frameTop;
    control.windowRight = shell.frameRight;
    control.windowBottom = shell.frameBottom;
    console::DrawWindow(title, 0, frameStyle, shell.colours.border, control.windowLeft,
                        control.windowTop, control.windowRight - control.windowLeft + 1,
                        control.windowBottom - control.windowTop + 1, 0, 0);
  } else {
    control.windowLeft = 0;
    control.windowTop = 1;
    control.windowRight = 79;
    control.windowBottom = 23;
    console::Window(1, 2, 80, 24);
  }
}

void LoadOtherFile(std::string_view name) {
  if (TooBig(name)) {
    NameMessage("", name, " : File too big");
    return;
  }
  if (shell.changedSinceSave || Modified()) {
    uint8_t key = 0;
    console::PromptBox(" File modified. Save it first? (Y/N) ", "YN\x15\x1b", key);
    // ^U, like Esc, keeps the text: only an explicit N gives it up.
    if (key != 'Y' && key != 'N') return;
    if (key == 'Y') {
      if (SaveWithReport(shell.currentFileName) != 0)
        return;  // a failed save keeps the text on screen
      shell.changedSinceSave = false;
    }
  }
  shell.recentFiles.values[0] = shell.control.cursorOffset;
  int result = LoadWithReport(name);
  if (result != 0) {
    result = LoadWithReport(shell.recentFiles.names[0]);
    ResetEditor(shell.control);
    if (result != 0) {
      shell.currentFileName = EditorFileName(shell.control);
      return;
    }
  }
  ResetEditor(shell.control);
  shell.currentFileName = EditorFileName(shell.control);
  const uint16_t offset = console::AddRecentFile(shell.currentFileName, shell.recentFiles);
  shell.control.cursorOffset = std::min(offset, shell.control.textLength);
  shell.compileNeeded = true;
  shell.changedSinceSave = false;
}

void ShowInformationWindow() {
  std::vector<uint8_t> saved(23 * console::rowBytes);
  console::ScreenState state;
  console::SaveRows(saved, state, 2, 24);
  std::string directory = console::ShortenLeft(platform::CurrentDirectory(), 45);
  if (directory.empty() || directory.back() != '\\') directory += '\\';
  const uint8_t colour = console::Console().messageColour;
  console::DrawWindow(" " + directory + " ", 1, 2, colour, 15, 9, 51, 9, 0, 0);
  console::WriteInWindow(
      colour, 5, 2,
      "Main file: " + (shell.mainFileName.empty() ? std::string() : ShortName(shell.mainFileName)));
  console::WriteInWindow(colour, 2, 3, "Current file: " + ShortName(shell.currentFileName));
  std::string size = "Current file size = " + std::to_string(shell.control.textLength);
  if (Modified()) size += " ----- NOT saved";
  console::WriteInWindow(colour, 5, 5, size);
  console::WriteInWindow(colour, 5, 6,
                         "Maximum available = " + std::to_string(shell.control.capacity));
  console::ParkCursor();
  (void)console::ReadKeyCode();
  if (shell.windowed) {
    const EditorControl& control = shell.control;
    console::RestoreBandOutside(saved, 2, 24, control.windowLeft, control.windowTop,
                                control.windowRight + 2, control.windowBottom + 3);
  }
}

int RunEditor(std::string_view keys, std::string_view title) {
  ForgetHelpRow();
  std::string pending(keys);
  int code = 0;
  do {
    console::StatusLine(functionKeyBars[static_cast<std::size_t>(shell.barSelector & 1)]);
    PrimeIdle();
    SetEditorWindow(shell.windowed, 2, title);
    const int entry = EditText(shell.control, pending);
    pending.clear();
    SetEditorWindow(shell.windowed, 1, title);
    code = entry;
    // Code 0 edits on; any other goes back to the main loop.
    switch (entry) {
      case EntryNumber(ExitEntry::QuitKey):
        code = codeQuit;
        break;
      case EntryNumber(ExitEntry::SaveKey):
      case EntryNumber(ExitEntry::F2):
        shell.compileNeeded = Modified();
        if (SaveWithReport(shell.currentFileName) == 0) shell.changedSinceSave = false;
        code = 0;
        break;
      case EntryNumber(ExitEntry::F3): {
        std::string name;
        if (Ask("", " Load file name ", shell.loadName, name) == 0 && !name.empty()) {
          LoadOtherFile(name);
        }
        code = 0;
        break;
      }
      case EntryNumber(ExitEntry::F4):
        IncludeFile(pending);
        code = 0;
        break;
      case EntryNumber(ExitEntry::F6):
        if (shell.compileErrorText.empty()) shell.compileErrorText = " No errors found. ";
        ShowErrorText();
        code = 0;
        break;
      case EntryNumber(ExitEntry::F7):
        ShowInformationWindow();
        code = 0;
        break;
      case EntryNumber(ExitEntry::F8): {
        const uint8_t chosen = console::PickExtendedChar(console::Console().messageColour,
                                                         console::Dialogs().extPosition);
        if (chosen != 0) {
          pending = chosen < 32
                        ? std::string{static_cast<char>(platform::ctrlP), static_cast<char>(chosen)}
                        : std::string(1, static_cast<char>(chosen));
        }
        code = 0;
        break;
      }
      case EntryNumber(ExitEntry::F9):
        AskMainFile();
        code = 0;
        break;
      case EntryNumber(ExitEntry::F10):
        shell.barSelector ^= 1;
        code = 0;
        break;
      case EntryNumber(ExitEntry::AltF2):
        code = SaveAs();
        break;
      case EntryNumber(ExitEntry::AltF3): {
        std::string name;
        if (console::PickRecentFile(name, shell.recentFiles, shell.loadName,
                                    shell.defaultExtension) == 0 &&
            !name.empty()) {
          LoadOtherFile(name);
        }
        code = 0;
        break;
      }
      case EntryNumber(ExitEntry::Esc):
        // Esc opens the read-block prompt and takes it back at once with ^U.
        pending =
            std::string{static_cast<char>(platform::ctrlK), static_cast<char>(platform::ctrlR),
                        static_cast<char>(platform::ctrlU)};
        code = 0;
        break;
      case editorEndEntry:
        code = codeEditorEnd;
        break;
      default:
        break;
    }
  } while (code == 0);
  return code;
}

int QuitCheck() {
  uint8_t answer = 'Y';
  if (shell.changedSinceSave || Modified()) {
    console::StatusLine(" Esc-Cancel");
    console::PromptBox(" File modified. Save before Quit? (Y/N) ", "YN\x15\x1b", answer);
    if (answer == 'Y' && SaveWithReport(shell.currentFileName) != 0)
      return 0;  // the text is not lost: stay
  }
  return answer == 'Y' || answer == 'N' ? -1 : 0;
}

}  // namespace editor
