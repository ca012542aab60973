// What the compiler's own files share: the record of one compile, the page builder, the writer,
// the checks and the progress calls. Not for use outside compiler/.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/compile.h"
#include "compiler/compiler.h"
#include "compiler/language.h"
#include "format/help_format.h"
#include "platform/platform.h"

namespace compiler::internal {

// A place in a source: the file, the 1-based line and the 0-based column of the line as the
// compiler reads it (code page 437, before text memories are expanded).
struct SourcePlace {
  int file = -1;  // index into the compile's files; -1 for none
  uint32_t line = 0;
  int column = 0;            // in the code-page-437 line
  uint32_t byte = 0;         // the same column in the bytes of the source as written
  uint32_t endByte = 0;      // one past the construct, in bytes of the source as written
  bool inMainSource = true;  // level 0 of the include stack
};

struct CompileWarning {
  WarningKind kind = WarningKind::LinkPage;
  std::string message;
  SourcePlace place;
};

// One open include level: level 0 is the main source. Its bytes come a block at a time from the
// file on disk, or from the provider's text.
struct IncludeLevel {
  int file = -1;              // index into the compile's files
  std::string name;           // DOS name as messages and the window show it
  platform::HostReader disk;  // the source on disk, while it is read from there
  bool fromText = false;      // read from text instead
  std::string text;           // a provider's bytes
  std::size_t textPosition = 0;
  std::vector<char> buffer;  // read-ahead
  std::size_t bufferStart = 0, bufferEnd = 0;
  bool atFileEnd = false;     // the last read reached the end (or a ^Z)
  uint64_t filePosition = 0;  // bytes taken from the source so far
  uint64_t blockOffset = 0;   // where the buffer's bytes start in the source
  bool utf8 = false;          // the lines are converted from UTF-8 to code page 437
  bool decided = true;        // utf8 is known (detection waits for the first non-ASCII byte)
  std::size_t checkedTo = 0;  // the buffer holds only ASCII up to here (while undecided)
  bool atStart = true;        // nothing read yet (a UTF-8 byte-order mark is skipped there)
  bool regular = true;        // a regular file (a device or FIFO is never examined for UTF-8)
  bool cp437 = false;         // code page 437 whatever the request's encoding says
  uint32_t lineCounter = 0;   // lines read from this source
  bool ended = false;
  bool unsaved = false;                // an unsaved text (the editor's), not a file
  uint32_t lineLength = 0;             // characters of the current line, as read
  uint32_t byteShift = 0;              // bytes before the line as read that belong to it as written
  std::vector<uint16_t> byteOfColumn;  // for a converted UTF-8 line: column -> byte offset
};

// What the checks keep between lines (see checks.cpp).
struct DrawingColour {
  bool explicitColour = false;
  uint8_t colour = 0;
  SourcePlace place;  // where the colour change stands
  bool warned = false;
};
struct LinkTarget {
  uint8_t category = 0;
  uint8_t page = 0;
  SourcePlace place;
};
struct MemoryUse {
  std::string name;
  SourcePlace place;  // its first definition
  bool used = false;
};
struct PageChecks {
  bool active = false;
  int number = 0;
  SourcePlace start;
  bool textDrawn = false;  // a non-blank character in the page's text colour
  int links = 0;
  int widest = 0;  // the widest line, in characters
  SourcePlace widestPlace;
};
struct ChecksState {
  std::array<SourcePlace, maxConditionLevels + 1> ifPlaces{};
  std::array<std::string, maxConditionLevels + 1> ifNames{};
  std::array<bool, maxConditionLevels + 1> elseSeen{};
  std::vector<std::string> definesTested;
  std::vector<MemoryUse> defines;  // the !DEFINE names with their first place
  std::vector<MemoryUse> memories;
  std::vector<LinkTarget> links;
  std::vector<bool> edges;  // (from, to) category pairs a link joins, 255 x 255
  std::array<SourcePlace, format::maxCategories + 1> categoryPlaces{};
  PageChecks page;
  DrawingColour drawing;
  std::vector<uint16_t> linkMarks;  // work buffer: the link marks of the line as written
};

// The first error of the compile.
struct CompileReport {
  bool failed = false;
  bool writeError = false;        // a write, create or close of the output failed
  bool overwritesSource = false;  // the output is the source of index sourceFile
  int sourceFile = -1;
  std::string hostError;  // the host's reason a create failed, if it gave one
  std::string message;    // the message alone ("Too many lines")
  SourcePlace place;
  std::vector<SourcePlace> includedFrom;  // open include levels, outermost first
  std::vector<std::string> notes;         // printed after the error, at its place
  bool warningsAsErrors = false;          // the compile failed only because of warnings
};

// A source file read by the compile, with its identity on disk.
struct SourceFile {
  std::string dosName;  // full DOS name
  std::string hostPath;
  std::string displayName;          // as messages name it: the main source as given
  std::string includedName;         // as messages name it where an !INCLUDE reads it (from the cwd)
  platform::FileIdentity identity;  // the file on disk, also for an unsaved text
  bool unsaved = false;
  std::vector<SourcePlace> includedFrom;
};

// Everything of one compile. One record per call of Compile, reached through State() by the
// compiler's functions while the call runs on its thread.
struct CompilerState {
  const CompileRequest* request = nullptr;
  UnsavedSources diskSources;  // the provider when the request names none
  SourceProvider* provider = nullptr;
  std::string baseDos;     // DOS form of the main source's directory (includes are found there)
  std::string mainHost;    // host path of the main source
  std::string mainName;    // DOS name of the main source as the caller gave it
  std::string outputDos;   // DOS name of the output
  std::string outputHost;  // host path of the output

  // --- One compile
  int pass = 1;
  bool checkOnly = false;
  std::array<IncludeLevel, maxIncludeLevels + 1> levels{};
  int level = 0;
  std::string currentName;  // DOS name of the source being read, as messages show it
  int errorColumn = 0;      // column offset of the error within its line
  uint32_t linesRead = 0;
  int categoryCount = 0;          // categories declared so far in this pass
  int scanningCategoryCount = 0;  // what the scanning pass found
  // Names of !CATEGORY lines the scanning pass passed over in sections that were off.
  std::vector<std::string> categoriesInIf;
  bool aborted = false;
  bool cancelled = false;
  uint8_t errorCode = 0;
  std::string errorText;

  // --- Language tables
  DefineTable defines;
  TextMemoryTable memories;
  std::array<bool, maxConditionLevels + 1> conditions{};
  int conditionLevel = 0;

  // --- The file's tables as they are built
  uint8_t x1 = 1, y1 = 1, x2 = 80, y2 = 25;  // the window of the header
  format::PageAttributes defaultPageAttributes = format::defaultPageAttributes;
  format::PageAttributes startAttributes = format::defaultPageAttributes;  // at the first page
  int pageCount = 0;
  format::FirstPageTable firstPage{};
  format::CategoryNameTable categoryNames{};

  // --- Pages
  std::string currentTitle;  // effect byte and title, at most 79
  int stageLines = 0;
  uint8_t delayParameter = 0;
  bool autoPage = false;
  // A stage filled the window under !AUTOPAGE: the full page's end is written, and the next page
  // is begun by the next text line, !OVERLAY or !PAGE (not by !CATEGORY or the end).
  bool pageBeginDue = false;
  std::array<uint32_t, format::maxPages + 1> pageOffsets{};
  // Link targets of the compiling pass: the scanning pass's category numbers by name, open
  // addressing over a hash of the name (0 = free slot).
  std::array<uint8_t, 512> categoryIndex{};
  uint32_t firstPosition = 0;

  // --- Sources read in either pass (the main source first, then every include)
  std::vector<SourceFile> files;

  // --- Output
  platform::FileHandle output = platform::noFile;
  platform::FileReplace replace;  // the output is written to its temporary file, renamed at the end
  bool toMemory = false;          // the output is kept in memory (result.bytes)
  uint32_t position = 0;          // bytes of output so far (also counted in a check-only compile)
  std::string outputBuffer;       // bytes not yet handed to the file
  std::string memoryOutput;       // the whole output, with OutputKind::Memory
  std::string convertedLine;      // the text line being compiled, marks converted
  std::string scratchLine;        // work buffer of the conversion
  uint16_t writeFailure = 0;      // I/O error number of the first failed write
  bool textLineChecks = true;     // TextLineChecksWanted, for the whole compile

  CompileReport report;
  std::vector<CompileWarning> warnings;  // of the compiling pass, in the order found
  ChecksState checks;
  CompileResult result;  // the tables for editors' tools, filled in the compiling pass
};

// The record of the compile running on this thread.
CompilerState& State();

// True once the compile has ended (an error was reported, the user aborted or it was cancelled).
bool Stopped();
// Reports error with its column offset added to base and leaves the error's code.
void Fail(const SourceError& error, int baseColumn = 0);
void Fail(std::string message, ErrorCode code, int column = 0);
// Reports an error of the current line and ends the compile: progress lines, error code 255,
// error text, sources closed and the output removed. Callers may set their own code afterwards.
void ReportCompileError(std::string_view message);

// --- Reading sources (source_reader.cpp)
// Opens hostPath for the level: from disk when the provider says so, else through it. False
// with the DOS error number when it cannot be read.
// reason gets the host's reason text when the source cannot be opened (when it gives one).
bool OpenSource(IncludeLevel& level, const std::string& hostPath, uint16_t& dosError,
                std::string* reason = nullptr);
// Reads the current level's next line into line (see the reader for its rules).
void ReadSourceLine(std::string& line);
// True when the level has bytes after its last line.
bool LevelHasMoreLines(IncludeLevel& level);
void CloseSource(IncludeLevel& level);
void CloseAllSources();

// --- Page building (compiling pass)
// titleColumn: where the title part starts in the !CATEGORY line.
void FirstPageOfCategory(int category, std::string_view titlePart, int titleColumn);
void StartPage(std::string_view line);
void EndStage();
// Begins the page that a full stage under !AUTOPAGE left due, with the current title; true when
// none was due. False after reporting an error.
bool BeginDuePage();
void CompileTextLine(std::string_view line);
void ResetPages();

// --- Writer
// Appends bytes to the output (counted always, written unless check only).
void WriteOutput(std::string_view bytes);
// Ends the last page: its page end sequence and the size check, in a check-only compile too;
// false after reporting an error.
bool EndLastPage();
// Notes a source read by this compile; returns its index in the files.
// A host path named from the current directory: "sub/a.hls", "../a.hls"; absolute when the two
// share no directory below the root.
std::string RelativeToCurrent(const std::string& hostPath);
int RememberSource(const std::string& dosName, const std::string& hostPath, bool unsaved);
// Creates the temporary output file (or the memory buffer); false after reporting "Unable to
// create file " (also when the output would replace a source read so far).
bool CreateOutput();
// Writes the page end sequence, the tables and the header fields, then renames the file into
// place; false after reporting a write error, or "Unable to create file " when the output is
// one of the sources (an include first met in the compiling pass).
bool FinishOutput();
// Closes and deletes the temporary output, if any (errors ignored).
void DiscardOutput();
// Reports a pending write failure ("Disk full writing " / "Error writing "); true if there was
// one.
bool ReportWriteFailure();
// The page size check for the page that ends at the current position.
void CheckPageSize(int baseColumn);

// --- Checks that give warnings (compiling pass; they never stop the compile)
void ResetChecks();
// The current line's place, at that column (of the code-page-437 line), up to endColumn.
SourcePlace Here(int column, int endColumn = -1);
// The include lines that led to the source being read now, outermost first.
std::vector<SourcePlace> IncludeChain();
// Adds a warning of that kind, unless it is turned off or this is the scanning pass.
void WarnAt(WarningKind kind, std::string message, const SourcePlace& place);
void Warn(WarningKind kind, std::string message, int column = 0);
bool WarningOn(WarningKind kind);
void CheckIf(std::string_view line);  // after the !IF has opened its level
void CheckElse();                     // before the !ELSE reverses its level
void NoteDefine(std::string_view line);
void NoteMemoryDefinition(std::string_view line);
void NoteMemoryUses(std::string_view line);  // every "!!(" name ")" of a line
void CheckColorsLine(std::string_view line);
void CheckBorder(uint8_t style);
// A title part and the length of the title it made (effect byte included, not cut); column is
// where the title part starts in the line.
void CheckTitle(std::string_view titlePart, std::size_t titleLength, int column);
void NoteCategory(int category, std::string_view line, std::string_view name);
void PageBegun();
void StageEnded();
// The page ends with the attribute record in force.
void PageEnded();
// Whether the checks of text lines can give anything: a warning they find is on, or the tables
// are wanted.
bool TextLineChecksWanted();
// A text line compiled: the line as written, its converted text, its encoded bytes (CR first)
// and its width.
void CheckTextLine(std::string_view line, std::string_view converted, std::string_view encoded,
                   int width);
// The end of the compiling pass: the last page, open sections, link targets, reachability and
// the names never used.
void FinishChecks();
// The name of an !INCLUDE line, at [from, from + length), for the tables.
void NoteInclude(std::string_view line, std::size_t from, std::size_t length,
                 const std::string& hostPath);
// The title of the page just begun (effect byte first), for the tables.
void NoteTitle(std::string_view title);
// A place as the result gives it.
SourceSpot SpotOf(const SourcePlace& place);

// --- Notes after an error
// Adds a note to the error just reported.
void AddNote(std::string message);
// The notes that the message of the error just reported calls for: the closest known name to
// an unknown category, directive or text memory, and what "( expected" at a ~C means.
void ExplainError(std::string_view message);

// --- Progress (through the request's sink; nothing when there is none)
void PassBegun();
void ShowCurrentName();
void ShowOutputName();
void ShowCategoryDeclared(int number, std::string_view name);
// Shows the counters and asks the sink whether to stop (Esc aborts); also looks at the cancel
// flag.
void PollCompile();
void ShowClosingLine();
// The include status and error lines, then the message box.
void ShowCompileError(uint32_t line, std::string_view text);
// A message box (for "File not found: " and write errors).
void ShowMessageBox(std::string_view text);

// --- Names
// The full DOS name of a source named in the main source's directory, ".HLS" by default.
std::string CompleteSourceName(std::string_view name);
// A DOS name relative to the main source's directory, as messages show it.
std::string RelativeName(std::string_view name);
std::string ShortenName(std::string_view text, std::size_t width);

}  // namespace compiler::internal
