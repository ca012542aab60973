// Keystrokes, line and number editing in place, message and prompt boxes, the start-up memory
// check, the file-exists test and the text utilities.
#include "console/input.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "console/screen.h"
#include "platform/ascii.h"
#include "platform/key_codes.h"

namespace console {
namespace {

// Erases up to count characters at the 1-based position (nothing past the end).
void EraseAt(std::string& text, int position, int count) {
  // A position past the end returns before erase, which would throw there. A count larger than
  // what remains is cut by erase itself.
  const auto at = static_cast<std::size_t>(position - 1);
  if (at < text.size()) text.erase(at, static_cast<std::size_t>(count));
}

// Writes text lines separated by CR into the current window from its top-left, each cut to the
// window's width, and leaves the cursor after the last one.
void WriteBoxLines(std::string_view text, uint8_t attribute) {
  // The widths and rows below are those of the box just drawn, so this must follow DrawWindow
  // without another window change in between.
  const TextWindow& w = Console().textWindow;  // put right by DrawWindow just before
  const auto width = static_cast<std::size_t>(w.x2 - w.x1 + 1);
  int row = 1;
  std::size_t start = 0;
  std::size_t last = 0;
  while (true) {
    // Without a further CR, find gives npos and min turns it into the end of the text. An empty
    // text still makes one empty line.
    const std::size_t end = std::min(text.find('\r', start), text.size());
    const std::string_view line = text.substr(start, std::min(end - start, width));
    WriteInWindow(attribute, 1, row, line);
    last = line.size();
    if (end >= text.size()) break;
    start = end + 1;
    ++row;
  }
  // After a line that fills the width, the cursor stays on its last cell instead of leaving the
  // window.
  GotoXY(static_cast<int>(std::min(last + 1, width)), row);
}

}  // namespace

uint8_t ReadKeyCode() {
  const platform::KeyCode key = platform::ReadKey();
  // An ordinary key clears the stored code, so LastScanCode is useful only straight after a 0
  // result and before the next key is read.
  Console().lastScanCode = key.character == 0 ? key.scanCode : uint8_t{0};
  return key.character;
}

uint8_t LastScanCode() {
  return Console().lastScanCode;
}

void WaitAnyKey() {
  WriteText("Any key to return..");
  (void)ReadKeyCode();
  WriteText("\r");
  ClrEol();
}

void Beep() {
  platform::Beep(80, 5);
}

bool EditLine(std::string& text, uint8_t max) {
  int c0 = 1;
  int r0 = 1;
  platform::GetCursor(c0, r0);
  const std::string starting = text;
  int position = static_cast<int>(text.size()) + 1;
  bool first = true;
  bool show = true;
  uint8_t key = 0;
  while (true) {
    const int length = static_cast<int>(text.size());
    position = std::clamp(position, 1, length + 1);
    // The cursor never leaves the field: with max 8 and eight characters, End asks for 9 and gets
    // 8. The key cases below may therefore overshoot freely; each turn pulls the position back
    // here before it is used.
    position = std::max(1, std::min(position, static_cast<int>(max)));
    // Drawing is skipped when the last key only moved the cursor. PadRight fills the field with
    // spaces, which wipes the cells of deleted characters.
    if (show) WriteDirect(Console().textAttr, c0, r0, PadRight(text, max));
    show = false;
    platform::SetCursor(c0 + position - 1, r0);
    key = ReadKeyCode();
    // Whatever the first key is, it ends the offer to replace: after an arrow key, typing inserts
    // into the offered text.
    const bool firstKey = first;
    first = false;
    const std::string before = text;
    if (key == 0) {
      switch (LastScanCode()) {
        case platform::scanHome:
          position = 1;
          break;
        case platform::scanLeft:
          --position;
          break;
        case platform::scanRight:
          ++position;
          break;
        case platform::scanEnd:
          position = length + 1;
          break;
        case platform::scanDel:
          EraseAt(text, position, 1);
          break;
        case platform::scanCtrlLeft:
          // Jumps ten columns and not a word: 25 goes to 15, and 10 or less goes to 1.
          position = position <= 10 ? 1 : position - 10;
          break;
        case platform::scanCtrlRight:
          position += 10;
          break;
        default:
          break;
      }
    } else if (key >= 32) {
      // Replaces the whole offered text. The test on max keeps a field of width 0 empty.
      if (firstKey && max > 0) {
        text.assign(1, static_cast<char>(key));
        position = 2;
      } else if (length < max) {
        text.insert(static_cast<std::size_t>(position - 1), 1, static_cast<char>(key));
        ++position;
      }
    } else if (key == platform::keyEnter || key == platform::keyEsc) {
      if (key == platform::keyEsc) text = starting;
      break;
    } else {
      switch (key) {
        case platform::ctrlG:
          EraseAt(text, position, 1);
          break;
        case platform::keyBackSpace:
          // The position moves first, so the character left of the old cursor is the one erased.
          if (position > 1) EraseAt(text, --position, 1);
          break;
        case platform::ctrlT:
          EraseAt(text, position, 10);
          break;
        case platform::ctrlY:
          text.clear();
          break;
        case platform::ctrlQ: {
          // The second key counts as a plain letter in either case or as its control key. An
          // extended key arrives as 0 and does nothing, but it is consumed.
          const auto next =
              static_cast<uint8_t>(platform::AsciiUpper(static_cast<char>(ReadKeyCode())));
          // length is at least what remains from the cursor on, so this clears to the end of the
          // text.
          if (next == 'Y' || next == platform::ctrlY) EraseAt(text, position, length);
          if (next == 'L' || next == platform::ctrlL) text = starting;
          break;
        }
        case platform::ctrlU:
          text = starting;
          break;
        default:
          break;
      }
    }
    show = text != before;
  }
  // Esc leaves the loop right after restoring the text, so without this the abandoned edit would
  // stay on the screen.
  WriteDirect(Console().textAttr, c0, r0, PadRight(text, max));
  return key != platform::keyEsc;
}

bool ParseWholeNumber(std::string_view text, uint16_t& value) {
  // Cleared first so that each failing return leaves 0; EditNumber and TakeNumber rely on it.
  value = 0;
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  const std::size_t last = text.find_last_not_of(' ');
  const std::string_view digits = text.substr(first, last - first + 1);
  // Refuses signs and spaces between digits: " 42 " passes, "+42" and "4 2" do not.
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  uint16_t number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // Catches values over 16 bits: "65535" is accepted, "65536" fails with value still 0.
  if (error != std::errc() || end != digits.data() + digits.size()) return false;
  value = number;
  return true;
}

bool EditNumber(uint16_t& number, uint8_t max) {
  int c0 = 1;
  int r0 = 1;
  platform::GetCursor(c0, r0);
  // A working copy, so number changes only when an entry is accepted.
  uint16_t shown = number;
  while (true) {
    // EditLine leaves the cursor inside the field, so each new attempt must go back to its first
    // cell.
    platform::SetCursor(c0, r0);
    std::array<char, 8> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), shown);
    std::string text(digits.data(), result.ptr);
    if (!EditLine(text, max)) return false;
    // A failed parse sets shown to 0, which the next turn offers for editing.
    if (ParseWholeNumber(text, shown)) {
      number = shown;
      return true;
    }
  }
}

void MessageBox(std::string_view message) {
  const std::string text = " " + std::string(message) + "   <Esc>";
  std::size_t longest = 0;
  int lines = 0;
  // Measures the box before it is drawn. "AB\rCD" becomes " AB" and "CD   <Esc>", so there are 2
  // lines, the longest is 10 and the width is 11.
  for (std::size_t start = 0;; ++lines) {
    const std::size_t end = std::min(text.find('\r', start), text.size());
    longest = std::max(longest, end - start);
    if (end >= text.size()) {
      ++lines;
      break;
    }
    start = end + 1;
  }
  // The extra column leaves a cell for the cursor after the longest line. Lines too long for the
  // limit of 76 are cut by WriteBoxLines.
  const int width = static_cast<int>(std::min<std::size_t>(longest + 1, 76));
  const ConsoleState& s = Console();
  DrawWindow({}, 1, 2, s.messageColour, (screenColumns - width) / 2, s.messageRow, width, lines, 0,
             0);
  WriteBoxLines(text, s.messageColour);
  while (ReadKeyCode() != platform::keyEsc) {
  }
}

void PromptBox(std::string_view text, std::string_view keys, uint8_t& key) {
  std::string shown = " " + std::string(text);
  if (keys == "\x1b") shown += "  <Esc>";
  const ConsoleState& s = Console();
  const int firstRow = s.messageRow;
  // Three rows are enough: the top frame, one text line and the bottom frame. They must be saved
  // before DrawWindow covers them.
  std::array<uint8_t, 3 * rowBytes> rows{};
  ScreenState saved;
  SaveRows(rows, saved, firstRow, firstRow + 2);
  // The cut comes after "  <Esc>" is appended, so a long text can lose that hint.
  shown.resize(std::min<std::size_t>(shown.size(), 77));
  const int width = static_cast<int>(shown.size()) + 1;
  DrawWindow({}, 1, 2, s.messageColour, (screenColumns - width) / 2, firstRow, width, 1, 0, 0);
  WriteBoxLines(shown, s.messageColour);
  key = 0;
  // The saved rows are dropped here, so a caller that passes no keys has to clear the box itself.
  if (keys.empty()) return;
  while (true) {
    // The typed key is put in capitals but keys is not, so a lower-case letter in keys can never
    // match.
    const auto k = static_cast<char>(platform::AsciiUpper(static_cast<char>(ReadKeyCode())));
    if (k != 0 && keys.find(k) != std::string_view::npos) {
      key = static_cast<uint8_t>(k);
      break;
    }
  }
  RestoreRows(rows, saved, firstRow, firstRow + 2);
}

void RequireMemory(uint32_t bytes) {
  if (platform::FreeMemory() >= bytes) return;
  platform::WriteStandardOutput("Not enough memory to run program.\n");
  platform::ExitProgram(1);
}

bool FileExists(std::string_view name) {
  if (name.empty()) return false;
  platform::FileHandle handle = platform::noFile;
  if (platform::OpenFile(name, platform::OpenMode::Read, handle) != platform::DosError::Ok) {
    return false;
  }
  // A directory opens on the host but cannot be read: it is not a file.
  uint8_t byte = 0;
  uint32_t got = 0;
  // Only the result code decides; the number of bytes read in got is not looked at.
  const bool readable = platform::ReadFile(handle, &byte, 1, got) == platform::DosError::Ok;
  (void)platform::CloseFile(handle);
  return readable;
}

// --- Text utilities ---------------------------------------------------------------------------

std::string UpperCase(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), platform::AsciiUpper);
  return out;
}

std::string LowerCase(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), platform::AsciiLower);
  return out;
}

void ClampByte(uint8_t& value, uint8_t low, uint8_t high) {
  if (value > high) {
    value = high;
  } else if (value < low) {
    value = low;
  }
}

void ClampInt(int& value, int low, int high) {
  if (value > high) {
    value = high;
  } else if (value < low) {
    value = low;
  }
}

std::string RepeatChar(char character, int n) {
  return n > 0 ? std::string(static_cast<std::size_t>(n), character) : std::string();
}

std::string PadRight(std::string_view text, int width) {
  // A negative width would turn into a huge size in the cast below.
  if (width <= 0) return {};
  const auto w = static_cast<std::size_t>(width);
  std::string out(text.substr(0, std::min(text.size(), w)));
  out.resize(w, ' ');
  return out;
}

void TrimRight(std::string& text) {
  const std::size_t last = text.find_last_not_of(' ');
  // A text of spaces only has no last character to keep and is emptied.
  text.erase(last == std::string::npos ? 0 : last + 1);
}

void TrimLeft(std::string& text) {
  // For a text of spaces only, find gives npos and erase removes everything.
  text.erase(0, text.find_first_not_of(' '));
}

// Repeated calls walk through a line: "12 ab 7" gives 12 and leaves "ab 7", then gives 0 and
// leaves "7". A word that is no number is removed too, so the caller cannot tell it from a real 0.
uint16_t TakeNumber(std::string& text) {
  TrimLeft(text);
  const std::size_t space = text.find(' ');
  const std::string word = text.substr(0, space);
  text.erase(0, space == std::string::npos ? std::string::npos : space + 1);
  uint16_t value = 0;
  (void)ParseWholeNumber(word, value);
  return value;
}

}  // namespace console
