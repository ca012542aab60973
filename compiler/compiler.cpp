// The compiler driver: the two passes, reading the sources and their includes, the directives
// and the error report.
#include "compiler/compiler.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "compiler/compile_internal.h"
#include "console/path_names.h"
#include "platform/codepage.h"
#include "viewer/viewer.h"

namespace compiler {

namespace {

CompilerState state;

constexpr std::size_t readBlock = 64 * 1024;
constexpr char endOfFileChar = 26;  // ^Z ends a text file

using internal::Fail;

bool ConditionOn() {
  return state.conditions[static_cast<std::size_t>(state.conditionLevel)];
}

IncludeLevel& Current() {
  return state.levels[static_cast<std::size_t>(state.level)];
}

void CloseLevel(IncludeLevel& level) {
  if (level.file != platform::noFile) {
    (void)platform::CloseFile(level.file);
    level.file = platform::noFile;
  }
}

void CloseAllSources() {
  for (IncludeLevel& level : state.levels) CloseLevel(level);
}

// Refills a disk level's read-ahead; false after reporting a read error.
bool Refill(IncludeLevel& level) {
  if (internal::Stopped()) return false;  // a read error has been reported already
  if (level.atFileEnd) return true;
  if (level.buffer.size() < readBlock) level.buffer.resize(readBlock);
  uint32_t got = 0;
  platform::DosError error = platform::DosError::Ok;
  if (level.file == platform::noFile) {
    error = platform::DosError::InvalidHandle;
  } else {
    error = platform::ReadFile(level.file, level.buffer.data(), readBlock, got);
  }
  if (error != platform::DosError::Ok) {
    Fail("Error reading " + state.currentName, ErrorCode::Fatal);
    return false;
  }
  level.bufferStart = 0;
  level.bufferEnd = got;
  level.checkedTo = 0;
  level.filePosition += got;
  if (got < readBlock) level.atFileEnd = true;
  const void* eof = std::memchr(level.buffer.data(), endOfFileChar, got);
  if (eof != nullptr) {
    level.bufferEnd = static_cast<std::size_t>(static_cast<const char*>(eof) - level.buffer.data());
    level.atFileEnd = true;
  }
  return true;
}

bool HasBufferedBytes(IncludeLevel& level) {
  if (level.bufferStart < level.bufferEnd) return true;
  if (!Refill(level)) return false;
  return level.bufferStart < level.bufferEnd;
}

// While a file's encoding is open, looks at the buffered bytes: at the first byte outside ASCII
// the rest of the file (up to its ^Z) is read through to tell whether it is UTF-8, and reading
// goes on where it was. False after reporting a failed read.
bool DecideEncoding(IncludeLevel& level) {
  const char* data = level.buffer.data();
  std::size_t i = std::max(level.checkedTo, level.bufferStart);
  // Eight bytes at a time while none has its top bit set.
  constexpr uint64_t topBits = 0x8080808080808080u;
  for (uint64_t word = 0; i + 8 <= level.bufferEnd; i += 8) {
    std::memcpy(&word, data + i, 8);
    if ((word & topBits) != 0) break;
  }
  while (i < level.bufferEnd && static_cast<uint8_t>(data[i]) < 0x80) ++i;
  level.checkedTo = i;
  if (i == level.bufferEnd) return true;  // ASCII so far
  platform::Utf8Detector detector;
  platform::FeedUtf8Detector(detector, std::string_view(data + i, level.bufferEnd - i));
  bool ok = true;
  if (!level.atFileEnd) {
    std::vector<char> block(readBlock);
    while (detector.valid) {
      uint32_t got = 0;
      if (platform::ReadFile(level.file, block.data(), readBlock, got) != platform::DosError::Ok) {
        ok = false;
        break;
      }
      const void* eof = std::memchr(block.data(), endOfFileChar, got);
      const std::size_t n =
          eof != nullptr ? static_cast<std::size_t>(static_cast<const char*>(eof) - block.data())
                         : got;
      platform::FeedUtf8Detector(detector, std::string_view(block.data(), n));
      if (eof != nullptr || got < readBlock) break;
    }
    if (ok) ok = platform::SeekFile(level.file, level.filePosition) == platform::DosError::Ok;
  }
  if (!ok) {
    Fail("Error reading " + state.currentName, ErrorCode::Fatal);
    return false;
  }
  level.utf8 = platform::IsUtf8Text(detector);
  level.decided = true;
  return true;
}

// Code-page-437 control codes that a UTF-8 source may write as their glyphs: all but the link
// and colour marks (1, 2) and the bytes that end lines or the file (LF, CR, ^Z), which a source
// can never hold as text.
bool ControlGlyphIsText(uint8_t b) {
  return b != 1 && b != 2 && b != '\n' && b != '\r' && b != static_cast<uint8_t>(endOfFileChar);
}

std::string HexDigits(uint32_t value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", width, value);
  return text;
}

// Converts a line of a UTF-8 source to code page 437 (at most maxLineLength + 1 characters);
// false after reporting the first character that cannot be converted.
bool ConvertUtf8Line(IncludeLevel& level, std::string& line) {
  // The editor's cursor goes to the byte of the character in error.
  const bool bytes = level.fromEditor;
  std::string converted;
  const platform::Utf8Conversion r =
      platform::Cp437FromUtf8(line, converted, ControlGlyphIsText, maxLineLength + 1);
  if (r.status != platform::Utf8Status::Ok) {
    // The line counts as read, so that the report names it.
    ++state.linesRead;
    ++level.lineCounter;
  }
  if (r.status == platform::Utf8Status::NoForm) {
    Fail("character U+" + HexDigits(r.codePoint, 4) + " has no code-page-437 form",
         ErrorCode::Syntax, static_cast<int>(bytes ? r.offset : r.characters));
    return false;
  }
  if (r.status == platform::Utf8Status::Invalid) {
    Fail("byte 0x" + HexDigits(r.byte, 2) + " is not UTF-8", ErrorCode::Syntax,
         static_cast<int>(bytes ? r.offset : r.characters));
    return false;
  }
  line = std::move(converted);
  return true;
}

// Reads the next line of a disk file: at most 255 characters, CRs removed, the rest skipped
// (polling the keyboard at every block, so that Esc ends a compile held in one endless line).
// A UTF-8 file's line is converted to code page 437. The scanning pass looks at directive lines
// only, so it does not copy text lines.
void ReadFileLine(IncludeLevel& level, std::string& line) {
  if (level.atStart) {
    level.atStart = false;
    if (HasBufferedBytes(level) && !level.decided && !DecideEncoding(level)) return;
    if (level.utf8 && HasBufferedBytes(level) &&
        std::string_view(level.buffer.data() + level.bufferStart,
                         level.bufferEnd - level.bufferStart)
                .substr(0, platform::utf8ByteOrderMark.size()) == platform::utf8ByteOrderMark) {
      level.bufferStart += platform::utf8ByteOrderMark.size();
    }
  }
  bool skip = false;
  if (state.pass == 1 && HasBufferedBytes(level)) {
    skip = level.buffer[level.bufferStart] != '!';
  }
  bool first = true;
  while (true) {
    if (!first && state.interactive) {
      internal::PollCompile();  // a line that runs on over a whole block
      if (internal::Stopped()) return;
    }
    first = false;
    if (!HasBufferedBytes(level)) break;
    if (!level.decided && !DecideEncoding(level)) return;
    // A UTF-8 character takes up to four bytes.
    const std::size_t limit = (maxLineLength + 1) * (level.utf8 ? 4 : 1);
    const char* start = level.buffer.data() + level.bufferStart;
    std::size_t available = level.bufferEnd - level.bufferStart;
    const void* lf = std::memchr(start, '\n', available);
    std::size_t take =
        lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - start) : available;
    std::size_t room = limit > line.size() ? limit - line.size() : 0;
    if (!skip) line.append(start, take < room ? take : room);
    level.bufferStart += take;
    if (lf != nullptr) {
      ++level.bufferStart;
      break;
    }
  }
  if (internal::Stopped()) return;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.find('\r') != std::string::npos) {
    line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
  }
  if (level.utf8 && !ConvertUtf8Line(level, line)) return;
  if (line.size() > maxLineLength) line.resize(maxLineLength);
  if (!HasBufferedBytes(level) && !internal::Stopped()) level.ended = true;
}

// Reads the next line of the editor's text, from the one reading position of the pass.
void ReadEditorLine(IncludeLevel& level, std::string& line) {
  std::string_view text = state.editor.text;
  state.errorPosition = state.editorPosition;
  std::size_t from = std::min<std::size_t>(state.editorPosition, text.size());
  std::size_t lf = text.find('\n', from);
  std::size_t end = lf == std::string_view::npos ? text.size() : lf + 1;
  if (state.editor.utf8 && from == 0 &&
      text.substr(0, platform::utf8ByteOrderMark.size()) == platform::utf8ByteOrderMark) {
    from = std::min(end, platform::utf8ByteOrderMark.size());
  }
  for (std::size_t i = from; i < end; ++i) {
    if (text[i] != '\r' && text[i] != '\n') line.push_back(text[i]);
  }
  state.editorPosition = static_cast<uint32_t>(end);
  if (state.editorPosition >= text.size()) level.ended = true;
  if (state.editor.utf8 && !ConvertUtf8Line(level, line)) return;
  if (line.size() > maxLineLength) line.resize(maxLineLength);
}

// Decides how a newly opened source file is read. With detection the decision waits for the
// first byte outside ASCII (ASCII reads the same either way): see DecideEncoding.
void ChooseEncoding(IncludeLevel& level) {
  level.utf8 = state.inputEncoding == InputEncoding::Utf8;
  // A device or FIFO cannot be read twice: it is read as code page 437.
  level.decided =
      state.inputEncoding != InputEncoding::Detect || !platform::IsRegularFile(level.file);
}

void ReadSourceLine(std::string& line) {
  line.clear();
  IncludeLevel& level = Current();
  if (level.fromEditor) {
    ReadEditorLine(level, line);
  } else {
    ReadFileLine(level, line);
  }
}

bool LevelHasMoreLines(IncludeLevel& level) {
  if (level.fromEditor) return state.editorPosition < state.editor.text.size();
  return HasBufferedBytes(level);
}

// Back down the include stack past every level that has ended.
void LeaveEndedLevels() {
  while (Current().ended && state.level > 0 && !internal::Stopped()) {
    CloseLevel(Current());
    --state.level;
    IncludeLevel& below = Current();
    state.currentName = below.name;
    // The editor's text has one reading position: an include of it may have read it all.
    below.ended = !LevelHasMoreLines(below);
    if (internal::Stopped()) return;
    internal::ShowCurrentName();
  }
}

std::string_view AfterKeyword(std::string_view line, std::size_t keywordLength) {
  std::string_view rest = line.substr(std::min(keywordLength, line.size()));
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  return rest;
}

// "!INCLUDE" file
void IncludeFile(std::string_view line) {
  if (state.level >= maxIncludeLevels) {
    Fail("Too many nested include files", ErrorCode::Syntax);
    return;
  }
  std::string_view rest = AfterKeyword(line, 8);
  // A slash separates directories as a backslash does, as the DOS file services accept it.
  std::string word(rest.substr(0, rest.find(' ')));
  std::replace(word.begin(), word.end(), '/', '\\');
  std::string full = internal::CompleteSourceName(word);
  IncludeLevel next;
  if (!state.editor.fileName.empty() && full == state.editor.fileName) {
    next.fromEditor = true;
    internal::RememberSource(full);
  } else {
    next.name = internal::RelativeName(full);
    if (next.name.size() > console::maxPathName) next.name.resize(console::maxPathName);
    if (!internal::SourceFileExists(next.name)) {
      Fail("File not found: " + internal::ShortenName(next.name, 50), ErrorCode::Fatal);
      return;
    }
    if (platform::OpenFile(next.name, platform::OpenMode::Read, next.file) !=
        platform::DosError::Ok) {
      next.file = platform::noFile;
      Fail("Unable to open file " + next.name, ErrorCode::Fatal);
      return;
    }
    // A device or FIFO may never end (a link to /dev/zero): only files are included.
    if (!platform::IsRegularFile(next.file)) {
      CloseLevel(next);
      Fail("Not a regular file: " + next.name, ErrorCode::Fatal);
      return;
    }
    ChooseEncoding(next);
    internal::RememberSource(next.name);
  }
  ++state.level;
  Current() = std::move(next);
  state.currentName = Current().name;
  internal::ShowCurrentName();
}

bool SameCategoriesSoFar(int number, std::string_view name) {
  if (number > state.scanningCategoryCount) return false;
  const auto& stored = viewer::Engine().categoryNames[static_cast<std::size_t>(number)];
  return stored.View() == name;
}

// "!CATEGORY" [spaces] "=" [spaces] name [space title-part]
void DeclareCategory(std::string_view line) {
  if (state.categoryCount >= viewer::maxCategories) {
    Fail("Too many categories", ErrorCode::Structure);
    return;
  }
  CategoryLine parsed;
  SourceError error = ParseCategoryLine(line, parsed);
  if (Failed(error)) {
    Fail(error);
    return;
  }
  viewer::ViewerEngine& engine = viewer::Engine();
  int number = state.categoryCount + 1;
  if (state.pass == 1) {
    for (int k = 1; k < number; ++k) {
      if (engine.categoryNames[static_cast<std::size_t>(k)].View() == parsed.name) {
        Fail("!CATEGORY=" + parsed.name + " already defined", ErrorCode::Fatal, 10);
        return;
      }
    }
  } else if (!SameCategoriesSoFar(number, parsed.name)) {
    // Links and the category table rest on the scanning pass's names.
    Fail("!CATEGORY=" + parsed.name + " depends on !DEFINE: keep it out of !IF",
         ErrorCode::Structure, 10);
    return;
  }
  state.categoryCount = number;
  viewer::SetText(engine.categoryNames[static_cast<std::size_t>(number)], parsed.name);
  if (state.pass == 1) {
    internal::ShowCategoryDeclared(number, parsed.name);
  } else {
    internal::NoteMemoryUses(line);
    internal::NoteCategory(number);
    internal::FirstPageOfCategory(number, parsed.titlePart,
                                  static_cast<int>(line.size() - parsed.titlePart.size()));
  }
}

void HandleConditional(LineKind kind, std::string_view line) {
  if (kind == LineKind::If) {
    if (state.conditionLevel >= maxConditionLevels) {
      Fail("Too many nested !if's", ErrorCode::Syntax);
      return;
    }
    ++state.conditionLevel;
    state.conditions[static_cast<std::size_t>(state.conditionLevel)] =
        IfCondition(line, state.defines);
    internal::CheckIf(line);
    return;
  }
  if (state.conditionLevel == 0) {
    Fail("!if not open", ErrorCode::Syntax);
    return;
  }
  if (kind == LineKind::Else) {
    internal::CheckElse();
    auto& flag = state.conditions[static_cast<std::size_t>(state.conditionLevel)];
    flag = !flag;
  } else {
    --state.conditionLevel;
  }
}

void RequireCategory() {
  if (state.categoryCount == 0) Fail("!CATEGORY= expected", ErrorCode::Structure);
}

// The directives that act in the compiling pass only.
void HandleCompileDirective(LineKind kind, std::string_view line) {
  viewer::ViewerEngine& engine = viewer::Engine();
  switch (kind) {
    case LineKind::Define: {
      SourceError error = DefineName(line, state.defines);
      if (Failed(error)) {
        Fail(error);
      } else {
        internal::NoteDefine(line);
      }
      break;
    }
    case LineKind::TextMemory: {
      internal::NoteMemoryUses(line);
      SourceError error = DefineTextMemory(line, state.memories);
      if (Failed(error)) {
        Fail(error);
      } else {
        internal::NoteMemoryDefinition(line);
      }
      break;
    }
    case LineKind::Window: {
      Window window;
      if (!ParseWindowLine(line, window)) {
        Fail("!WINDOW x1 y1 x2 y2 (range: 1 1 80 25)", ErrorCode::Syntax);
        break;
      }
      engine.x1 = engine.defaultPageAttributes.x1 = window.x1;
      engine.y1 = engine.defaultPageAttributes.y1 = window.y1;
      engine.x2 = engine.defaultPageAttributes.x2 = window.x2;
      engine.y2 = engine.defaultPageAttributes.y2 = window.y2;
      break;
    }
    case LineKind::Colors:
      ParseColorsLine(line, engine.defaultPageAttributes);
      internal::CheckColorsLine(line);
      break;
    case LineKind::Border:
      engine.defaultPageAttributes.borderStyle = ParseBorderLine(line);
      internal::CheckBorder(engine.defaultPageAttributes.borderStyle);
      break;
    case LineKind::Page: {
      RequireCategory();
      // A page left due by a full stage counts before this one, as the number expects.
      if (internal::Stopped() || !internal::BeginDuePage()) break;
      int category = state.categoryCount;
      int expected = engine.pageCount - engine.firstPage[static_cast<std::size_t>(category)] + 2;
      int16_t n = ParsePageNumber(line);
      if (n != expected) {
        Fail(" !Page" + std::to_string(n) + " (should be !Page" + std::to_string(expected) + ")",
             ErrorCode::PageOrder);
        break;
      }
      internal::NoteMemoryUses(line);
      internal::StartPage(line);
      state.autoPage = false;
      break;
    }
    case LineKind::Overlay:
      RequireCategory();
      if (!internal::Stopped()) internal::EndStage();
      break;
    case LineKind::Delay:
      if (!ParseDelayLine(line, state.delayParameter)) {
        Fail("Delay 1..60000 msec (0.001 to 60 sec)", ErrorCode::Syntax);
      }
      break;
    case LineKind::AutoPage:
      state.autoPage = true;
      break;
    case LineKind::Comment:
      break;
    default:
      Fail(UnrecognisedMessage(line), ErrorCode::Syntax);
      break;
  }
}

void HandleLine(std::string_view line) {
  LineKind kind = ClassifyLine(line);
  if (kind == LineKind::Text) {
    if (state.pass == 2 && ConditionOn()) internal::CompileTextLine(line);
    return;
  }
  if (kind == LineKind::If || kind == LineKind::Else || kind == LineKind::EndIf) {
    HandleConditional(kind, line);
    return;
  }
  if (!ConditionOn()) return;
  switch (kind) {
    case LineKind::Include:
      IncludeFile(line);
      return;
    case LineKind::Category:
      DeclareCategory(line);
      return;
    case LineKind::End:
      Current().ended = true;
      return;
    default:
      break;
  }
  if (state.pass == 1) return;
  HandleCompileDirective(kind, line);
}

void ResetPass() {
  viewer::ViewerEngine& engine = viewer::Engine();
  state.currentName = state.sourceName;
  if (state.pass == 2) engine.categoryCount = static_cast<uint8_t>(state.scanningCategoryCount);
  state.categoryCount = 0;
  engine.pageCount = 0;
  state.linesRead = 0;
  state.autoPage = false;
  state.aborted = false;
  state.editorPosition = 0;
  state.errorPosition = 0;
  state.errorColumn = 0;
  engine.defaultPageAttributes = viewer::defaultPageAttributes;
  engine.x1 = 1;
  engine.y1 = 1;
  engine.x2 = 80;
  engine.y2 = 25;
  state.level = 0;
  for (IncludeLevel& level : state.levels) level = IncludeLevel{};
}

void ClearTables() {
  viewer::ViewerEngine& engine = viewer::Engine();
  engine.navigation.categoryPage.fill(0);
  engine.firstPage.fill(0);
  state.pageOffsets.fill(0);
  state.memories = TextMemoryTable{};
  state.defines = DefineTable{};
  state.conditions.fill(false);
  state.conditions[0] = true;
  state.conditionLevel = 0;
  state.delayParameter = 0;
  state.stageLines = 0;
  internal::ResetPages();
  internal::ResetChecks();
}

bool HasWildcard(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

// Steps 3 and 4 of a pass: the main source and the output name. False when the compile ends.
bool ChooseSource() {
  std::string full = internal::CompleteSourceName(state.currentName);
  state.mainFromEditor = HasWildcard(state.currentName) ||
                         (!state.editor.fileName.empty() && full == state.editor.fileName);
  std::string sourceFile =
      state.mainFromEditor ? std::string(state.editor.fileName) : state.currentName;
  IncludeLevel& main = state.levels[0];
  if (state.mainFromEditor) {
    state.currentName.clear();
    main.fromEditor = true;
  }
  if (Capitals(sourceFile).find(".HLP") != std::string::npos) {
    Fail("Input filename not allowed : " + sourceFile, ErrorCode::Syntax);
    return false;
  }
  internal::RememberSource(sourceFile);
  if (!state.mainFromEditor) {
    if (!internal::SourceFileExists(sourceFile)) {
      internal::ShowMessageBox("File not found: " + internal::ShortenName(sourceFile, 50));
      state.errorCode = static_cast<uint8_t>(ErrorCode::Syntax);
      state.report.failed = true;
      state.report.message = "File not found: " + sourceFile;
      state.report.fileName = sourceFile;
      state.runFileName = state.runFileNameBefore;  // untouched by this compile
      return false;
    }
    main.name = state.currentName;
    if (platform::OpenFile(sourceFile, platform::OpenMode::Read, main.file) !=
        platform::DosError::Ok) {
      main.file = platform::noFile;  // shows as "Error reading " at the first read
    }
    ChooseEncoding(main);
  }
  state.runFileName =
      state.outputOverride.empty() ? OutputNameFor(sourceFile) : state.outputOverride;
  internal::ShowCurrentName();
  internal::ShowOutputName();
  return true;
}

void RunPass() {
  ResetPass();
  internal::DrawCompileWindow();
  internal::PollCompile();
  internal::ShowCurrentName();
  if (internal::Stopped()) return;
  if (!ChooseSource()) return;
  if (state.pass == 2 && !state.checkOnly && !internal::CreateOutput()) return;
  ClearTables();
  std::string line;
  line.reserve(maxLineLength + 1);
  do {
    ReadSourceLine(line);
    if (internal::Stopped()) return;
    ++state.linesRead;
    ++Current().lineCounter;
    state.errorColumn = 0;
    HandleLine(line);
    if (internal::Stopped()) return;
    if (state.linesRead % 16 == 0) {
      internal::PollCompile();
      if (internal::Stopped()) return;
    }
    LeaveEndedLevels();
    if (internal::Stopped()) return;
    // An !INCLUDE on the last line of a source still has its file read.
  } while (state.level > 0 || !state.levels[0].ended);
  CloseAllSources();
}

// Ends the compiling pass: refuses sources that make no file, then writes the tables.
void FinishCompile() {
  if (state.categoryCount == 0) {
    Fail("No !CATEGORY= line: nothing to compile", ErrorCode::Structure);
    return;
  }
  if (state.categoryCount != state.scanningCategoryCount) {
    Fail("Categories differ between passes: keep !CATEGORY out of !IF", ErrorCode::Structure);
    return;
  }
  internal::FinishChecks();
  if (state.warningsAreErrors && !state.warnings.empty()) {
    // The warnings are the errors: the report names none of its own, and no file is written.
    CompileReport& report = state.report;
    report = CompileReport{};
    report.failed = true;
    report.warningsAsErrors = true;
    report.message = "warnings are errors";
    state.errorCode = static_cast<uint8_t>(ErrorCode::Syntax);
    state.errorText = "Warnings are errors";
    CloseAllSources();
    internal::DiscardOutput();
    state.runFileName.clear();
    return;
  }
  // One last poll shows the final counters (writing the file polls before it closes it). The
  // last page gets the same size check in both modes.
  if (state.checkOnly) {
    if (internal::EndLastPage()) internal::PollCompile();
  } else {
    (void)internal::FinishOutput();
  }
}

}  // namespace

namespace internal {

CompilerState& State() {
  return state;
}

bool Stopped() {
  return state.errorCode != 0 || state.aborted;
}

void Fail(const SourceError& error, int baseColumn) {
  state.errorColumn = baseColumn + error.column;
  ReportCompileError(error.message);
  state.errorCode = static_cast<uint8_t>(error.code);
}

void Fail(std::string message, ErrorCode code, int column) {
  Fail(SourceError{std::move(message), code, column});
}

}  // namespace internal

const CompilerState& Compiler() {
  return state;
}

void ResetCompiler() {
  CloseAllSources();
  internal::DiscardOutput();
  state = CompilerState{};
  internal::ResetChecks();
}

void SetCompileWindowColour(uint8_t colour) {
  state.windowColour = colour;
}
void SetInteractive(bool interactive) {
  state.interactive = interactive;
}
void SetCompilerEditor(const EditorSource& source) {
  state.editor = source;
}
void SetOutputName(std::string_view name) {
  state.outputOverride = std::string(name);
}
void SetInputEncoding(InputEncoding encoding) {
  state.inputEncoding = encoding;
}
void SetWarningEnabled(WarningKind kind, bool on) {
  state.warningsOn[static_cast<std::size_t>(kind)] = on;
}
void SetWarningsAreErrors(bool on) {
  state.warningsAreErrors = on;
}

std::string WithoutExtension(std::string_view sourceName) {
  std::string name(sourceName);
  std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && name.size() - dot - 1 <= 3 &&
      name.find('\\', dot) == std::string::npos && name.find('/', dot) == std::string::npos) {
    name.resize(dot);
  }
  return name;
}

std::string OutputNameFor(std::string_view sourceName) {
  std::string name = WithoutExtension(sourceName) + ".HLP";
  if (name.size() > console::maxPathName) name.resize(console::maxPathName);
  return name;
}

void ReportCompileError(std::string_view message) {
  const IncludeLevel& level = state.levels[static_cast<std::size_t>(state.level)];
  uint32_t n = level.lineCounter < 1 ? 1 : level.lineCounter;
  bool fromFile = !level.fromEditor;
  std::string text = "Line " + std::to_string(n) + ". " + std::string(message);
  if (fromFile) text = "File: " + state.currentName + "\r\n " + text;

  CompileReport& report = state.report;
  report = CompileReport{};
  report.failed = true;
  report.message = message;
  report.fileName = fromFile ? state.currentName : std::string(state.editor.fileName);
  report.line = n;
  report.column = state.errorColumn;
  for (int i = 0; i < state.level; ++i) {
    const IncludeLevel& outer = state.levels[static_cast<std::size_t>(i)];
    report.includedFrom.push_back(
        {outer.fromEditor ? std::string(state.editor.fileName) : outer.name, outer.lineCounter});
  }

  internal::ExplainError(message);
  internal::ShowCompileError(n, text);
  state.errorCode = static_cast<uint8_t>(ErrorCode::Fatal);
  state.errorText = text.substr(0, 80);
  if (state.mainFromEditor) {
    uint32_t position = state.errorPosition;
    if (level.fromEditor) position += static_cast<uint32_t>(state.errorColumn);
    SetEditorCursor(state.editor, position);
  }
  CloseAllSources();
  internal::DiscardOutput();
  state.runFileName.clear();
}

void CompileHelpSource(std::string_view sourceName, std::string& errorText, uint8_t& errorCode,
                       bool checkOnly) {
  errorText.clear();
  viewer::CloseHelpFile();
  viewer::ViewerEngine& engine = viewer::Engine();
  for (auto& name : engine.categoryNames) name = viewer::CategoryName{};
  state.sourceName = std::string(sourceName);
  state.runFileNameBefore = state.runFileName;
  state.checkOnly = checkOnly;
  state.errorCode = errorCode;
  state.errorText.clear();
  state.report = CompileReport{};
  state.summary = CompileSummary{};
  state.warnings.clear();
  state.mainFromEditor = false;
  state.scanningCategoryCount = 0;
  state.sourceIdentities.clear();
  state.sourceNames.clear();
  for (state.pass = 1; state.pass <= 2 && state.errorCode == 0 && !state.aborted; ++state.pass) {
    RunPass();
    if (state.pass == 1) state.scanningCategoryCount = state.categoryCount;
  }
  state.pass = 2;
  if (state.errorCode == 0 && !state.aborted) FinishCompile();
  CloseAllSources();
  if (state.errorCode == 0 && !state.aborted) {
    state.summary =
        CompileSummary{state.categoryCount, engine.pageCount, state.position, state.linesRead};
    if (checkOnly) state.summary.bytesWritten = 0;
    internal::ShowClosingLine();
  } else {
    internal::DiscardOutput();
  }
  errorCode = state.errorCode;
  errorText = state.errorText;
}

}  // namespace compiler
