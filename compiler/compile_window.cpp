// The compile window: progress counters, names, the interrupt prompt, the include status and
// the error lines. Nothing is drawn and the keyboard is not polled when the compiler runs for a
// batch tool.
#include "compiler/compile_internal.h"
#include "console/input.h"
#include "console/path_names.h"
#include "console/screen.h"
#include "viewer/viewer.h"

namespace compiler::internal {

namespace {

// Paints a fixed text window straight from the shared compile state. RunPass draws the frame and
// labels at the start of each pass; later calls fill in single rows, addressed by one-based
// positions inside the frame. Rows are reused: row 11 holds in turn the declared category, the
// interrupt prompt, the file in error and the closing line. PollCompile alone reads keys here and
// can end the compile, so callers that go on compiling test Stopped() after it.
constexpr int windowX = 20;  // frame corner
constexpr int windowY = 5;
constexpr int interiorWidth = 40;
constexpr int interiorHeight = 12;
// Just past the labels: "Pages = " starts at column 13 and takes 8 cells, so it ends at column 20.
constexpr int counterColumn = 21;
constexpr uint8_t escKey = 27;

// Writes text at (row, column) of the interior; with clear, blanks the rest of the row.
void WriteAt(int row, int column, std::string_view text, bool clear = false) {
  const CompilerState& s = State();
  std::string cells(text);
  // Column 1 leaves 40 cells, column 40 leaves one, and from 41 on nothing is written.
  int room = interiorWidth - column + 1;
  if (room <= 0) return;
  if (static_cast<int>(cells.size()) > room) cells.resize(static_cast<std::size_t>(room));
  if (clear) cells.resize(static_cast<std::size_t>(room), ' ');
  console::WriteDirect(s.windowColour, windowX + column, windowY + row, cells);
}

std::string DisplayName(std::string_view name, std::size_t width) {
  return console::ShortenLeft(console::RelativeToCurrent(name), static_cast<int>(width));
}

}  // namespace

void DrawCompileWindow() {
  const CompilerState& s = State();
  if (!s.interactive) return;
  console::DrawWindow(s.checkOnly ? " SYNTAX CHECK ONLY " : " Compiling to Disk", 1, 2,
                      s.windowColour, windowX, windowY, interiorWidth, interiorHeight, 0, 0);
  WriteAt(4, 1, " Output file size =");
  WriteAt(6, 4, "Lines compiled = ");
  WriteAt(7, 8, "Categories = ");
  WriteAt(8, 13, "Pages = ");
  if (s.pass == 1) WriteAt(10, 2, "Scanning category names..");
  console::ParkCursor();
}

void ShowCurrentName() {
  const CompilerState& s = State();
  if (!s.interactive) return;
  const IncludeLevel& level = s.levels[static_cast<std::size_t>(s.level)];
  // currentName is empty while the editor's text is being read, so the name comes from the editor.
  std::string_view name = level.fromEditor ? s.editor.fileName : std::string_view(s.currentName);
  WriteAt(3, 2, "Compiling  " + DisplayName(name, 26), true);
  console::ParkCursor();
}

void ShowOutputName() {
  const CompilerState& s = State();
  if (!s.interactive) return;
  std::string name = console::RelativeToCurrent(s.runFileName);
  if (s.checkOnly) name = "(" + console::LowerCase(name) + ")";
  WriteAt(2, 2, "Output to  " + console::ShortenLeft(name, 26), true);
  console::ParkCursor();
}

void ShowCategoryDeclared(int number, std::string_view name) {
  if (!State().interactive) return;
  std::string digits = std::to_string(number);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), ' ');
  WriteAt(11, 2, digits + ". " + std::string(name), true);
  console::ParkCursor();
}

void PollCompile() {
  CompilerState& s = State();
  if (!s.interactive) return;
  const viewer::ViewerEngine& engine = viewer::Engine();
  if (s.pass == 2) {
    if (!s.checkOnly && engine.pageCount > 0) {
      WriteAt(4, counterColumn, std::to_string(s.position));
    }
    // No clearing is needed: the count only grows within a pass, so new digits cover the old ones.
    WriteAt(6, counterColumn, std::to_string(s.linesRead));
    WriteAt(7, counterColumn, std::to_string(s.categoryCount));
    WriteAt(8, counterColumn, std::to_string(engine.pageCount));
  }
  // The interrupting key is dropped, even if it is Esc; the next key is the answer, so aborting
  // with Esc alone takes two presses.
  if (!platform::KeyWaiting()) return;
  (void)console::ReadKeyCode();
  WriteAt(11, 2, "Interrupt. <Esc> to abort", true);
  console::ParkCursor();
  if (console::ReadKeyCode() == escKey) {
    // ReportCompileError moves the editor's cursor when the main source is the editor's text;
    // saving it first lets an abort leave the user's place unchanged.
    uint32_t cursor = EditorCursor(s.editor);
    ReportCompileError("Aborted.");
    s.aborted = true;
    SetEditorCursor(s.editor, cursor);
    return;
  }
  WriteAt(11, 1, "", true);
}

void ShowClosingLine() {
  const CompilerState& s = State();
  if (!s.interactive) return;
  if (!s.warnings.empty()) {
    const std::size_t n = s.warnings.size();
    WriteAt(10, 2, std::to_string(n) + (n == 1 ? " warning" : " warnings") + ": F6 lists them",
            true);
  }
  WriteAt(11, 1, std::string(s.checkOnly ? " Syntax OK" : " Done") + ". Any key..", true);
  console::ParkCursor();
}

// ReportCompileError calls this before closing the sources, while the include stack still
// describes the place of the error.
void ShowCompileError(uint32_t line, std::string_view text) {
  const CompilerState& s = State();
  if (!s.interactive) return;
  const IncludeLevel& current = s.levels[static_cast<std::size_t>(s.level)];
  if (s.level > 0) {
    for (int row = 6; row <= 9; ++row) WriteAt(row, 1, "", true);
    WriteAt(6, 2, "Include file status:");
    // Outer levels only, outermost first, each counter still at its !INCLUDE line. At level 2,
    // rows 7 and 8 show levels 0 and 1.
    for (int i = 0; i < s.level; ++i) {
      const IncludeLevel& outer = s.levels[static_cast<std::size_t>(i)];
      std::string_view name = outer.fromEditor ? s.editor.fileName : std::string_view(outer.name);
      WriteAt(7 + i, 2, "Line " + std::to_string(outer.lineCounter));
      WriteAt(7 + i, 13, DisplayName(name, 26));
    }
  }
  WriteAt(10, 2, "Error at line " + std::to_string(line), true);
  if (!current.fromEditor) {
    WriteAt(11, 1, " in " + console::UpperCase(DisplayName(s.currentName, 33)), true);
  }
  console::ConsoleState& con = console::Console();
  uint8_t row = con.messageRow;
  // The row is changed for this box only and put back below, so other message boxes keep their
  // usual place.
  con.messageRow = 18;
  // The box breaks lines at CR; the LF of the error text's CR LF would show as a glyph.
  std::string boxText(text);
  for (std::size_t at = boxText.find("\r\n"); at != std::string::npos; at = boxText.find("\r\n"))
    boxText.erase(at + 1, 1);
  console::MessageBox(boxText);
  con.messageRow = row;
}

// Shows nothing in a batch run, so the caller must also record the error, as ChooseSource does in
// the report.
void ShowMessageBox(std::string_view text) {
  if (State().interactive) console::MessageBox(text);
}

// ChooseSource and IncludeFile compare this result with the editor's file name to decide whether
// to read the editor's text or the disk.
std::string CompleteSourceName(std::string_view name) {
  bool cutShort = false;
  return console::CompleteFileName(name, ".HLS", cutShort);
}

std::string RelativeName(std::string_view name) {
  return console::RelativeToCurrent(name);
}

std::string ShortenName(std::string_view text, std::size_t width) {
  return console::ShortenLeft(text, static_cast<int>(width));
}

// Asked before opening, so that a missing file is reported differently from one that cannot be
// opened.
bool SourceFileExists(std::string_view name) {
  return console::FileExists(name);
}

}  // namespace compiler::internal
