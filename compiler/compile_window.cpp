// The compile window (a progress sink of console cells) and the compiler's calls of the
// request's sink: progress counters, names, the interrupt prompt, the include status and the
// error lines. Without a sink nothing is drawn and the keyboard is not polled.
#include "compiler/compile_window.h"

#include "compiler/compile_internal.h"
#include "console/input.h"
#include "console/path_names.h"
#include "console/screen.h"

namespace compiler {

namespace {

// Frame corner in screen cells. Interior positions count from 1, so WriteAt puts column 1 of row 1
// at screen cell (21, 6).
constexpr int windowX = 20;  // frame corner
constexpr int windowY = 5;
constexpr int interiorWidth = 40;
constexpr int interiorHeight = 12;
// Each counter label is placed to end at column 19 or 20, so the numbers line up here. "Pages = ",
// for example, starts at column 13 and fills 8 cells up to column 20.
constexpr int counterColumn = 21;
constexpr uint8_t escKey = 27;

// Writes text at (row, column) of the interior; with clear, blanks the rest of the row.
void WriteAt(uint8_t colour, int row, int column, std::string_view text, bool clear = false) {
  // The text is cut to the cells left up to the right edge, which keeps it off the frame. Column
  // 13 leaves 40 - 13 + 1 = 28 cells, for example. With clear, the blanks run from this column on,
  // so cells to its left keep what they show.
  std::string cells(text);
  int room = interiorWidth - column + 1;
  if (room <= 0) return;
  if (static_cast<int>(cells.size()) > room) cells.resize(static_cast<std::size_t>(room));
  if (clear) cells.resize(static_cast<std::size_t>(room), ' ');
  console::WriteDirect(colour, windowX + column, windowY + row, cells);
}

// The width limit applies to the name relative to the current directory, not to the full path.
std::string DisplayName(std::string_view name, std::size_t width) {
  return console::ShortenLeft(console::RelativeToCurrent(name), static_cast<int>(width));
}

// The result may be null, so each caller tests it before use.
ProgressSink* Sink() {
  return internal::State().request->progress;
}

}  // namespace

// The first key is read and dropped: it only opens the prompt. Stopping takes a second key, even
// if the first one was Esc, and any other second key lets the compile go on.
bool CompileWindow::StopWanted() {
  if (!platform::KeyWaiting()) return false;
  (void)console::ReadKeyCode();
  WriteAt(colour, 11, 2, "Interrupt. <Esc> to abort", true);
  console::ParkCursor();
  if (console::ReadKeyCode() == escKey) return true;
  // Starting at column 1 blanks the whole row, which also removes the prompt that began at column
  // 2.
  WriteAt(colour, 11, 1, "", true);
  return false;
}

// Draws the window afresh for each pass, so the labels and the "Scanning" line of the first pass
// don't carry over by themselves.
void CompileWindow::PassBegun(int pass, bool checkOnly) {
  console::DrawWindow(checkOnly ? " SYNTAX CHECK ONLY " : " Compiling to Disk", 1, 2, colour,
                      windowX, windowY, interiorWidth, interiorHeight, 0, 0);
  WriteAt(colour, 4, 1, " Output file size =");
  WriteAt(colour, 6, 4, "Lines compiled = ");
  WriteAt(colour, 7, 8, "Categories = ");
  WriteAt(colour, 8, 13, "Pages = ");
  if (pass == 1) WriteAt(colour, 10, 2, "Scanning category names..");
  console::ParkCursor();
}

void CompileWindow::SourceName(std::string_view dosName) {
  WriteAt(colour, 3, 2, "Compiling  " + DisplayName(dosName, 26), true);
  console::ParkCursor();
}

// A syntax check writes no file, so the name appears in lower case and in brackets. The brackets
// go on before the shortening, so the 26 cells include them.
void CompileWindow::OutputName(std::string_view dosName, bool checkOnly) {
  std::string name = console::RelativeToCurrent(dosName);
  if (checkOnly) name = "(" + console::LowerCase(name) + ")";
  WriteAt(colour, 2, 2, "Output to  " + console::ShortenLeft(name, 26), true);
  console::ParkCursor();
}

void CompileWindow::CategoryDeclared(int number, std::string_view name) {
  std::string digits = std::to_string(number);
  // Numbers are right-aligned in three cells: 7 becomes "  7". Longer numbers are left as they
  // are.
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), ' ');
  WriteAt(colour, 11, 2, digits + ". " + std::string(name), true);
  console::ParkCursor();
}

void CompileWindow::Counters(const ProgressCounters& c) {
  // The scanning pass has no counters to show. The file size also waits for a first page and is
  // left blank in a syntax check.
  if (c.pass != 2) return;
  if (!c.checkOnly && c.pages > 0) WriteAt(colour, 4, counterColumn, std::to_string(c.bytes));
  // The numbers are written without blanking the row. That suits counts that grow, since a shorter
  // number would leave the tail of a longer one behind.
  WriteAt(colour, 6, counterColumn, std::to_string(c.lines));
  WriteAt(colour, 7, counterColumn, std::to_string(c.categories));
  WriteAt(colour, 8, counterColumn, std::to_string(c.pages));
}

// Only writes the closing lines. No key is read here, so waiting for "Any key.." is left to the
// caller.
void CompileWindow::Finished(std::size_t warnings, bool checkOnly) {
  if (warnings != 0) {
    WriteAt(
        colour, 10, 2,
        std::to_string(warnings) + (warnings == 1 ? " warning" : " warnings") + ": F6 lists them",
        true);
  }
  WriteAt(colour, 11, 1, std::string(checkOnly ? " Syntax OK" : " Done") + ". Any key..", true);
  console::ParkCursor();
}

void CompileWindow::Failed(const ProgressFailure& failure) {
  if (!failure.includes.empty()) {
    // The include status takes over the counter rows. They are blanked first, or old labels and
    // numbers would show between the new lines.
    for (int row = 6; row <= 9; ++row) WriteAt(colour, row, 1, "", true);
    WriteAt(colour, 6, 2, "Include file status:");
    int row = 7;
    // One row per source that was including another, in the order given, with the line it had
    // reached.
    for (const ProgressInclude& outer : failure.includes) {
      WriteAt(colour, row, 2, "Line " + std::to_string(outer.line));
      WriteAt(colour, row, 13, DisplayName(outer.name, 26));
      ++row;
    }
  }
  WriteAt(colour, 10, 2, "Error at line " + std::to_string(failure.line), true);
  if (!failure.fileName.empty()) {
    WriteAt(colour, 11, 1, " in " + console::UpperCase(DisplayName(failure.fileName, 33)), true);
  }
  console::ConsoleState& con = console::Console();
  uint8_t row = con.messageRow;
  // The box row is a setting shared by the whole console. It is changed for this one box and put
  // back afterwards.
  con.messageRow = 18;
  // The box breaks lines at CR; the LF of the error text's CR LF would show as a glyph.
  std::string boxText(failure.text);
  for (std::size_t at = boxText.find("\r\n"); at != std::string::npos; at = boxText.find("\r\n"))
    boxText.erase(at + 1, 1);
  console::MessageBox(boxText);
  con.messageRow = row;
}

void CompileWindow::Message(std::string_view text) {
  console::MessageBox(text);
}

namespace internal {

void PassBegun() {
  const CompilerState& s = State();
  if (ProgressSink* sink = Sink()) sink->PassBegun(s.pass, s.checkOnly);
}

void ShowCurrentName() {
  const CompilerState& s = State();
  ProgressSink* sink = Sink();
  if (sink == nullptr) return;
  const IncludeLevel& level = s.levels[static_cast<std::size_t>(s.level)];
  // RunPass calls this once before the main source has been given its file index. A level with no
  // valid index therefore falls back to the first remembered file, and to an empty name if there
  // is none.
  const bool known = level.file >= 0 && static_cast<std::size_t>(level.file) < s.files.size();
  sink->SourceName(known ? s.files[static_cast<std::size_t>(level.file)].dosName
                         : (s.files.empty() ? std::string() : s.files[0].dosName));
}

void ShowOutputName() {
  const CompilerState& s = State();
  ProgressSink* sink = Sink();
  if (sink == nullptr) return;
  // With no output name set, the one shown is derived from the main source's name.
  const std::string name = !s.outputDos.empty() ? s.outputDos : OutputNameFor(s.mainName);
  sink->OutputName(name, s.checkOnly);
}

void ShowCategoryDeclared(int number, std::string_view name) {
  if (ProgressSink* sink = Sink()) sink->CategoryDeclared(number, name);
}

void PollCompile() {
  CompilerState& s = State();
  // The cancel flag is looked at before the sink, so a compile without a sink can still be
  // cancelled. Cancelling reports no error. Only the flag itself is read, so a relaxed load is
  // enough.
  if (s.request->cancel != nullptr && s.request->cancel->load(std::memory_order_relaxed)) {
    s.cancelled = true;
    DiscardOutput();
    return;
  }
  ProgressSink* sink = Sink();
  if (sink == nullptr) return;
  sink->Counters(
      ProgressCounters{s.pass, s.checkOnly, s.position, s.linesRead, s.categoryCount, s.pageCount});
  if (!sink->StopWanted()) return;
  // The report sets the error code, and the aborted flag then lets FillResult mark the result as
  // interrupted.
  ReportCompileError("Aborted.");
  s.aborted = true;
}

void ShowClosingLine() {
  const CompilerState& s = State();
  if (ProgressSink* sink = Sink()) sink->Finished(s.warnings.size(), s.checkOnly);
}

void ShowCompileError(uint32_t line, std::string_view text) {
  const CompilerState& s = State();
  ProgressSink* sink = Sink();
  if (sink == nullptr) return;
  auto nameOf = [&](const IncludeLevel& level) {
    const bool known = level.file >= 0 && static_cast<std::size_t>(level.file) < s.files.size();
    return known ? s.files[static_cast<std::size_t>(level.file)].dosName : std::string();
  };
  ProgressFailure failure;
  // Only the levels below the current one are listed, from the main source inwards. The current
  // source goes into the failure's own line and file name.
  for (int i = 0; i < s.level; ++i) {
    const IncludeLevel& outer = s.levels[static_cast<std::size_t>(i)];
    failure.includes.push_back(ProgressInclude{outer.lineCounter, nameOf(outer)});
  }
  const IncludeLevel& current = s.levels[static_cast<std::size_t>(s.level)];
  failure.line = line;
  // Text that was not read from disk gets no file name, and the window then leaves out its " in
  // ..." row.
  if (!current.unsaved) failure.fileName = nameOf(current);
  failure.text = std::string(text);
  sink->Failed(failure);
}

void ShowMessageBox(std::string_view text) {
  if (ProgressSink* sink = Sink()) sink->Message(text);
}

}  // namespace internal

}  // namespace compiler
