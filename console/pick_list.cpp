// The list picker, the text field and the entry sort of the file dialogs.
#include "console/pick_list.h"

#include <algorithm>

#include "console/input.h"
#include "console/screen.h"
#include "console/text.h"
#include "platform/ascii.h"
#include "platform/key_codes.h"

namespace console {
namespace {

// The state of one PickList run; entries are 1-based.
struct ListRun {
  // Held by reference: the caller's list must outlive the run and keep its size, because count is
  // taken once at the start.
  const std::vector<std::string>& entries;
  int count;
  int rows;
  // The key handling may put this at 0 or past count for a moment as a starting point for StepDown
  // or StepUp; Clamp brings it back before drawing.
  int selected;
  int first;

  // n is not checked here, so callers must keep it within 1 to count.
  bool Separator(int n) const {
    const std::string& e = entries[static_cast<std::size_t>(n - 1)];
    return !e.empty() && e[0] == separatorMark;
  }
  // Moves to the next entry that is no separator. If only separators follow, the selection stays
  // and the view scrolls by one instead, as far as Clamp allows.
  void StepDown() {
    int n = std::min(selected + 1, count);
    n = std::max(n, 1);
    while (n < count && Separator(n)) ++n;
    if (!Separator(n)) {
      selected = n;
    } else {
      ++first;
    }
  }
  // The mirror of StepDown. Starting from count + 1 it lands on the last entry that can be
  // selected, which the End and PgDn cases use.
  void StepUp() {
    int n = std::max(selected - 1, 1);
    n = std::min(n, count);
    while (n > 1 && Separator(n)) --n;
    if (!Separator(n)) {
      selected = n;
    } else {
      --first;
    }
  }
  void Clamp() {
    selected = std::max(std::min(selected, count), 1);
    // Scrolls just far enough to show the selection: with 5 rows, selected 12 and first 3, first
    // becomes 8.
    first = std::max(std::min(first, selected), selected - rows + 1);
    // Keeps the last page full, with no blank rows below the final entry. It comes last because
    // lowering first to this limit cannot hide a selection that is at most count.
    first = std::max(std::min(first, count - rows + 1), 1);
  }
  // A candidate of the letter search.
  bool Matches(int n, char letter, bool firstLetter) const {
    const std::string& e = entries[static_cast<std::size_t>(n - 1)];
    if (e.empty() || e[0] == separatorMark) return false;
    // The letter arrives in capitals and is compared with the entry as it stands, so here only
    // capitals in the entry match. The first-letter test below ignores case.
    if (!firstLetter) return e.find(letter) != std::string::npos;
    const std::size_t start = e.find_first_not_of(' ');
    return start != std::string::npos && platform::AsciiUpper(e[start]) == letter;
  }
  void Search(char letter, bool firstLetter) {
    for (int step = 1; step <= count; ++step) {
      // Starts after the selection and wraps around: with 5 entries and 4 selected it tries 5, 1,
      // 2, 3, 4. Repeating a letter thus steps through its matches, and without a match the
      // selection stays. count must not be 0.
      const int n = (selected - 1 + step) % count + 1;
      if (Matches(n, letter, firstLetter)) {
        selected = n;
        return;
      }
    }
  }
};

// The run as a list window shows it.
ListView ViewOf(const ListRun& run) {
  // Turns the 1-based positions of the run into the 0-based ones of ListView. The view points at
  // the caller's entries and does not own them.
  return ListView{&run.entries, run.rows, run.selected - 1, run.first - 1, true};
}

}  // namespace

void DrawListWindow(const ListView& view, std::string_view title, std::string_view header,
                    const ListPlace& place, const ListColours& colours) {
  const int count = static_cast<int>(view.entries->size());
  const bool upMark = view.first > 0;
  const bool downMark = view.first + view.rows < count;
  int thumb = 0;
  // No thumb when all entries fit. Otherwise, with 20 entries, height 10 and 0-based selection 5,
  // the place is 2.5 rounded to 3, plus 1, so 4. The sum is doubled to round in whole numbers.
  if (view.rows < count) {
    // selected / count * height, rounded with halves going up, plus 1.
    thumb = (view.selected * place.height * 2 + count) / (2 * count) + 1;
  }
  console::DrawWindow(title, 0, 2, colours.frame, place.x, place.y, place.width, place.height,
                      static_cast<uint8_t>((upMark ? 1 : 0) + (downMark ? 2 : 0)), thumb);
  console::WriteInWindow(colours.header, 1, 1,
                         FitText(header, static_cast<std::size_t>(std::max(place.width, 0))));
  // Rows beyond the last entry are written too, with an empty text. Entries start at window row 2,
  // under the header.
  for (int r = 0; r < view.rows; ++r) {
    const int n = view.first + r;
    std::string text;
    if (n >= 0 && n < count) text = (*view.entries)[static_cast<std::size_t>(n)];
    // text is a copy, so blanking the mark leaves the caller's entry as it was and later separator
    // tests still work.
    if (view.separators && !text.empty() && text[0] == separatorMark) text[0] = ' ';
    console::WriteInWindow(n == view.selected ? colours.selected : colours.entries, 1, r + 2,
                           FitText(text, static_cast<std::size_t>(std::max(place.width, 0))));
  }
}

int ListEntryAt(const ListView& view, const ListPlace& place, int column, int row) {
  // The entries' cells: under the frame's top row and the header, inside the frame's sides.
  const int entry = row - (place.y + 2), inside = column - (place.x + 1);
  // The answer is a 0-based index limited by view.rows and not by the number of entries, so a view
  // with more rows than entries can give an index past the last one.
  if (entry < 0 || entry >= view.rows || inside < 0 || inside >= place.width) return -1;
  return view.first + entry;
}

bool IsWordCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

int PickList(int16_t& selected, int16_t& firstShown, bool firstLetter, std::string_view exitKeys,
             std::string_view title, std::string_view header,
             const std::vector<std::string>& entries, const ListPlace& place,
             const ListColours& colours) {
  // The selection starts one too low because StepDown below adds it back: 3 becomes 2, then 3
  // again. If entry 3 is a separator, the step goes on to the next entry that can be chosen.
  ListRun run{entries, static_cast<int>(entries.size()), place.height - 1, selected - 1,
              firstShown};
  // An empty list gives the same result as Esc, draws nothing and leaves selected and firstShown
  // alone.
  if (run.count < 1) return -1;
  // One row of the height belongs to the header. Limiting rows to count also keeps Clamp and the
  // page keys from counting blank rows.
  run.rows = std::max(1, std::min(run.rows, run.count));
  run.StepDown();
  int result = 0;
  for (;;) {
    run.Clamp();
    DrawListWindow(ViewOf(run), title, header, place, colours);
    console::ParkCursor();
    const uint8_t key = console::ReadKeyCode();
    if (key == 0) {
      const uint8_t code = console::LastScanCode();
      // Exit keys are looked up before the movement keys, so a caller can take over even an arrow
      // key. The result is the key's place in exitKeys counted from 1, which keeps 0 for Enter.
      const std::size_t k = exitKeys.find(static_cast<char>(code));
      if (k != std::string_view::npos) {
        result = static_cast<int>(k) + 1;
        break;
      }
      switch (code) {
        case platform::scanUp:
          run.StepUp();
          break;
        case platform::scanDown:
          run.StepDown();
          break;
        case platform::scanPgUp:
          // StepDown adds one back and skips separators: with 10 rows, selection 25 goes to 15 and
          // then 16. The floor of 0 makes it end on the first entry that can be chosen.
          run.selected = std::max(run.selected - run.rows, 0);
          run.first -= run.rows;
          run.StepDown();
          break;
        case platform::scanPgDn:
          // The mirror of PgUp: with 10 rows, 25 goes to 35 and StepUp brings it to 34.
          run.selected = std::min(run.selected + run.rows, run.count + 1);
          run.first += run.rows;
          run.StepUp();
          break;
        case platform::scanCtrlEnd:
          // One below the last visible row, so StepUp lands on that row: first 11 with 10 rows
          // gives 21, then 20.
          run.selected = run.first + run.rows;
          run.StepUp();
          break;
        case platform::scanCtrlHome:
          run.selected = run.first - 1;
          run.StepDown();
          break;
        case platform::scanEnd:
        case platform::scanCtrlPgDn:
          run.selected = run.count + 1;
          run.first = run.count - run.rows + 1;
          run.StepUp();
          break;
        case platform::scanHome:
        case platform::scanCtrlPgUp:
          run.selected = 0;
          run.first = 1;
          run.StepDown();
          break;
        default:
          break;
      }
    } else if (key == platform::keyEnter) {
      break;
    } else if (key == platform::keyEsc) {
      result = -1;
      break;
    } else {
      const char letter = platform::AsciiUpper(static_cast<char>(key));
      if (letter >= 'A' && letter <= 'Z') run.Search(letter, firstLetter);
    }
  }
  run.Clamp();
  DrawListWindow(ViewOf(run), title, header, place, colours);
  // Stored after Esc and exit keys as well, so a caller that passes the same variables again
  // reopens the list at this place.
  selected = static_cast<int16_t>(run.selected);
  firstShown = static_cast<int16_t>(run.first);
  return result;
}

namespace {

// One run of EditField: the text, the cursor and the first position shown (1-based), and the
// insert mode. Each key group is one operation.
struct FieldRun {
  // Edits go straight into the caller's string; there is no working copy.
  std::string& text;
  const std::string startText;  // what Ctrl-U brings back
  int width = 1;
  int maxLength = 1;
  int x0 = 1, y0 = 1;  // the field's first cell in the text window
  int pos = 1;
  int first = 1;
  bool insert = true;

  int Length() const { return static_cast<int>(text.size()); }
  // Needs pos of at least 1, which Clamp ensures before each key is handled.
  std::size_t At() const { return static_cast<std::size_t>(pos - 1); }

  void Clamp() {
    pos = std::max(std::min(pos, Length() + 1), 1);
    // In a full field the cursor rests on the last character and not after it; Type relies on
    // this.
    pos = std::max(std::min(pos, maxLength), 1);
    first = std::max(std::min(first, pos), 1);
    // Scrolls so that the cursor is the last visible cell: width 10 and pos 15 give first 6,
    // showing 6 to 15.
    if (first < pos - width + 1) first = pos - width + 1;
  }
  void Show(uint8_t attr) const {
    // After deletions first can lie beyond the text. The test gives an empty view then, where
    // substr could throw.
    const std::string_view visible =
        static_cast<std::size_t>(first - 1) < text.size()
            ? std::string_view(text).substr(static_cast<std::size_t>(first - 1))
            : std::string_view();
    console::WriteInWindow(attr, x0, y0,
                           FitText(visible, static_cast<std::size_t>(std::max(width, 0))));
  }
  // Skips the characters between words, then the word itself, and stops on its first letter: in
  // "one two" the cursor goes from 8 to 5 and then to 1.
  void WordLeft() {
    while (pos > 1 && !IsWordCharacter(text[static_cast<std::size_t>(pos - 2)])) --pos;
    while (pos > 1 && IsWordCharacter(text[static_cast<std::size_t>(pos - 2)])) --pos;
  }
  // Leaves the current word and the gap after it: in "one two" the cursor goes from 1 to 5 and
  // then to 8, just after the text.
  void WordRight() {
    while (pos <= Length() && IsWordCharacter(text[At()])) ++pos;
    while (pos <= Length() && !IsWordCharacter(text[At()])) ++pos;
  }

  // An extended key that is no exit key.
  void ScanKey(uint8_t code) {
    switch (code) {
      case platform::scanHome:
        pos = 1;
        break;
      case platform::scanLeft:
        --pos;
        break;
      case platform::scanRight:
        ++pos;
        break;
      case platform::scanEnd:
        pos = Length() + 1;
        break;
      case platform::scanIns:
        insert = !insert;
        break;
      case platform::scanDel:
        if (pos <= Length()) text.erase(At(), 1);
        break;
      case platform::scanCtrlLeft:
        WordLeft();
        break;
      case platform::scanCtrlRight:
        WordRight();
        break;
      default:
        break;
    }
  }

  // A typed character: replaces the whole text as the first key when asked, else is inserted
  // (a full field takes it only at its last position) or overwrites.
  void Type(char c, bool replaces) {
    if (replaces) {
      text.assign(1, c);
      pos = 2;
    } else if (insert) {
      // Inserting into a full field changes only the last character: with maxLength 8 and the
      // cursor on 8, typing X turns "ABCDEFGH" into "ABCDEFGX". Anywhere else the key is refused
      // with a beep.
      if (Length() < maxLength) {
        text.insert(At(), 1, c);
        ++pos;
      } else if (pos == maxLength) {
        text[At()] = c;
        ++pos;
      } else {
        console::Beep();
      }
    } else {
      // Appending happens only when the cursor is just after the text. Clamp holds pos to
      // maxLength, so the text cannot grow past its limit here.
      if (pos <= Length()) {
        text[At()] = c;
      } else {
        text.push_back(c);
      }
      ++pos;
    }
  }

  // A control key: the word commands, BackSpace and the deletions.
  void ControlKey(uint8_t key) {
    switch (key) {
      case platform::ctrlA:
        WordLeft();
        break;
      case platform::ctrlF:
        WordRight();
        break;
      case platform::keyBackSpace:
        if (pos > 1) {
          text.erase(At() - 1, 1);
          --pos;
        }
        break;
      case platform::ctrlT:
        // Erases the character under the cursor whatever it is, then the rest of the word and the
        // spaces after it: "one two" with the cursor on 1 becomes "two". The cursor stays because
        // the text moves up to it.
        if (pos <= Length()) {
          const std::size_t at = At();
          text.erase(at, 1);
          while (at < text.size() && IsWordCharacter(text[at])) text.erase(at, 1);
          while (at < text.size() && text[at] == ' ') text.erase(at, 1);
        }
        break;
      case platform::ctrlY:
        text.clear();
        break;
      case platform::ctrlU:
        text = startText;
        break;
      default:
        break;
    }
  }
};

}  // namespace

// The keys are the file dialogs' own (Ctrl-A/Ctrl-F words, Ctrl-T, Ctrl-Y, Ctrl-U, a first key
// that replaces the proposed name, exit keys from the caller); EditLine and the editor's prompt
// keep theirs, since each follows the line input of its own place.
int EditField(std::string& text, std::string_view exitKeys, bool firstKeyReplaces, int width,
              int maxLength, uint8_t editAttr, uint8_t doneAttr, uint8_t& firstShown,
              uint8_t& cursor) {
  // The limit of 255 lets firstShown and cursor, which are single bytes, hold each position.
  maxLength = std::max(1, std::min(maxLength, 255));
  if (text.size() > static_cast<std::size_t>(maxLength)) {
    // The cut changes the caller's text before a key is read, and Ctrl-U brings back only this
    // shortened form.
    text.resize(static_cast<std::size_t>(maxLength));
  }
  // A zero byte splits exitKeys: scan codes before it, characters after it. Without one, all are
  // scan codes.
  const std::size_t zero = exitKeys.find('\0');
  const std::string_view exitScans = exitKeys.substr(0, zero);
  const std::string_view exitChars =
      zero == std::string_view::npos ? std::string_view() : exitKeys.substr(zero + 1);
  // The field begins where the window cursor stands at the call, so the caller must place it
  // first. Insert mode is on at each start.
  FieldRun run{text,   text,       width, maxLength, console::WhereX(), console::WhereY(),
               cursor, firstShown, true};
  int result = 0;
  for (;;) {
    run.Clamp();
    run.Show(editAttr);
    console::GotoXY(run.x0 + run.pos - run.first, run.y0);
    const uint8_t key = console::ReadKeyCode();
    if (key == 0) {
      const uint8_t code = console::LastScanCode();
      const std::size_t k = exitScans.find(static_cast<char>(code));
      if (k != std::string_view::npos) {
        result = static_cast<int>(k) + 1;
        break;
      }
      run.ScanKey(code);
    } else if (exitChars.find(static_cast<char>(key)) != std::string_view::npos) {
      // Counts the zero byte too, so the result is again the place in exitKeys from 1: after two
      // scan codes and the zero, the first character gives 4.
      result = static_cast<int>(exitScans.size() + 1 + exitChars.find(static_cast<char>(key))) + 1;
      break;
    } else if (key >= 32) {
      // Exit characters were tested before this, so they never enter the text.
      run.Type(static_cast<char>(key), firstKeyReplaces);
    } else {
      run.ControlKey(key);
      if (key == platform::keyEnter) break;
      if (key == platform::keyEsc) {
        // Unlike EditLine, Esc does not restore the text: the caller's string keeps the edits and
        // must be ignored or reset on -1.
        result = -1;
        break;
      }
    }
    // Any first key that does not end the edit uses up the replacement, even a cursor movement.
    firstKeyReplaces = false;
  }
  run.Clamp();
  run.Show(doneAttr);
  firstShown = static_cast<uint8_t>(run.first);
  cursor = static_cast<uint8_t>(run.pos);
  return result;
}

void SortEntries(std::vector<std::string>& entries, int first, int last) {
  // first and last are 1-based and both included: 3 and 5 sort the third to fifth entries. A range
  // outside the list, or one of fewer than two entries, changes nothing.
  if (first < 1 || last > static_cast<int>(entries.size()) || first >= last) return;
  std::sort(entries.begin() + (first - 1), entries.begin() + last,
            [](const std::string& a, const std::string& b) {
              return std::lexicographical_compare(
                  a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
                    // Compared as unsigned so that bytes above 127 sort after the ASCII
                    // characters; with a signed char they would come first.
                    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
                  });
            });
}

}  // namespace console
