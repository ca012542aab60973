// Page building and the help file writer: page starts and stage ends, text lines, the header
// with its placeholders, the tables at the end and the header patch. The output goes to a
// temporary file that is renamed over the output name only when it is complete, and never
// replaces a source of the compile.
#include <algorithm>

#include "compiler/compile_internal.h"
#include "compiler/encoder.h"
#include "format/help_format.h"
#include "platform/host_names.h"

namespace compiler::internal {

namespace {

constexpr std::size_t flushSize = 256 * 1024;

std::size_t CategorySlot(std::string_view name) {
  uint32_t hash = 2166136261u;
  for (char c : name) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
  return hash;
}

// The link target lookup of the compiling pass, as the viewer's FindCategory over the scanning
// pass's names: 255 for "SPECIAL", the category of that name, or 0.
uint8_t LookUpCategory(std::string_view name, const void* context) {
  if (name == "SPECIAL") return format::specialCategory;
  const auto& s = *static_cast<const CompilerState*>(context);
  constexpr std::size_t mask = std::tuple_size_v<decltype(s.categoryIndex)> - 1;
  for (std::size_t slot = CategorySlot(name) & mask; s.categoryIndex[slot] != 0;
       slot = (slot + 1) & mask) {
    const uint8_t k = s.categoryIndex[slot];
    if (s.categoryNames[k].View() == name) return k;
  }
  return 0;
}

// Fills the lookup with the categories the scanning pass found (their names are unique).
void IndexCategories() {
  CompilerState& s = State();
  s.categoryIndex.fill(0);
  constexpr std::size_t mask = std::tuple_size_v<decltype(s.categoryIndex)> - 1;
  for (int k = 1; k <= s.scanningCategoryCount && k <= format::maxCategories; ++k) {
    std::size_t slot = CategorySlot(s.categoryNames[static_cast<std::size_t>(k)].View()) & mask;
    while (s.categoryIndex[slot] != 0) slot = (slot + 1) & mask;
    s.categoryIndex[slot] = static_cast<uint8_t>(k);
  }
}

void Flush() {
  CompilerState& s = State();
  if (s.toMemory) {
    s.memoryOutput += s.outputBuffer;
    s.outputBuffer.clear();
    return;
  }
  if (s.outputBuffer.empty() || s.output == platform::noFile || s.writeFailure != 0) {
    s.outputBuffer.clear();
    return;
  }
  uint32_t written = 0;
  platform::DosError error = platform::WriteFile(
      s.output, s.outputBuffer.data(), static_cast<uint32_t>(s.outputBuffer.size()), written);
  if (error == platform::DosError::Ok && written != s.outputBuffer.size()) {
    error = platform::DosError::DiskFull;
  }
  if (error != platform::DosError::Ok) s.writeFailure = static_cast<uint16_t>(error);
  s.outputBuffer.clear();
}

// After writing: a failed write ends the compile at this line.
bool WriteFailed() {
  return State().writeFailure != 0 && ReportWriteFailure();
}

void WritePageEnd() {
  CompilerState& s = State();
  std::string bytes{'\0', '\0', static_cast<char>(s.delayParameter)};
  format::AppendPageAttributes(bytes, s.defaultPageAttributes);
  WriteOutput(bytes);
}

// The header of the file: the window in force at the first page, the counts and the tables'
// offsets.
format::HelpFileHeader Header(uint32_t categoryTableOffset, uint32_t pageIndexOffset) {
  const CompilerState& s = State();
  format::HelpFileHeader header;
  header.x1 = s.startAttributes.x1;
  header.y1 = s.startAttributes.y1;
  header.x2 = s.startAttributes.x2;
  header.y2 = s.startAttributes.y2;
  header.categoryCount = static_cast<uint8_t>(s.categoryCount);
  header.pageCount = static_cast<uint16_t>(s.pageCount);
  header.categoryTableOffset = categoryTableOffset;
  header.pageIndexOffset = pageIndexOffset;
  return header;
}

// The header and the reserved block, with the counts and offsets still open (written again at
// the end), and the attributes in force as the first category begins.
void WriteFileStart() {
  CompilerState& s = State();
  s.startAttributes = s.defaultPageAttributes;
  std::string start;
  format::AppendFileStart(start, Header(0, 0), s.startAttributes);
  WriteOutput(start);
  s.firstPosition = format::headerSize;
}

// The current page ends: its page end sequence, then the size check. Nothing is written when
// a full stage under !AUTOPAGE has ended it already, or before the first page (the file start
// holds its place).
bool EndPage(int baseColumn) {
  CompilerState& s = State();
  if (s.pageBeginDue || s.pageCount == 0) return true;
  PageEnded();
  WritePageEnd();
  if (WriteFailed()) return false;
  s.stageLines = 0;
  CheckPageSize(baseColumn);
  return !Stopped();
}

// Page number pageCount + 1 begins at the current position.
bool NumberPage(int baseColumn) {
  CompilerState& s = State();
  if (s.pageCount >= format::maxPages) {
    Fail("Too many pages - contact author", ErrorCode::Structure, baseColumn);
    return false;
  }
  s.pageBeginDue = false;
  ++s.pageCount;
  s.pageOffsets[static_cast<std::size_t>(s.pageCount)] = s.position;
  PageBegun();
  return true;
}

// Page number pageCount + 1 begins: the end of the page before, the size check, the offset.
bool BeginPage(int baseColumn) {
  return EndPage(baseColumn) && NumberPage(baseColumn);
}

void WriteTitle() {
  NoteTitle(State().currentTitle);
  WriteOutput(State().currentTitle);
  (void)WriteFailed();
}

// Fails the compile with "Unable to create file " when the output is one of the sources read
// so far: replacing it would destroy the source. True when it is none of them.
bool OutputSparesSources() {
  CompilerState& s = State();
  platform::FileIdentity output;
  if (platform::IdentifyFile(s.outputDos, output) != platform::DosError::Ok) return true;
  for (std::size_t i = 0; i < s.files.size(); ++i) {
    if (!platform::SameFile(output, s.files[i].identity)) continue;
    const std::string name = s.outputDos;
    DiscardOutput();
    Fail("Unable to create file " + name, ErrorCode::Syntax);
    s.report.writeError = true;
    s.report.overwritesSource = true;
    s.report.sourceFile = static_cast<int>(i);
    return false;
  }
  return true;
}

}  // namespace

bool BeginDuePage() {
  if (!State().pageBeginDue) return true;
  if (!NumberPage(0)) return false;
  WriteTitle();
  return !Stopped();
}

void ResetPages() {
  CompilerState& s = State();
  s.currentTitle.assign(1, '\0');
  s.position = 0;
  s.firstPosition = 0;
  s.outputBuffer.clear();
  s.memoryOutput.clear();
  s.writeFailure = 0;
  s.pageBeginDue = false;
  IndexCategories();
}

void WriteOutput(std::string_view bytes) {
  CompilerState& s = State();
  if (s.pass != 2) return;
  s.position += static_cast<uint32_t>(bytes.size());
  if (s.checkOnly) return;
  s.outputBuffer.append(bytes);
  if (s.outputBuffer.size() >= flushSize) Flush();
}

void CheckPageSize(int baseColumn) {
  CompilerState& s = State();
  uint32_t start =
      s.pageCount == 0 ? s.firstPosition : s.pageOffsets[static_cast<std::size_t>(s.pageCount)];
  if (s.position - start >= maxPageBytes) {
    Fail("Too much overlay text", ErrorCode::Structure, baseColumn);
  }
}

void FirstPageOfCategory(int category, std::string_view titlePart, int titleColumn) {
  CompilerState& s = State();
  if (s.pageCount == 0) WriteFileStart();
  if (!BeginPage(10)) return;
  s.firstPage[static_cast<std::size_t>(category)] = static_cast<uint16_t>(s.pageCount);
  std::string title;
  SourceError error = ParseTitle(titlePart, s.memories, title);
  if (Failed(error)) {
    Fail(error, 10);
    return;
  }
  CheckTitle(titlePart, title.size(), titleColumn);
  if (title.size() > maxTitleLength) title.resize(maxTitleLength);
  s.currentTitle = std::move(title);
  WriteTitle();
}

void StartPage(std::string_view line) {
  CompilerState& s = State();
  if (!BeginDuePage() || !BeginPage(0)) return;
  std::string title;
  SourceError error = ParseTitle(line, s.memories, title);
  if (Failed(error)) {
    Fail(error);
    return;
  }
  CheckTitle(line, title.size(), 0);
  if (title.size() > 1) {
    if (title.size() > maxTitleLength) title.resize(maxTitleLength);
    s.currentTitle = std::move(title);
  }
  WriteTitle();
}

void EndStage() {
  CompilerState& s = State();
  if (!BeginDuePage()) return;
  std::string bytes{'\0', '\0', static_cast<char>(s.delayParameter)};
  WriteOutput(bytes);
  if (WriteFailed()) return;
  s.stageLines = 0;
  StageEnded();
  CheckPageSize(0);
}

void CompileTextLine(std::string_view line) {
  CompilerState& s = State();
  if (s.categoryCount == 0) {
    Fail("!CATEGORY= expected", ErrorCode::Structure);
    AddNote(
        "every text line, a blank one too, belongs to a page: the source begins with a "
        "line such as !CATEGORY=CONTENTS \"Title\"");
    return;
  }
  NoteMemoryUses(line);
  std::string& converted = s.convertedLine;
  SourceError error = ConvertTextLine(line, s.memories, converted, s.scratchLine);
  if (Failed(error)) {
    Fail(error);
    return;
  }
  if (!BeginDuePage()) return;
  Window window{s.x1, s.y1, s.x2, s.y2};
  // Encoded straight into the output buffer; a check-only compile only counts the bytes.
  const std::size_t before = s.outputBuffer.size();
  int width = 0;
  error = EncodeTextLine(converted, window, LookUpCategory, &s, s.outputBuffer, &width);
  const std::size_t added = s.outputBuffer.size() - before;
  if (Failed(error)) {
    s.outputBuffer.resize(before);
    // A link to a category that stands in a section the scanning pass found off.
    const std::string_view message = error.message;
    if (message.starts_with("Category ") && message.ends_with(" not found")) {
      const std::string name(message.substr(9, message.size() - 9 - 10));
      if (std::find(s.categoriesInIf.begin(), s.categoriesInIf.end(), name) !=
          s.categoriesInIf.end()) {
        error.message = "!CATEGORY=" + name + " depends on !DEFINE: keep it out of !IF";
      }
    }
    Fail(error);
    if (error.code == ErrorCode::Layout) {
      AddNote("the line is " + std::to_string(width) + " characters wide; the window shows " +
              std::to_string(window.x2 - window.x1 - 1) + " (!WINDOW " + std::to_string(window.x1) +
              " " + std::to_string(window.y1) + " " + std::to_string(window.x2) + " " +
              std::to_string(window.y2) + ")");
    }
    return;
  }
  if (s.textLineChecks) {
    CheckTextLine(line, converted, std::string_view(s.outputBuffer).substr(before, added), width);
  }
  s.position += static_cast<uint32_t>(added);
  if (s.checkOnly) {
    s.outputBuffer.resize(before);
  } else if (s.outputBuffer.size() >= flushSize) {
    Flush();
  }
  if (WriteFailed()) return;
  ++s.stageLines;
  int height = s.y2 - s.y1 - 1;
  if (!s.autoPage) {
    if (s.stageLines > height) Fail("Too many lines", ErrorCode::Layout);
  } else if (s.stageLines >= height && EndPage(0)) {
    s.pageBeginDue = true;
  }
}

std::string RelativeToCurrent(const std::string& hostPath) {
  auto parts = [](std::string_view path) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (start < path.size()) {
      std::size_t end = path.find('/', start);
      if (end == std::string_view::npos) end = path.size();
      if (end > start) out.push_back(path.substr(start, end - start));
      start = end + 1;
    }
    return out;
  };
  const std::string cwd = platform::HostCurrentPath();
  const std::vector<std::string_view> from = parts(cwd), to = parts(hostPath);
  std::size_t common = 0;
  while (common < from.size() && common + 1 < to.size() && from[common] == to[common]) ++common;
  // Files that share no directory with it below the root keep their absolute path.
  if (common == 0 || hostPath.empty() || hostPath[0] != '/') return hostPath;
  std::string name;
  for (std::size_t i = common; i < from.size(); ++i) name += "../";
  for (std::size_t i = common; i < to.size(); ++i) {
    name += to[i];
    if (i + 1 < to.size()) name += '/';
  }
  return name;
}

int RememberSource(const std::string& dosName, const std::string& hostPath, bool unsaved) {
  CompilerState& s = State();
  for (std::size_t i = 0; i < s.files.size(); ++i) {
    if (s.files[i].hostPath == hostPath) return static_cast<int>(i);
  }
  SourceFile file;
  file.dosName = dosName;
  file.hostPath = hostPath;
  file.unsaved = unsaved;
  // Messages name an included file from the current directory.
  file.includedName = RelativeToCurrent(hostPath);
  file.displayName = file.includedName;
  (void)platform::IdentifyFile(dosName, file.identity);
  file.includedFrom = IncludeChain();
  // The include line of the level that reads it now.
  if (!s.files.empty()) {
    SourcePlace place = Here(0);
    place.endByte = place.byte;
    file.includedFrom.push_back(place);
  }
  s.files.push_back(std::move(file));
  return static_cast<int>(s.files.size() - 1);
}

bool CreateOutput() {
  CompilerState& s = State();
  if (s.toMemory) {
    s.outputBuffer.reserve(flushSize + 4 * maxLineLength);
    return true;
  }
  // Before anything is created: the sources of the scanning pass are all known by now.
  if (!OutputSparesSources()) return false;
  // The new file is written beside the output under a temporary name and takes the name only
  // when it is complete.
  if (s.outputDos.empty() ||
      platform::BeginReplace(s.outputDos, false, s.replace) != platform::DosError::Ok) {
    const std::string reason = s.outputDos.empty() ? std::string() : platform::LastErrorText();
    s.output = platform::noFile;
    Fail("Unable to create file " + s.outputDos, ErrorCode::Syntax);
    s.report.writeError = true;
    s.report.hostError = reason;
    return false;
  }
  s.output = s.replace.handle;
  // One allocation for the whole compile: a flush's worth and the longest encoded line.
  s.outputBuffer.reserve(flushSize + 4 * maxLineLength);
  return true;
}

bool EndLastPage() {
  return EndPage(0);
}

bool FinishOutput() {
  CompilerState& s = State();
  if (!EndLastPage()) return false;
  uint32_t categoryTableOffset = s.position;
  std::string tables;
  format::AppendCategoryTable(tables, s.firstPage, s.categoryCount, s.categoryNames,
                              s.scanningCategoryCount);
  uint32_t pageIndexOffset = categoryTableOffset + static_cast<uint32_t>(tables.size());
  for (int p = 1; p <= s.pageCount; ++p)
    format::AppendU32(tables, s.pageOffsets[static_cast<std::size_t>(p)]);
  WriteOutput(tables);
  Flush();

  // The header and the reserved block, now that the counts and offsets are known.
  std::string start;
  format::AppendFileStart(start, Header(categoryTableOffset, pageIndexOffset), s.startAttributes);
  if (s.toMemory) {
    s.memoryOutput.replace(0, start.size(), start);
    return true;
  }
  if (s.writeFailure == 0) {
    platform::DosError error = platform::SeekFile(s.output, 0);
    uint32_t written = 0;
    if (error == platform::DosError::Ok) {
      error =
          platform::WriteFile(s.output, start.data(), static_cast<uint32_t>(start.size()), written);
    }
    if (error == platform::DosError::Ok && written != start.size()) {
      error = platform::DosError::DiskFull;
    }
    if (error != platform::DosError::Ok) s.writeFailure = static_cast<uint16_t>(error);
  }
  if (s.writeFailure != 0) {
    ReportWriteFailure();
    return false;
  }
  PollCompile();
  if (Stopped()) return false;
  // An include first met in this pass may be the output too.
  if (!OutputSparesSources()) return false;
  const platform::DosError replaced = platform::FinishReplace(s.replace);
  s.output = platform::noFile;
  if (replaced != platform::DosError::Ok) {
    s.writeFailure = static_cast<uint16_t>(replaced);
    ReportWriteFailure();
    return false;
  }
  if (platform::HostPath(s.outputDos, false, s.outputHost) != platform::DosError::Ok) {
    s.outputHost.clear();
  }
  return true;
}

void DiscardOutput() {
  CompilerState& s = State();
  if (s.output != platform::noFile) platform::AbandonReplace(s.replace);
  s.output = platform::noFile;
  s.outputBuffer.clear();
  s.memoryOutput.clear();
}

bool ReportWriteFailure() {
  CompilerState& s = State();
  if (s.writeFailure == 0) return false;
  uint16_t number = s.writeFailure;
  std::string message =
      (number == static_cast<uint16_t>(platform::DosError::DiskFull) ? "Disk full writing "
                                                                     : "Error writing ") +
      s.outputDos;
  CompileReport& report = s.report;
  report = CompileReport{};
  report.failed = true;
  report.writeError = true;
  report.message = message;
  ShowMessageBox(message);
  s.errorCode = static_cast<uint8_t>(number & 0xFF);
  if (s.errorCode == 0) s.errorCode = static_cast<uint8_t>(ErrorCode::Fatal);
  s.errorText.clear();
  DiscardOutput();
  s.writeFailure = 0;
  return true;
}

}  // namespace compiler::internal
