// The compiler driver: one compile as one call, the two passes, reading the sources and their
// includes through the request's provider, the directives and the error report.
#include "compiler/compiler.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "compiler/compile.h"
#include "compiler/compile_internal.h"
#include "console/path_names.h"
#include "platform/codepage.h"
#include "platform/host_names.h"

namespace compiler {

namespace {

using internal::CompilerState;
using internal::Fail;
using internal::IncludeLevel;
using internal::State;

// The compile running on this thread; set for the length of one call of Compile.
thread_local CompilerState* running = nullptr;

// Level 0 stands for lines outside any !IF. ClearTables sets its flag to true, so such lines
// always count.
bool ConditionOn() {
  const CompilerState& s = State();
  return s.conditions[static_cast<std::size_t>(s.conditionLevel)];
}

IncludeLevel& Current() {
  CompilerState& s = State();
  return s.levels[static_cast<std::size_t>(s.level)];
}

// Back down the include stack past every level that has ended.
void LeaveEndedLevels() {
  CompilerState& s = State();
  // A loop, because several levels can end at once: if an !INCLUDE was the last line of its own
  // source, leaving the included file ends that source too. Level 0 is never left here; RunPass
  // sees its ended flag and finishes the pass.
  while (Current().ended && s.level > 0 && !internal::Stopped()) {
    internal::CloseSource(Current());
    Current() = IncludeLevel{};
    --s.level;
    IncludeLevel& below = Current();
    s.currentName = below.name;
    // The flag is worked out again on return, since the includer may have nothing left after its
    // !INCLUDE line. Looking ahead can also stop the compile, hence the test that follows.
    below.ended = !internal::LevelHasMoreLines(below);
    if (internal::Stopped()) return;
    internal::ShowCurrentName();
  }
}

std::string_view AfterKeyword(std::string_view line, std::size_t keywordLength) {
  // The min keeps substr from throwing when the line is shorter than the keyword. The result is a
  // view into the line itself, and IncludeFile relies on that to work out the name's column.
  std::string_view rest = line.substr(std::min(keywordLength, line.size()));
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  return rest;
}

// A missing directory counts as a missing file, so both give the same message.
bool NotFound(uint16_t dosError) {
  return dosError == static_cast<uint16_t>(platform::DosError::FileNotFound) ||
         dosError == static_cast<uint16_t>(platform::DosError::PathNotFound);
}

// "!INCLUDE" file
void IncludeFile(std::string_view line) {
  // The file is opened into a local level, which is pushed only once everything has succeeded. A
  // failure is thus reported at the !INCLUDE line of the including source.
  CompilerState& s = State();
  // The main source is level 0, so the limit counts included files only.
  if (s.level >= maxIncludeLevels) {
    Fail("Too many nested include files", ErrorCode::Syntax);
    return;
  }
  std::string_view rest = AfterKeyword(line, 8);
  // A slash separates directories as a backslash does, as the DOS file services accept it.
  std::string word(rest.substr(0, rest.find(' ')));
  // Messages name the file as the source wrote it, with the extension the name gets.
  std::string written = word;
  // Only a dot after the last slash counts as an extension: "..\lib\a" becomes "..\lib\a.hls".
  // With no slash, npos + 1 wraps to 0 and the whole name is searched.
  if (written.find('.', written.find_last_of("/\\") + 1) == std::string::npos) written += ".hls";
  std::replace(word.begin(), word.end(), '/', '\\');
  const std::string full = internal::CompleteSourceName(word);
  IncludeLevel next;
  next.name = internal::RelativeName(full);
  if (next.name.size() > console::maxPathName) next.name.resize(console::maxPathName);
  std::string hostPath;
  if (platform::HostPath(full, true, hostPath) != platform::DosError::Ok) {
    Fail("File not found: " + internal::ShortenName(written, 50), ErrorCode::Fatal);
    return;
  }
  uint16_t dosError = 0;
  std::string reason;
  if (!internal::OpenSource(next, hostPath, dosError, &reason)) {
    if (NotFound(dosError)) {
      Fail("File not found: " + internal::ShortenName(written, 50), ErrorCode::Fatal);
    } else {
      Fail("Unable to open file " + written + (reason.empty() ? "" : ": " + reason),
           ErrorCode::Fatal);
    }
    return;
  }
  // A device or FIFO may never end (a link to /dev/zero): only files are included.
  if (!next.regular) {
    internal::CloseSource(next);
    Fail("Not a regular file: " + written, ErrorCode::Fatal);
    return;
  }
  // Passes the offset and length of the file name within the line. With no blank after the name,
  // find gives npos and the min takes all of the rest.
  internal::NoteInclude(line, static_cast<std::size_t>(rest.data() - line.data()),
                        std::min(rest.size(), rest.find(' ')), hostPath);
  next.file = internal::RememberSource(full, hostPath, next.unsaved);
  // The level must go up first, because Current() then names the new slot. In the other order the
  // new source would overwrite its includer.
  ++s.level;
  Current() = std::move(next);
  s.currentName = Current().name;
  internal::ShowCurrentName();
}

// Compares a category of the compiling pass with the one that had the same number in the scanning
// pass. If scanning found 3, a fourth fails at once, before the name is looked up.
bool SameCategoriesSoFar(int number, std::string_view name) {
  const CompilerState& s = State();
  if (number > s.scanningCategoryCount) return false;
  return s.categoryNames[static_cast<std::size_t>(number)].View() == name;
}

// "!CATEGORY" [spaces] "=" [spaces] name [space title-part]
void DeclareCategory(std::string_view line) {
  // Runs in both passes. The first collects the names and refuses duplicates; the second checks
  // each name against the first pass and starts the category's first page. Numbers begin at 1.
  CompilerState& s = State();
  if (s.categoryCount >= format::maxCategories) {
    Fail("Too many categories", ErrorCode::Structure);
    return;
  }
  CategoryLine parsed;
  SourceError error = ParseCategoryLine(line, parsed);
  if (Failed(error)) {
    Fail(error);
    return;
  }
  int number = s.categoryCount + 1;
  if (s.pass == 1) {
    for (int k = 1; k < number; ++k) {
      if (s.categoryNames[static_cast<std::size_t>(k)].View() == parsed.name) {
        // 10 is the length of "!CATEGORY=", which puts the error's column at the name.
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
  s.categoryCount = number;
  s.categoryNames[static_cast<std::size_t>(number)].Assign(parsed.name);
  if (s.pass == 1) {
    internal::ShowCategoryDeclared(number, parsed.name);
  } else {
    internal::NoteMemoryUses(line);
    internal::NoteCategory(number, line, parsed.name);
    // The title part is taken as the tail of the line, so its column is the difference in length:
    // 5 characters at the end of a 20-character line start at offset 15.
    internal::FirstPageOfCategory(number, parsed.titlePart,
                                  static_cast<int>(line.size() - parsed.titlePart.size()));
  }
}

void HandleConditional(LineKind kind, std::string_view line) {
  CompilerState& s = State();
  if (kind == LineKind::If) {
    if (s.conditionLevel >= maxConditionLevels) {
      Fail("Too many nested !if's", ErrorCode::Syntax);
      return;
    }
    ++s.conditionLevel;
    // In the scanning pass the table holds no !DEFINE of the source, since that directive acts
    // only in the compiling pass. The same condition can therefore come out differently in the two
    // passes.
    s.conditions[static_cast<std::size_t>(s.conditionLevel)] = IfCondition(line, s.defines);
    internal::CheckIf(line);
    return;
  }
  if (s.conditionLevel == 0) {
    Fail("!if not open", ErrorCode::Syntax);
    return;
  }
  if (kind == LineKind::Else) {
    internal::CheckElse();
    auto& flag = s.conditions[static_cast<std::size_t>(s.conditionLevel)];
    flag = !flag;
  } else {
    --s.conditionLevel;
  }
}

// Only records the error and returns normally. Callers have to test Stopped() before they go on.
void RequireCategory() {
  if (State().categoryCount == 0) Fail("!CATEGORY= expected", ErrorCode::Structure);
}

// The directives that act in the compiling pass only.
void HandleCompileDirective(LineKind kind, std::string_view line) {
  CompilerState& s = State();
  switch (kind) {
    case LineKind::Define: {
      SourceError error = DefineName(line, s.defines);
      if (Failed(error)) {
        Fail(error);
      } else {
        // Noted only when the definition was accepted, as for !TEXTMEMORY-type lines below.
        internal::NoteDefine(line);
      }
      break;
    }
    case LineKind::TextMemory: {
      internal::NoteMemoryUses(line);
      SourceError error = DefineTextMemory(line, s.memories);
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
      // The values go both into the window now in force and into the default page attributes. A
      // line that doesn't parse changes neither.
      s.x1 = s.defaultPageAttributes.x1 = window.x1;
      s.y1 = s.defaultPageAttributes.y1 = window.y1;
      s.x2 = s.defaultPageAttributes.x2 = window.x2;
      s.y2 = s.defaultPageAttributes.y2 = window.y2;
      break;
    }
    case LineKind::Colors:
      ParseColorsLine(line, s.defaultPageAttributes);
      internal::CheckColorsLine(line);
      break;
    case LineKind::Border:
      s.defaultPageAttributes.borderStyle = ParseBorderLine(line);
      internal::CheckBorder(s.defaultPageAttributes.borderStyle);
      break;
    case LineKind::Page: {
      RequireCategory();
      // A page left due by a full stage counts before this one, as the number expects.
      if (internal::Stopped() || !internal::BeginDuePage()) break;
      int category = s.categoryCount;
      // The count restarts in each category. If the category's first page is 5 and 5 pages exist,
      // 5 - 5 + 2 = 2, so the next line must be !PAGE 2; with 6 pages it must be 3.
      int expected = s.pageCount - s.firstPage[static_cast<std::size_t>(category)] + 2;
      int16_t n = ParsePageNumber(line);
      if (n != expected) {
        Fail(" !Page" + std::to_string(n) + " (should be !Page" + std::to_string(expected) + ")",
             ErrorCode::PageOrder);
        break;
      }
      internal::NoteMemoryUses(line);
      internal::StartPage(line);
      // An explicit page turns automatic paging off until the next line that turns it on.
      s.autoPage = false;
      break;
    }
    case LineKind::Overlay:
      RequireCategory();
      if (!internal::Stopped()) internal::EndStage();
      break;
    case LineKind::Delay:
      if (!ParseDelayLine(line, s.delayParameter)) {
        Fail("Delay 1..60000 msec (0.001 to 60 sec)", ErrorCode::Syntax);
      }
      break;
    case LineKind::AutoPage:
      s.autoPage = true;
      break;
    case LineKind::Comment:
      break;
    // HandleLine has already dealt with text, conditionals, includes, categories and the end line,
    // so those kinds don't arrive here.
    default:
      Fail(UnrecognisedMessage(line), ErrorCode::Syntax);
      break;
  }
}

// The order of the tests matters. Text is dropped unless the compiling pass wants it, conditionals
// are followed even in parts that are switched off, and only then are switched-off lines skipped.
// What remains goes to the directives of both passes, then to those of the compiling pass.
void HandleLine(std::string_view line) {
  CompilerState& s = State();
  LineKind kind = ClassifyLine(line);
  if (kind == LineKind::Text) {
    if (s.pass == 2 && ConditionOn()) internal::CompileTextLine(line);
    return;
  }
  // Must come before the ConditionOn test. Otherwise the !ELSE or end of a switched-off part would
  // be skipped and the part would never end.
  if (kind == LineKind::If || kind == LineKind::Else || kind == LineKind::EndIf) {
    HandleConditional(kind, line);
    return;
  }
  if (!ConditionOn()) {
    // A link to such a category is told why it is not found.
    if (kind == LineKind::Category && s.pass == 1) {
      if (CategoryLine parsed; !Failed(ParseCategoryLine(line, parsed))) {
        s.categoriesInIf.push_back(parsed.name);
      }
    }
    return;
  }
  switch (kind) {
    case LineKind::Include:
      IncludeFile(line);
      return;
    case LineKind::Category:
      DeclareCategory(line);
      return;
    case LineKind::End:
      // Ends just the current source. After the line, LeaveEndedLevels returns to the includer, or
      // RunPass ends the pass if this is the main source.
      Current().ended = true;
      return;
    default:
      break;
  }
  // An unrecognised directive is therefore reported in the compiling pass, not while scanning.
  if (s.pass == 1) return;
  HandleCompileDirective(kind, line);
}

// Puts the counters, window and include stack back to their start for each pass. The category
// names are kept on purpose: the second pass compares its own with them.
void ResetPass() {
  CompilerState& s = State();
  s.currentName = s.mainName;
  s.categoryCount = 0;
  s.pageCount = 0;
  s.linesRead = 0;
  s.autoPage = false;
  s.aborted = false;
  s.errorColumn = 0;
  s.defaultPageAttributes = format::defaultPageAttributes;
  s.startAttributes = format::defaultPageAttributes;
  s.x1 = 1;
  s.y1 = 1;
  s.x2 = 80;
  s.y2 = 25;
  s.level = 0;
  // Sources are closed while the levels still describe them, and the levels are blanked
  // afterwards.
  internal::CloseAllSources();
  for (IncludeLevel& level : s.levels) level = IncludeLevel{};
}

// Empties what a pass builds up from its source lines, so that definitions and open conditions of
// the first pass don't reach the second. The result's lists are cleared for the compiling pass,
// which fills them.
void ClearTables() {
  CompilerState& s = State();
  s.firstPage.fill(0);
  s.pageOffsets.fill(0);
  s.memories = TextMemoryTable{};
  s.defines = DefineTable{};
  s.conditions.fill(false);
  // Has to follow the fill. With this flag false, every line outside an !IF would be skipped.
  s.conditions[0] = true;
  s.conditionLevel = 0;
  s.delayParameter = 0;
  s.stageLines = 0;
  internal::ResetPages();
  internal::ResetChecks();
  if (s.pass == 2) {
    CompileResult& r = s.result;
    r.categories.clear();
    r.links.clear();
    r.memories.clear();
    r.defines.clear();
    r.includes.clear();
  }
}

// The main source's first steps of a pass: read it, choose the output name. False when the
// compile ends.
bool ChooseSource() {
  CompilerState& s = State();
  IncludeLevel& main = s.levels[0];
  main.file = 0;
  const std::string& sourceFile = s.currentName;
  // Searched in capitals and anywhere in the name, so "notes.hlp" and "a.hlp.txt" are both
  // refused.
  if (Capitals(sourceFile).find(".HLP") != std::string::npos) {
    Fail("Input filename not allowed : " + sourceFile, ErrorCode::Syntax);
    return false;
  }
  main.name = s.currentName;
  uint16_t dosError = 0;
  std::string reason;
  if (!internal::OpenSource(main, s.mainHost, dosError, &reason)) {
    if (NotFound(dosError)) {
      // A missing main source has no line to point at, so Fail is not used: the message goes to a
      // plain box and the report is filled in by hand. Compile does the closing and discarding
      // afterwards.
      internal::ShowMessageBox("File not found: " + internal::ShortenName(sourceFile, 50));
      s.errorCode = static_cast<uint8_t>(ErrorCode::Syntax);
      s.report = internal::CompileReport{};
      s.report.failed = true;
      s.report.message = "File not found: " + sourceFile;
      s.report.place.file = 0;
      s.result.mainSourceNotFound = true;
      return false;
    }
    Fail("Error reading " + s.currentName, ErrorCode::Fatal);
    // Set after Fail. The flag tells FillResult to keep the reason stored here instead of taking
    // the report's.
    s.result.mainSourceUnreadable = true;
    s.result.hostReason = reason.empty() ? "Error reading" : reason;
    return false;
  }
  // Entry 0 is the main source, which SetUpNames remembered first.
  s.files[0].unsaved = main.unsaved;
  internal::ShowCurrentName();
  internal::ShowOutputName();
  return true;
}

// Reads the whole source once, includes and all. Each step can stop the compile through the state
// alone, so Stopped() is tested after every call that may do so.
void RunPass() {
  CompilerState& s = State();
  ResetPass();
  internal::PassBegun();
  internal::PollCompile();
  internal::ShowCurrentName();
  if (internal::Stopped()) return;
  if (!ChooseSource()) return;
  // The output is created only in the compiling pass and only after the main source has opened, so
  // an unreadable source never gets this far.
  if (s.pass == 2 && !s.checkOnly && !internal::CreateOutput()) return;
  ClearTables();
  std::string line;
  line.reserve(maxLineLength + 1);
  do {
    internal::ReadSourceLine(line);
    if (internal::Stopped()) return;
    // linesRead counts the lines of all sources together, while lineCounter belongs to one level
    // and gives the line number in messages.
    ++s.linesRead;
    ++Current().lineCounter;
    // Clears the column left by the previous line, so an error that sets none is not given an old
    // one.
    s.errorColumn = 0;
    HandleLine(line);
    if (internal::Stopped()) return;
    if (s.linesRead % 16 == 0) {
      internal::PollCompile();
      if (internal::Stopped()) return;
    }
    LeaveEndedLevels();
    if (internal::Stopped()) return;
    // An !INCLUDE on the last line of a source still has its file read.
  } while (s.level > 0 || !s.levels[0].ended);
  internal::CloseAllSources();
}

// Ends the compiling pass: refuses sources that make no file, then writes the tables.
void FinishCompile() {
  CompilerState& s = State();
  if (s.categoryCount == 0) {
    Fail("No !CATEGORY= line: nothing to compile", ErrorCode::Structure);
    return;
  }
  // Catches categories that went missing at the end. If scanning found 3 and compiling only 2,
  // both compared equal one by one, and only the totals differ.
  if (s.categoryCount != s.scanningCategoryCount) {
    Fail("Categories differ between passes: keep !CATEGORY out of !IF", ErrorCode::Structure);
    return;
  }
  // Done before the warnings are counted below.
  internal::FinishChecks();
  if (s.request->warningsAreErrors && !s.warnings.empty()) {
    // The warnings are the errors: the report names none of its own, and no file is written.
    internal::CompileReport& report = s.report;
    report = internal::CompileReport{};
    report.failed = true;
    report.warningsAsErrors = true;
    report.message = "warnings are errors";
    // The code is set directly and not through Fail, so no error line is drawn. Being non-zero, it
    // still makes Stopped() true and keeps the closing line from showing.
    s.errorCode = static_cast<uint8_t>(ErrorCode::Syntax);
    s.errorText = "Warnings are errors";
    internal::DiscardOutput();
    return;
  }
  // One last poll shows the final counters (writing the file polls before it closes it). The
  // last page gets the same size check in both modes.
  if (s.checkOnly) {
    // The final poll is skipped when the last page could not be ended, as there is then an error
    // to report instead.
    if (internal::EndLastPage()) internal::PollCompile();
  } else {
    (void)internal::FinishOutput();
  }
}

// --- The result

// A message of code-page-437 bytes as the result gives it: on one line, in UTF-8, every byte as
// its glyph.
// A message as one line: the line breaks of the compile window's box are left out, with the
// blank that indents the box's next line where a blank already stands before it, and so are the
// blanks before the first word.
std::string MessageUtf8(std::string_view cp437) {
  std::string line;
  bool broken = false;
  for (char c : cp437) {
    if (c == '\r' || c == '\n') {
      broken = true;
      continue;
    }
    if (c == ' ' && (line.empty() || (broken && line.back() == ' '))) continue;
    broken = false;
    line.push_back(c);
  }
  return platform::GlyphsUtf8(line);
}

CompileDiagnostic DiagnosticOf(const internal::CompileReport& report, uint8_t code) {
  CompileDiagnostic d;
  d.code = code;
  d.message = MessageUtf8(report.message);
  d.spot = internal::SpotOf(report.place);
  for (const internal::SourcePlace& place : report.includedFrom) {
    d.includedFrom.push_back(internal::SpotOf(place));
  }
  for (const std::string& note : report.notes) d.notes.push_back(MessageUtf8(note));
  return d;
}

// Turns the state into the caller's result. It runs while the state is still the running one,
// because SpotOf looks files up through State().
void FillResult(CompileResult& r) {
  const CompilerState& s = State();
  r.cancelled = s.cancelled;
  r.ok = s.errorCode == 0 && !s.aborted && !s.cancelled;
  for (const internal::CompileWarning& w : s.warnings) {
    CompileDiagnostic d;
    d.kind = w.kind;
    d.message = MessageUtf8(w.message);
    d.spot = internal::SpotOf(w.place);
    // The place in the order of finding is stored before the sort below. WarningsAsFound uses it
    // to restore that order.
    d.order = static_cast<uint32_t>(r.warnings.size());
    r.warnings.push_back(std::move(d));
  }
  // Sorted by file and then by line. The sort is stable, so several warnings on one line stay in
  // the order they were found.
  std::stable_sort(r.warnings.begin(), r.warnings.end(),
                   [](const CompileDiagnostic& a, const CompileDiagnostic& b) {
                     return a.spot.hostPath == b.spot.hostPath ? a.spot.line < b.spot.line
                                                               : a.spot.hostPath < b.spot.hostPath;
                   });
  for (const internal::SourceFile& file : s.files) {
    SourceFileRead read;
    read.hostPath = file.hostPath;
    read.displayName = file.displayName;
    for (const internal::SourcePlace& place : file.includedFrom) {
      read.includedFrom.push_back(internal::SpotOf(place));
    }
    read.identity = file.identity;
    // The text compiled was not the one on disk, so the identity must not pass for that of a file
    // that was read.
    if (file.unsaved) read.identity.exists = false;
    r.files.push_back(std::move(read));
  }
  r.outputDosName = s.outputDos;
  if (r.ok) {
    r.summary = CompileSummary{s.categoryCount, s.pageCount, s.position, s.linesRead};
    // A syntax check reports 0 bytes, although its position counter has moved on.
    if (s.checkOnly || s.toMemory) r.summary.bytesWritten = s.checkOnly ? 0 : s.position;
    if (s.toMemory) r.bytes = s.memoryOutput;
    if (!s.checkOnly && !s.toMemory) r.outputPath = s.outputHost;
    return;
  }
  r.summary.linesRead = s.linesRead;
  // A cancelled compile returns with no error, only the flag and the lines read.
  if (s.cancelled) return;
  r.interrupted = s.aborted;
  r.error = DiagnosticOf(s.report, s.errorCode);
  r.windowText = s.errorText;
  r.writeError = s.report.writeError;
  if (!r.mainSourceUnreadable) r.hostReason = s.report.hostError;
  r.warningsAsErrors = s.report.warningsAsErrors;
  // -1 means that no source would have been overwritten.
  r.overwrittenSource = s.report.overwritesSource ? s.report.sourceFile : -1;
  if (r.writeError && s.report.message.ends_with(s.outputDos)) {
    // Gives the message without the output name at its end: "Cannot write A.HLP" with the output
    // A.HLP leaves "Cannot write ".
    r.writeMessage =
        MessageUtf8(s.report.message.substr(0, s.report.message.size() - s.outputDos.size()));
  }
}

// The host path of a name given relative to the current directory, made absolute.
std::string AbsoluteHostPath(const std::string& path) {
  std::string full =
      !path.empty() && path[0] == '/' ? path : platform::HostCurrentPath() + "/" + path;
  // "." and ".." steps and doubled slashes are taken out, as the host would walk them.
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= full.size()) {
    std::size_t end = full.find('/', start);
    if (end == std::string::npos) end = full.size();
    const std::string part = full.substr(start, end - start);
    // "/a/./b//../c" gives the parts a and b, drops b at the "..", and ends as "/a/c". A ".." at
    // the root has nothing to drop and is ignored.
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string out;
  for (const std::string& part : parts) out += "/" + part;
  // With no parts left the path is the root itself, which the loop would have left empty.
  return out.empty() ? "/" : out;
}

// Sets the names of the main source and the output; false with the error in the state.
bool SetUpNames(CompilerState& s) {
  const CompileRequest& request = *s.request;
  // A name that reaches an existing file as a DOS name does (in another case) is that file, as
  // it was for every program before; any other name is taken as it is.
  s.mainHost = AbsoluteHostPath(request.mainSource);
  if (std::string dos, host; platform::DosNameOfArgument(request.mainSource, dos) &&
                             platform::HostPath(dos, false, host) == platform::DosError::Ok) {
    s.mainHost = AbsoluteHostPath(host);
  }
  const std::size_t slash = s.mainHost.rfind('/');
  // The path is absolute, so a slash is always found. "/src/a.hls" gives "/src", while "/a.hls"
  // needs the special case to give "/" and not an empty string.
  const std::string directory = slash == 0 ? "/" : s.mainHost.substr(0, slash);
  // Included names are completed against this directory, so they are found relative to the main
  // source wherever the compile was started.
  s.baseDos = platform::DosPath(directory);
  const std::string mainDos = platform::DosPath(s.mainHost);
  // This must be the first source remembered: ChooseSource and the name display take index 0 to be
  // the main source.
  const int index = internal::RememberSource(mainDos, s.mainHost, false);
  s.files[static_cast<std::size_t>(index)].displayName = request.mainSource;
  // The main source is named in messages as it was given, and the output after it.
  s.mainName = request.mainSourceName;
  // A name given by the caller wins. Next comes the argument read as a DOS name, and last the main
  // path relative to the current directory.
  if (s.mainName.empty() && !platform::DosNameOfArgument(request.mainSource, s.mainName)) {
    s.mainName = console::RelativeToCurrentIn(mainDos, platform::CurrentDirectory());
  }
  // A syntax check or a compile to memory leaves the output name empty.
  if (request.output == OutputKind::File) {
    const std::size_t cut = request.mainSource.rfind('/');
    const std::string_view lastPart =
        std::string_view(request.mainSource).substr(cut == std::string::npos ? 0 : cut + 1);
    if (request.outputPath.empty() && s.mainName.find('~') != std::string::npos &&
        lastPart.find('~') == std::string_view::npos) {
      // A source whose host name a DOS name cannot spell is known by a short alias; the output
      // is named after the host name itself (its bytes with the extension changed), since the
      // alias changed to .HLP could be another file's alias.
      if (!platform::DosNameOfArgument(WithoutExtension(request.mainSource) + ".hlp",
                                       s.outputDos)) {
        s.outputDos.clear();
      }
    } else if (request.outputPath.empty()) {
      s.outputDos = OutputNameFor(s.mainName);
    } else if (!platform::DosNameOfArgument(request.outputPath, s.outputDos)) {
      s.outputDos.clear();
    }
  }
  return true;
}

}  // namespace

namespace internal {

// Valid only during a call of Compile on this thread. At any other time the pointer is null and
// must not be followed.
CompilerState& State() {
  return *running;
}

// Turns a stored place into one the caller can use. An unknown file index leaves the paths empty,
// a negative column becomes 0, and the end is never before the start: byte 12 with end byte 0
// gives 12 for both.
SourceSpot SpotOf(const SourcePlace& place) {
  const CompilerState& s = State();
  SourceSpot spot;
  if (place.file >= 0 && static_cast<std::size_t>(place.file) < s.files.size()) {
    const SourceFile& file = s.files[static_cast<std::size_t>(place.file)];
    spot.hostPath = file.hostPath;
    // The main source read again by an !INCLUDE is named as an included file there.
    spot.displayName = place.inMainSource ? file.displayName : file.includedName;
  }
  spot.line = place.line;
  spot.column = place.byte;
  spot.character = static_cast<uint32_t>(place.column < 0 ? 0 : place.column);
  spot.endColumn = std::max(place.endByte, place.byte);
  return spot;
}

// The one test for whether to go on. Errors are kept in the state and not thrown, so any function
// that calls something that can fail has to ask here before its next step.
bool Stopped() {
  const CompilerState& s = State();
  return s.errorCode != 0 || s.aborted || s.cancelled;
}

void Fail(const SourceError& error, int baseColumn) {
  // The column goes in first because ReportCompileError uses it for the error's place. The code
  // goes in last because that function sets Fatal itself and would overwrite it.
  State().errorColumn = baseColumn + error.column;
  ReportCompileError(error.message);
  State().errorCode = static_cast<uint8_t>(error.code);
}

void Fail(std::string message, ErrorCode code, int column) {
  Fail(SourceError{std::move(message), code, column});
}

std::string CompleteSourceName(std::string_view name) {
  bool cutShort = false;
  return console::CompleteFileNameIn(name, ".HLS", State().baseDos, cutShort);
}

std::string RelativeName(std::string_view name) {
  return console::RelativeToCurrentIn(name, State().baseDos);
}

std::string ShortenName(std::string_view text, std::size_t width) {
  return console::ShortenLeft(text, static_cast<int>(width));
}

// Records the error, shows it and ends the output. The place and include chain are taken before
// the sources are closed. Every error leaves with the code Fatal, which Fail then replaces with
// its own.
void ReportCompileError(std::string_view message) {
  CompilerState& s = State();
  const IncludeLevel& level = s.levels[static_cast<std::size_t>(s.level)];
  uint32_t n = level.lineCounter < 1 ? 1 : level.lineCounter;
  const bool fromFile = !level.unsaved;
  std::string text = "Line " + std::to_string(n) + ". " + std::string(message);
  if (fromFile) text = "File: " + s.currentName + "\r\n " + text;

  CompileReport& report = s.report;
  report = CompileReport{};
  report.failed = true;
  report.message = message;
  report.place = Here(s.errorColumn);
  report.place.line = n;
  report.includedFrom = IncludeChain();

  ExplainError(message);
  ShowCompileError(n, text);
  s.errorCode = static_cast<uint8_t>(ErrorCode::Fatal);
  // Only the first 80 characters are kept for the result's window text.
  s.errorText = text.substr(0, 80);
  CloseAllSources();
  DiscardOutput();
}

}  // namespace internal

// Unsaved texts come before the disk, so an edited source is compiled as it stands in memory. In
// that case dosError and hostReason are left untouched. Paths are matched exactly, so a key has to
// be spelled just as the compiler asks for it.
bool UnsavedSources::Read(const std::string& hostPath, SourceBytes& source, uint16_t& dosError,
                          std::string& hostReason) {
  const auto it = texts.find(hostPath);
  if (it != texts.end()) {
    source = it->second;
    source.regular = true;
    source.unsaved = true;
    return true;
  }
  bool regular = true;
  source = SourceBytes{};
  const platform::DosError error =
      platform::ReadHostFile(hostPath, source.bytes, regular, hostReason);
  source.regular = regular;
  dosError = static_cast<uint16_t>(error);
  return error == platform::DosError::Ok;
}

bool UnsavedSources::FromDisk(const std::string& hostPath) {
  return texts.find(hostPath) == texts.end();
}

std::string WithoutExtension(std::string_view sourceName) {
  std::string name(sourceName);
  std::size_t dot = name.rfind('.');
  // Only up to three characters after the last dot count as an extension, and no slash may follow
  // the dot. "a.hls" becomes "a", while "a.html" and "dir.x/a" stay whole.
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

// Works on a copy, so the result keeps its order by file and line. The order numbers are all
// different, so a plain sort is enough.
std::vector<CompileDiagnostic> WarningsAsFound(const CompileResult& result) {
  std::vector<CompileDiagnostic> warnings = result.warnings;
  std::sort(
      warnings.begin(), warnings.end(),
      [](const CompileDiagnostic& a, const CompileDiagnostic& b) { return a.order < b.order; });
  return warnings;
}

// Finds where to put the cursor in one file's text. If the error is in that file, the offset is
// the error itself; if the file only led to it through includes, it is the start of the !INCLUDE
// line. False means the file has no part in the error.
bool ErrorOffsetInText(const CompileResult& result, const std::string& hostPath,
                       std::string_view text, uint32_t& offset) {
  offset = 0;
  const SourceSpot* spot = nullptr;
  uint32_t column = 0;
  if (result.error.spot.hostPath == hostPath) {
    spot = &result.error.spot;
    column = spot->column;
  } else {
    for (const SourceSpot& from : result.error.includedFrom) {
      // No break here: the last matching entry wins when a file appears more than once.
      if (from.hostPath == hostPath) spot = &from;
    }
  }
  if (spot == nullptr || spot->line == 0) return false;
  std::size_t start = 0;
  for (uint32_t line = 1; line < spot->line && start < text.size(); ++line) {
    const std::size_t lf = text.find('\n', start);
    start = lf == std::string_view::npos ? text.size() : lf + 1;
  }
  offset = static_cast<uint32_t>(std::min(text.size(), start + column));
  return true;
}

CompileResult Compile(const CompileRequest& request) {
  auto owned = std::make_unique<CompilerState>();
  CompilerState& s = *owned;
  // The previous state is put back at the end, so a compile started from within another one on the
  // same thread leaves the outer one intact.
  CompilerState* const outer = running;
  running = &s;
  s.request = &request;
  s.provider = request.sources != nullptr ? request.sources : &s.diskSources;
  s.checkOnly = request.output == OutputKind::None;
  s.toMemory = request.output == OutputKind::Memory;
  s.textLineChecks = internal::TextLineChecksWanted();
  internal::ResetChecks();
  if (SetUpNames(s)) {
    for (s.pass = 1; s.pass <= 2 && !internal::Stopped(); ++s.pass) {
      RunPass();
      // Kept apart because ResetPass sets categoryCount to 0 before the second pass compares
      // against this total.
      if (s.pass == 1) s.scanningCategoryCount = s.categoryCount;
    }
    // The loop leaves the pass at 3 after a full run. The last polls need 2, since the window
    // draws its counters only for that pass.
    s.pass = 2;
    if (!internal::Stopped()) FinishCompile();
  }
  if (!internal::Stopped()) {
    internal::ShowClosingLine();
  } else {
    internal::DiscardOutput();
  }
  internal::CloseAllSources();
  CompileResult result = std::move(s.result);
  // Needs the state to be still running. The pointer may be put back only after this call.
  FillResult(result);
  running = outer;
  return result;
}

}  // namespace compiler
