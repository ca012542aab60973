// The help compiler: CompileHelpSource runs the scanning pass and the compiling pass over a
// help source (a disk file or the editor's text) and its included files, writes the compiled
// help file through the viewer engine's tables, shows its progress window and reports the first
// error with its file, line and position.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/language.h"
#include "compiler/source_text.h"
#include "platform/platform.h"

namespace compiler {

// One open include level: level 0 is the main source.
struct IncludeLevel {
  bool fromEditor = false;
  platform::FileHandle file = platform::noFile;
  std::string name;          // DOS name, whole (any host depth); empty for the editor's text
  uint32_t lineCounter = 0;  // lines read from this source
  bool ended = false;
  std::vector<char> buffer;  // read-ahead of a disk file
  std::size_t bufferStart = 0, bufferEnd = 0;
  bool atFileEnd = false;     // the last read reached the end of the file (or a ^Z)
  bool utf8 = false;          // the file is UTF-8: its lines are converted to code page 437
  bool decided = true;        // utf8 is known (detection waits for the first non-ASCII byte)
  std::size_t checkedTo = 0;  // the buffer holds only ASCII up to here (while undecided)
  uint32_t filePosition = 0;  // bytes read from the file so far
  bool atStart = true;        // nothing read yet (a UTF-8 byte-order mark is skipped there)
};

// How the compiler reads the bytes of source files (the editor's text is code page 437).
enum class InputEncoding : uint8_t {
  Detect = 0,  // per file: UTF-8 when the file is valid UTF-8 holding non-ASCII characters
  Utf8 = 1,
  Cp437 = 2,
};

// Where an included source was entered from, for tools' notes.
struct IncludeNote {
  std::string name;  // DOS name of the including source (the editor's file for its text)
  uint32_t line = 0;
  bool operator==(const IncludeNote&) const = default;
};

// What compiles but is rarely what the author meant. Each kind has a name that tools show after
// the message and accept to turn it on or off.
enum class WarningKind : uint8_t {
  LinkPage = 0,    // link to a page beyond the target category's pages
  TitleQuote,      // title without its closing double quote
  OpenIf,          // !IF without !ENDIF
  ElseTwice,       // a second !ELSE in one section
  Border,          // !BORDER above 2 (drawn as double)
  ColorsCount,     // !COLORS without its eight values
  ColourValue,     // ~C( ) value above 255
  LinkCount,       // a page with more links than a reader can select
  Unreachable,     // a category that nothing reaches from category 1
  UnusedMemory,    // a text memory never used
  UnusedDefine,    // a !DEFINE name no !IF tests
  TitleMemory,     // a text memory makes a title longer than a reader keeps
  Contrast,        // a colour pair that cannot be read where text is drawn in it
  MonoAttributes,  // mono text, link and selected link look alike
  CutText,         // a line wider than the window its page is shown in
  NestedIf,        // an !IF that is on inside a section that is off
};
constexpr std::size_t warningKinds = 16;
// clang-format off
constexpr std::array<std::string_view, warningKinds> warningNames = {
    "link-page", "title-quote", "open-if", "else-twice", "border", "colors-count",
    "colour-value", "link-count", "unreachable", "unused-memory", "unused-define",
    "title-memory", "contrast", "mono-attributes", "cut-text", "nested-if",
};
// clang-format on
static_assert(warningNames.size() == static_cast<std::size_t>(WarningKind::NestedIf) + 1);

// The kind of that name; false for a name no kind has.
bool FindWarningKind(std::string_view name, WarningKind& kind);

// A place in a source: the file, the 1-based line and the 0-based column.
struct SourcePlace {
  std::string fileName;  // DOS name of the source (the editor's file for its text)
  uint32_t line = 0;
  int column = 0;
  bool inMainSource = true;  // level 0 of the include stack
  bool operator==(const SourcePlace&) const = default;
};

struct CompileWarning {
  WarningKind kind = WarningKind::LinkPage;
  std::string message;
  SourcePlace place;
  bool operator==(const CompileWarning&) const = default;
};

// A note after an error: a suggestion or an explanation, at the error's place.
struct CompileNote {
  std::string message;
  bool operator==(const CompileNote&) const = default;
};

// The first error of the last compile, for tools that print it instead of showing it.
struct CompileReport {
  bool failed = false;
  bool writeError = false;                // a write, create or close of the output failed
  bool overwritesSource = false;          // the output is the source named in sourceName
  std::string sourceName;                 // DOS name of that source
  std::string hostError;                  // the host's reason a create failed, if it gave one
  std::string message;                    // the message alone ("Too many lines")
  std::string fileName;                   // DOS name of the source the line came from
  uint32_t line = 0;                      // 1-based line within that source
  int column = 0;                         // 0-based offset of the error within the line
  std::vector<IncludeNote> includedFrom;  // open include levels, outermost first
  std::vector<CompileNote> notes;         // printed after the error, at its place
  bool warningsAsErrors = false;          // the compile failed only because of warnings
};

// Counters of the last compile, for tools' summaries.
struct CompileSummary {
  int categories = 0;
  int pages = 0;
  uint32_t bytesWritten = 0;
  uint32_t linesRead = 0;
};

struct CompilerState {
  // --- Settings that outlive a compile
  uint8_t windowColour = 0x3F;  // the compile window's attribute (colour 7 of the colour set)
  bool interactive = true;      // draw the window, poll the keyboard and show message boxes
  EditorSource editor;          // the text loaded in the editor, if any
  std::string runFileName;      // the output name of the last compile; empty after a failure
  std::string outputOverride;   // when set, the output name instead of the one derived
  InputEncoding inputEncoding = InputEncoding::Detect;
  std::array<bool, warningKinds> warningsOn = [] {
    std::array<bool, warningKinds> on{};
    on.fill(true);
    return on;
  }();
  bool warningsAreErrors = false;  // a warning fails the compile and no file is written

  // --- One compile
  std::string sourceName;         // as given by the caller
  std::string runFileNameBefore;  // the run file name when the compile began
  int pass = 1;
  bool checkOnly = false;
  bool mainFromEditor = false;
  std::array<IncludeLevel, maxIncludeLevels + 1> levels{};
  int level = 0;
  std::string currentName;      // name of the source being read; empty for the editor's text
  uint32_t editorPosition = 0;  // offset of the next line in the editor's text
  uint32_t errorPosition = 0;   // offset handed to the editor after an error
  int errorColumn = 0;          // column offset of the error within its line
  uint32_t linesRead = 0;
  int categoryCount = 0;          // categories declared so far in this pass
  int scanningCategoryCount = 0;  // what the scanning pass found
  bool aborted = false;
  uint8_t errorCode = 0;
  std::string errorText;

  // --- Language tables
  DefineTable defines;
  TextMemoryTable memories;
  std::array<bool, maxConditionLevels + 1> conditions{};
  int conditionLevel = 0;

  // --- Pages (the window, attribute record, counts and firstPage live in the viewer engine)
  std::string currentTitle;  // effect byte and title, at most 79
  int stageLines = 0;
  uint8_t delayParameter = 0;
  bool autoPage = false;
  // A stage filled the window under !AUTOPAGE: the full page's end is written, and the next page
  // is begun by the next text line, !OVERLAY or !PAGE (not by !CATEGORY or the end).
  bool pageBeginDue = false;
  std::array<uint32_t, viewer::maxPages + 1> pageOffsets{};
  // Link targets of the compiling pass: the scanning pass's category numbers by name, open
  // addressing over a hash of the name (0 = free slot).
  std::array<uint8_t, 512> categoryIndex{};
  uint32_t firstPosition = 0;

  // --- Sources read in either pass (the main source first, then every include), which the
  // output may not replace and which corvilc -MD lists
  std::vector<platform::FileIdentity> sourceIdentities;
  std::vector<std::string> sourceNames;  // DOS names, in step with sourceIdentities

  // --- Output
  platform::FileHandle output = platform::noFile;
  bool outputCreated = false;
  platform::FileReplace replace;  // the output is written to its temporary file, renamed at the end
  uint32_t position = 0;          // bytes of output so far (also counted in a check-only compile)
  std::string outputBuffer;       // bytes not yet handed to the file
  std::string convertedLine;      // the text line being compiled, marks converted
  std::string scratchLine;        // work buffer of the conversion
  uint16_t writeFailure = 0;      // I/O error number of the first failed write

  CompileReport report;
  CompileSummary summary;
  std::vector<CompileWarning> warnings;  // of the compiling pass, in the order found
};

// The compiler's state (read-only outside the compiler).
const CompilerState& Compiler();
// Back to the start values, settings included (tests).
void ResetCompiler();

// Settings: the compile window's attribute, whether a window is drawn and the keyboard polled
// (a batch tool turns this off), and the editor's text.
void SetCompileWindowColour(uint8_t colour);
void SetInteractive(bool interactive);
void SetCompilerEditor(const EditorSource& source);
// Names the output file instead of deriving it from the source (empty: derive it).
void SetOutputName(std::string_view name);
// How source files are read: detected per file (the default), or all UTF-8 or code page 437.
void SetInputEncoding(InputEncoding encoding);
// Turns one kind of warning on or off (all are on at the start).
void SetWarningEnabled(WarningKind kind, bool on);
// With on, a compile that finds a warning fails with error code 1 and writes no file.
void SetWarningsAreErrors(bool on);

// Compiles the source named sourceName (a DOS name; wildcards or the editor's file name select
// the editor's text). errorCode must be 0 on entry; on success it stays 0, the run file name
// holds the output name and (interactive) the window shows its closing line. On failure
// errorCode is the error's code (or the I/O error number of a failed write), errorText holds
// the message shown (empty for write errors and the main source's "File not found: "), no
// output file is left and an existing file of the output name is untouched. With checkOnly both
// passes run and no file is written.
void CompileHelpSource(std::string_view sourceName, std::string& errorText, uint8_t& errorCode,
                       bool checkOnly);

// The output name for a source name: its extension (a "." and at most three characters, no
// backslash among them) replaced by ".HLP", cut to the host's path limit.
std::string OutputNameFor(std::string_view sourceName);
// The name without its extension (same rule as above).
std::string WithoutExtension(std::string_view name);

// Reports an error of the current line and ends the compile: window lines, message box, error
// code 255, error text, editor cursor, sources closed and the output removed. Callers may set
// their own code afterwards.
void ReportCompileError(std::string_view message);

}  // namespace compiler
