// Clock, lock indicators, directive help rows and the source line renderer.
#include "editor/directive_help.h"

#include <algorithm>
#include <cstdio>

#include "console/input.h"
#include "console/screen.h"
#include "editor/editor.h"
#include "editor/editor_shell.h"
#include "platform/platform.h"

namespace editor {

namespace {
// Keeps the status line and the help rows current while the editor waits for keys. EditorIdle
// decides whether an update is due, then writes the clock, the lock indicators and, through
// UpdateHelpRows, help for the screen row under the cursor. A row that starts with an exclamation
// mark is looked up in the table below; other rows go to DirectiveRenderer, which also draws
// single preview rows. The shared idle state holds the poll count and what was last shown, so an
// unchanged clock or help row is not drawn again.
constexpr std::array<DirectiveHelp, directiveHelpCount> helpTexts = {{
    {".", "   Comment, ignored at compile time", " "},
    {"!", "...=\"..text..\"   Define text memory and its text value",
     "                 eg. !!Name1=\" The Corvil \""},
    {"AUTOPAGE", "   Start new pages automatically. Overridden by !PAGE", "   eg. !Autopage"},
    {"BORDER", " #   Specify solid, single or double border (#=0,1,2).", "     eg. !Border 2"},
    {"CATEGORY", "=Name \"Title\" Display=A..F  Define new category/title/animation",
     "                            eg. !Category=Contents  \" CONTENTS \""},
    {"COLORS", " c1 c2 c3 c4 m1 m2 m3 m4.  Set colors: Border, Text, Highlight, Cursor",
     "                           for color and mono screens. 0=no change."},
    {"DEFINE", " ...   Define a name for use with !IF ... !ELSE ... !ENDIF",
     "       eg. !Define xyz"},
    {"DELAY", " #   Set delay time for animations in millisecs. #=1 to 60000",
     "     eg. !Delay 100     for a delay of 0.1 sec"},
    {"ELSE", "   Must follow an !IF statement.", " "},
    {"END.", "   Stop compilation here.",
     "   Return to the calling file if this is an !include file."},
    {"ENDIF", "   Terminates a conditional block starting with !IF ...", " "},
    {"IF", " ...   Conditional compilation of following statements, depending on",
     "       previous !define statements. eg. !IF xyz ... !ELSE ... !ENDIF"},
    {"INCLUDE", " FileName.   Include text from a disk file at this point.", " "},
    {"OVERLAY", "   Start an overlay page for animation effects.", "   eg. !Overlay"},
    {"PAGE", " #   Start a new page in current category. Cancels !AUTOPAGE",
     "     eg. !Page 2   Pages must be numbered sequentially."},
    {"WINDOW", " x1 y1 x2 y2   Set screen window position. x=1..80, y=1..25",
     "               eg. !Window 5 5 75 20"},
    {"REM", "   Comment, ignored at compile time", " "},
}};
}  // namespace

// Other files see this copy through the header's extern declaration; the constexpr source lets
// TableFits check the texts at compile time.
const std::array<DirectiveHelp, directiveHelpCount> directiveHelpTable = helpTexts;

namespace {

IdleState idle;

constexpr uint64_t updateIntervalMs = 100;

constexpr std::string_view unrecognisedRows[3] = {
    " Unrecognised command. Valid commands are:",
    "!.  !AUTOPAGE  !BORDER  !CATEGORY  !COLORS   !DEFINE   !DELAY  !ELSE   !END.",
    "!!  !ENDIF     !IF      !INCLUDE   !OVERLAY  !PAGE     !REM    !WINDOW",
};
constexpr std::string_view inTextRow =
    " In-text directives:    ~(Categ[,Page])..text..~    ~C(#[,#m])    !!(TextMem)";
// The leading blank lines the ruler up with text that starts in column 2: the digit 1 stands in
// column 11, under the tenth character.
constexpr std::string_view rulerRow =
    " ....+....1....+....2....+....3....+....4....+....5....+....6....+....7....+... ";

// A name over 8 characters could not match, as FindDirectiveHelp compares only 8. The widest help
// row is then 2 + 8 + 70 = 80 cells.
constexpr bool TableFits() {
  for (const DirectiveHelp& help : helpTexts) {
    if (std::string_view(help.name).size() > 8 || std::string_view(help.first).size() > 70 ||
        std::string_view(help.second).size() > 70) {
      return false;
    }
  }
  return true;
}

void HelpRow(int row, std::string_view text) {
  console::WriteDirect(Shell().colours.commandHelp, 1, row, console::PadRight(text, 80));
}

// The leading byte pair picks an attribute in EditorWrite and takes no cell. The rest is 8 cells
// wide whatever the flags, so blanks wipe out an indicator that went off: 0x60 gives "CL NL" and
// three blanks in columns 72 to 79.
void WriteLockIndicators(uint8_t lockFlags) {
  std::string text = "\xFF\x04";
  text += (lockFlags & 0x40) != 0 ? "CL" : "  ";
  text += (lockFlags & 0x20) != 0 ? " NL" : "   ";
  text += (lockFlags & 0x10) != 0 ? " SL" : "   ";
  EditorWrite(72, 25, text);
}

// False when the cursor is not on a text row of the editor window (a prompt is open, or the
// editor has not placed it yet), so that the rows are looked at again at the next poll.
bool UpdateHelpRows() {
  const ShellState& shell = Shell();
  if (!shell.windowed) return true;
  int column = 0;
  int row = 0;
  platform::GetCursor(column, row);
  const int statusRow = shell.control.windowTop + 1;  // 1-based screen row of the status row
  // The window bounds are 0-based and the cursor row is 1-based, hence the + 1. With windowTop 1
  // the status row is 2 and the first text row is 3.
  if (row <= statusRow || row > shell.control.windowBottom + 1) return false;
  const console::TextWindow& window = console::Console().textWindow;
  // The row is read back from the screen and its number made relative to the console window, so a
  // cursor on row y1 reads window row 1.
  std::string text = console::ReadWindowRow(row - window.y1 + 1);
  console::TrimRight(text);
  if (text == idle.lastHelpRow) return true;
  idle.lastHelpRow = text;
  if (!text.starts_with("!")) {
    DirectiveRenderer(text, 0);
    return true;
  }
  const int found = FindDirectiveHelp(text);
  if (found < 0) {
    for (int i = 0; i < 3; ++i) HelpRow(22 + i, unrecognisedRows[i]);
    return true;
  }
  const DirectiveHelp& help = directiveHelpTable[static_cast<std::size_t>(found)];
  const std::string_view name(help.name);
  HelpRow(22, "");
  HelpRow(23, console::PadRight(" !" + std::string(name) + help.first, 78));
  // The indent is as wide as the blank, the "!" and the name above it, 7 cells for DELAY, so both
  // help texts start in the same column.
  HelpRow(24, console::PadRight(std::string(name.size() + 2, ' ') + help.second, 78));
  return true;
}

}  // namespace

static_assert(TableFits());

IdleState& Idle() {
  return idle;
}
void ResetIdle() {
  idle = IdleState{};
}

// EditorIdle tests for a count above the limit, so one poll raises it past the limit and the next
// one updates. Clearing lastClock forces the clock out even if the minute is unchanged.
void PrimeIdle() {
  idle.idleCounter = idle.idleLimit;
  idle.lastClock.clear();
}

void ForgetHelpRow() {
  // UpdateHelpRows compares trimmed rows, which cannot equal a single blank.
  idle.lastHelpRow = idle.lastHelpRow.empty() ? " " : "";
}

int FindDirectiveHelp(std::string_view line) {
  if (!line.starts_with("!")) return -1;
  // A lone "!" gives an empty word, which matches no name. Since only a prefix is compared,
  // "!Pages" finds PAGE.
  const std::string word = console::UpperCase(line.substr(1, 8));
  for (std::size_t i = 0; i < directiveHelpTable.size(); ++i) {
    if (word.starts_with(directiveHelpTable[i].name)) return static_cast<int>(i);
  }
  return -1;
}

void EditorIdle(uint8_t eventCode, uint8_t lockFlags) {
  const uint64_t now = platform::Milliseconds();
  // The count of polls stands for a moment of quiet on a machine that polls in a busy loop;
  // where the platform waits without spinning, a tenth of a second counts as well.
  const bool due = idle.idleCounter > idle.idleLimit || now >= idle.lastUpdateMs + updateIntervalMs;
  if (!due) {
    ++idle.idleCounter;
    if (eventCode == 1) WriteLockIndicators(lockFlags);
    return;
  }
  idle.idleCounter = 0;
  idle.lastUpdateMs = now;
  const platform::TimeOfDay time = platform::CurrentTime();
  char clock[16];
  // The remainders keep both numbers to two digits, so the text is 7 characters, fills columns 65
  // to 71 and ends just before the lock indicators.
  std::snprintf(clock, sizeof clock, " %02u:%02u ", static_cast<unsigned>(time.hour % 100u),
                static_cast<unsigned>(time.minute % 100u));
  if (idle.lastClock != clock) {
    EditorWrite(65, 25, std::string("\xFF\x04") + clock);
    idle.lastClock = clock;
  }
  WriteLockIndicators(lockFlags);
  // A count one above the limit, 2501 for 2500, makes the next poll due at once. The limit must
  // stay below 65535, or the sum wraps to 0.
  if (!UpdateHelpRows()) idle.idleCounter = static_cast<uint16_t>(idle.idleLimit + 1);
}

void DirectiveRenderer(std::string_view line, int row) {
  const ShellState& shell = Shell();
  const ShellColours& colours = shell.colours;
  const bool framed = shell.windowed;
  const int r = row == 0 ? 23 : row;
  const int c0 = framed ? 2 : 1;
  // With row 0 a directive draws nothing here, because UpdateHelpRows writes its help itself.
  if (line.starts_with("!")) {
    if (row != 0) {
      console::WriteDirect(colours.header, c0, r, console::PadRight(line, framed ? 77 : 79));
    }
    return;
  }
  if (row == 0) {
    if (!framed) return;
    HelpRow(22, inTextRow);
    HelpRow(24, rulerRow);
    // The text and its fill cover only columns 2 to 79 of row 23, so the two edge cells are
    // blanked separately.
    console::WriteDirect(colours.commandHelp, 1, 23, " ");
    console::WriteDirect(colours.commandHelp, 80, 23, " ");
  }
  int column = c0;
  bool inLink = false;
  // Draws in the colour of the current link state and cuts at column 79. From column 75 a piece of
  // 10 shows 5 characters and leaves column at 80, so later pieces draw nothing.
  auto put = [&](std::string_view piece) {
    const int room = std::max(0, 80 - column);  // nothing beyond column 79
    const std::string_view shown = piece.substr(0, static_cast<std::size_t>(room));
    if (!shown.empty()) {
      console::WriteDirect(inLink ? colours.highlight : colours.text, column, r, shown);
    }
    column += static_cast<int>(shown.size());
  };
  std::size_t i = 0;
  while (i < line.size()) {
    const std::size_t tilde = line.find('~', i);
    if (tilde == std::string_view::npos) {
      put(line.substr(i));
      break;
    }
    // Text before the tilde is drawn first, while inLink still describes it. In "See
    // ~(Help,2)here~ now", "See " is plain, "(Help,2)" is skipped, "here" is highlighted and "
    // now" is plain again.
    put(line.substr(i, tilde - i));
    inLink = false;
    i = tilde + 1;
    const char next = i < line.size() ? line[i] : '\0';
    if (i >= line.size() || next == '(' || next == 'C' || next == 'c') {
      const std::size_t close = line.find(')', i);
      const bool link = next == '(';
      // Without a closing parenthesis the rest of the line is skipped and not drawn.
      i = close == std::string_view::npos ? line.size() : close + 1;
      if (link) {
        inLink = true;
        if (i < line.size() && line[i] == '[') {
          const std::size_t endBracket = line.find(']', i + 1);
          // A bracketed part right after the link target is hidden too, but an empty "[]" or an
          // unclosed bracket is drawn as text.
          if (endBracket != std::string_view::npos && endBracket > i + 1) i = endBracket + 1;
        }
      }
    }
  }
  // Overwrites what an earlier, longer line left up to column 79. A link still open at the line's
  // end carries its highlight into the fill.
  if (column <= 79) {
    const uint8_t fill =
        inLink ? colours.highlight : (row == 0 ? colours.commandHelp : colours.header);
    console::WriteDirect(fill, column, r, std::string(static_cast<std::size_t>(80 - column), ' '));
  }
}

std::string CurrentLineText() {
  const EditorControl& control = Shell().control;
  const std::string_view text = EditorText(control);
  const std::size_t offset = std::min<std::size_t>(control.cursorOffset, text.size());
  // The search starts before the cursor, so a cursor on a line feed still belongs to the line it
  // ends. Offset 0 is handled apart because offset - 1 would wrap and search the whole text. In
  // "AB\r\nCD" offset 5 finds the feed at 3 and the line starts at 4.
  const std::size_t lf = offset == 0 ? std::string_view::npos : text.rfind('\n', offset - 1);
  const std::size_t start = lf == std::string_view::npos ? 0 : lf + 1;
  std::size_t end = text.find('\r', start);
  // The last line may have no carriage return and then runs to the end of the text.
  if (end == std::string_view::npos) end = text.size();
  return std::string(text.substr(start, std::min<std::size_t>(end - start, 255)));
}

}  // namespace editor
