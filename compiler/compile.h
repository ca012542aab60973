// One compile as one call: a request names the main source, where sources are read from, where
// the output goes and which warnings are wanted; the result carries the error, the warnings, the
// files read and, for editors' tools, where every category, page, link, text memory, define and
// include stands in the sources. A compile changes no process-wide state, so several may run in
// one process, one after the other or at once on different threads.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/compiler.h"

namespace compiler {

// ---------------------------------------------------------------------------------------------
// What a caller plugs in

// The bytes of one source file, and how they are to be read.
struct SourceBytes {
  std::string bytes;
  // The text is code page 437 whatever the request's encoding says (an editor's buffer that is
  // kept as code-page-437 bytes); else the request's encoding decides (detected by default).
  bool cp437 = false;
  // A regular file (not a device or FIFO, which an !INCLUDE refuses and which is never
  // examined for UTF-8); an unsaved text is one.
  bool regular = true;
  // An unsaved text (an editor's buffer) rather than the file on disk: errors in it name no
  // file in the compile window's text, and no keyboard poll waits inside its long lines.
  bool unsaved = false;
};

// Where a compile reads its sources. The compiler resolves every name (the main source, each
// !INCLUDE, relative to the main source's directory) to a host path first, as it opens files on
// disk, and asks the provider for that path. Where no such file exists on disk, the path asked
// for is the one a new file of that name would get.
class SourceProvider {
 public:
  virtual ~SourceProvider() = default;
  // Reads the whole file; false with the DOS error number (2 not found, 5 access denied, ...)
  // and the host's reason text when it cannot.
  virtual bool Read(const std::string& hostPath, SourceBytes& source, uint16_t& dosError,
                    std::string& hostReason) = 0;
  // True when Read would give the file on disk as it is: the compiler then reads it itself, a
  // block at a time, instead of holding it whole.
  virtual bool FromDisk(const std::string& hostPath) {
    (void)hostPath;
    return false;
  }
};

// Reads from disk, with unsaved texts in place of the files of their host paths (absolute,
// as the compiler resolves them). An empty map reads every file from disk.
class UnsavedSources final : public SourceProvider {
 public:
  std::map<std::string, SourceBytes> texts;
  bool Read(const std::string& hostPath, SourceBytes& source, uint16_t& dosError,
            std::string& hostReason) override;
  bool FromDisk(const std::string& hostPath) override;
};

// The compile window's counters at a poll.
struct ProgressCounters {
  int pass = 1;  // 1 scans the category names, 2 compiles
  bool checkOnly = false;
  uint32_t bytes = 0;  // of output so far
  uint32_t lines = 0;  // read in this pass
  int categories = 0;
  int pages = 0;
};

// An open include level above the main source when an error ends the compile.
struct ProgressInclude {
  uint32_t line = 0;  // the !INCLUDE line
  std::string name;   // DOS name of that source, as the window shows it
};

// The error that ended a compile, as the compile window shows it.
struct ProgressFailure {
  std::vector<ProgressInclude> includes;  // outermost first
  uint32_t line = 0;
  std::string fileName;  // DOS name of the source in error; empty for an unsaved text
  std::string text;      // the message box's text: "File: NAME", CR LF, " Line N. MESSAGE"
};

// Where the compile window's lines go and how Esc is seen during a compile. Without a sink a
// compile shows nothing and cannot be interrupted from the keyboard. The window's parts come as
// calls of their own (compiler/compile_window.h draws them); each passes a line to Line() or
// does nothing unless a sink draws it.
class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  // A line of the compile window, as the interactive compile shows it.
  virtual void Line(std::string_view text) = 0;
  // Polled between source lines; true ends the compile as an interruption.
  virtual bool StopWanted() = 0;

  // A pass begins (its window is drawn afresh).
  virtual void PassBegun(int pass, bool checkOnly) {
    Line(pass == 1 ? "Scanning category names.." : checkOnly ? "Checking.." : "Compiling..");
  }
  // The source being read now, and where the output goes.
  virtual void SourceName(std::string_view dosName) { Line("Compiling  " + std::string(dosName)); }
  virtual void OutputName(std::string_view dosName, bool checkOnly) {
    if (!checkOnly) Line("Output to  " + std::string(dosName));
  }
  // The scanning pass found category number (1-based) of that name.
  virtual void CategoryDeclared(int number, std::string_view name) {
    Line(std::to_string(number) + ". " + std::string(name));
  }
  virtual void Counters(const ProgressCounters&) {}
  // The compile ended well, with that many warnings.
  virtual void Finished(std::size_t warnings, bool checkOnly) {
    Line((checkOnly ? "Syntax OK" : "Done") +
         (warnings == 0 ? std::string() : ", " + std::to_string(warnings) + " warnings"));
  }
  virtual void Failed(const ProgressFailure& failure) { Line(failure.text); }
  // A message of its own ("File not found: NAME", a write error).
  virtual void Message(std::string_view text) { Line(text); }
};

// ---------------------------------------------------------------------------------------------
// The request

enum class OutputKind : uint8_t {
  File = 0,    // written to outputPath (derived from the main source when empty)
  Memory = 1,  // the compiled bytes in CompileResult::bytes; nothing written
  None = 2,    // check only: both passes run, nothing is written or kept
};

struct CompileRequest {
  std::string mainSource;  // host path of the main source (relative to the cwd)
  // How the compile window's texts and messages name the main source (a DOS name, as the
  // authoring tool knows it); empty: as mainSource gives it.
  std::string mainSourceName;
  SourceProvider* sources = nullptr;  // null: every file from disk
  OutputKind output = OutputKind::File;
  std::string outputPath;  // host path, with OutputKind::File
  InputEncoding inputEncoding = InputEncoding::Detect;
  std::array<bool, warningKinds> warningsOn = [] {
    std::array<bool, warningKinds> on{};
    on.fill(true);
    return on;
  }();
  bool warningsAreErrors = false;  // a warning fails the compile and nothing is written
  // Categories readers enter from outside (a topic on the viewer's command line, the index, a
  // search), by name in any case: the unreachable warning counts them as reached, as category 1
  // is. A name no category has is passed over.
  std::vector<std::string> entryCategories;
  // Fill the result's tables of categories, pages, links, text memories, defines and includes
  // (an editor's tools want them; a batch compile that only reports does without them).
  bool tables = true;
  ProgressSink* progress = nullptr;
  // Set by another thread to end the compile early (a newer text superseded it); the result
  // then has cancelled set and no output.
  const std::atomic<bool>* cancel = nullptr;
};

// ---------------------------------------------------------------------------------------------
// The result

// A place in a source as written (before text memories are expanded).
struct SourceSpot {
  std::string hostPath;     // host path of the source file
  std::string displayName;  // the name as messages show it (relative where it was given so)
  uint32_t line = 0;        // 1-based
  uint32_t column = 0;      // 0-based byte offset in the line as written
  uint32_t endColumn = 0;   // one past the last byte of the construct on that line
  // The column counted in characters (a UTF-8 character is one), as corvilc prints it.
  uint32_t character = 0;
  bool operator==(const SourceSpot&) const = default;
};

struct CompileDiagnostic {
  uint8_t code = 0;  // the error code (255 for a language error); 0 for a warning
  WarningKind kind = WarningKind::LinkPage;  // for a warning
  std::string message;                       // the message alone, in UTF-8
  SourceSpot spot;
  std::vector<SourceSpot> includedFrom;  // the !INCLUDE lines that led here, outermost first
  std::vector<std::string> notes;        // "did you mean" and explanations, at spot
  uint32_t order = 0;  // for a warning: its place in the order the compile found them (0 first)
  bool operator==(const CompileDiagnostic&) const = default;
};

struct SourceFileRead {
  std::string hostPath;
  std::string displayName;
  std::vector<SourceSpot> includedFrom;  // empty for the main source
  platform::FileIdentity identity;       // the file on disk; exists is false for an unsaved text
};

struct PageInfo {
  int number = 1;     // 1-based within its category
  int pageIndex = 0;  // 0-based index among all pages of the file
  std::string title;  // UTF-8, effect byte left out
  SourceSpot spot;    // its !PAGE line, or the !CATEGORY line for page 1
};

struct CategoryInfo {
  std::string name;   // as the file stores it (upper case)
  std::string title;  // UTF-8
  SourceSpot spot;    // its !CATEGORY line; column and endColumn span the name
  std::vector<PageInfo> pages;
};

struct LinkInfo {
  SourceSpot spot;          // from "~(" to the closing "~" on the link's line
  SourceSpot targetSpot;    // the NAME (and ",page") inside "~( )"
  std::string targetName;   // as written; empty for the current category
  int targetCategory = -1;  // 0-based index into categories; -1 for special functions
  int targetPage = 0;       // 1-based; 0 for the remembered page
  int specialCode = -1;     // 0..254 for a SpecialFunction link, else -1
  int fromCategory = 0;     // where the link stands
  int fromPage = 1;
  std::string text;  // the link's shown text, UTF-8
};

// A named thing of the language: a text memory or a define, with its definition and uses.
struct SymbolInfo {
  std::string name;
  std::vector<SourceSpot> definitions;  // each !MEMORY / !DEFINE line (name span)
  std::vector<SourceSpot> uses;         // each !!(NAME) / !IF NAME (name span)
};

struct IncludeInfo {
  SourceSpot spot;  // the name on the !INCLUDE line
  std::string nameAsWritten;
  std::string hostPath;  // where it resolved to
};

struct CompileResult {
  bool ok = false;
  bool cancelled = false;
  CompileDiagnostic error;  // when !ok and !cancelled
  // The error as the compile window's box shows it: "File: NAME" CR LF " Line N. MESSAGE" (no
  // file part for an unsaved text), at most 80 bytes; empty for write errors and a main source
  // that is not found.
  std::string windowText;
  // The output could not be written (error.code is the I/O error number, or 1 for a create
  // that failed); writeMessage is error.message without the output's name ("Unable to create
  // file ", "Disk full writing ", "Error writing "), hostReason the host's reason when it gave
  // one. overwrittenSource, when not -1, is the index in files of the source the output would
  // have replaced (nothing is created then).
  bool writeError = false;
  std::string writeMessage;
  std::string hostReason;
  int overwrittenSource = -1;
  bool mainSourceNotFound = false;          // error.message is "File not found: NAME"
  bool mainSourceUnreadable = false;        // it exists but cannot be read: hostReason says why
  bool interrupted = false;                 // Esc at the progress sink ended it ("Aborted.")
  bool warningsAsErrors = false;            // the compile failed only because warnings are errors
  std::string outputDosName;                // the DOS name of outputPath (or of the output meant)
  std::vector<CompileDiagnostic> warnings;  // sorted by file and line
  CompileSummary summary;
  std::vector<SourceFileRead> files;     // every source read, the main source first
  std::string bytes;                     // the compiled file, with OutputKind::Memory
  std::string outputPath;                // the file written, with OutputKind::File
  std::vector<CategoryInfo> categories;  // in file order
  std::vector<LinkInfo> links;
  std::vector<SymbolInfo> memories;
  std::vector<SymbolInfo> defines;
  std::vector<IncludeInfo> includes;
};

// Where the error of a failed compile lies in the unsaved text of hostPath (text as the request
// gave it): the byte offset of the error when it stands in that text, else of the start of the
// line of that text whose !INCLUDE led to it. False when the error is not in that text or
// reached from it (a write error, another file's error).
bool ErrorOffsetInText(const CompileResult& result, const std::string& hostPath,
                       std::string_view text, uint32_t& offset);

// The warnings of a result in the order the compile found them (as corvilc prints them).
std::vector<CompileDiagnostic> WarningsAsFound(const CompileResult& result);

// Runs one compile. Thread-safe: it touches nothing outside the request and the result (the
// files it reads and the one file it writes aside). Sources are read without the platform's DOS
// file handles; only an output written to a file (OutputKind::File) takes one of them while it is
// written, so compiles on other threads are best made into memory or as checks.
CompileResult Compile(const CompileRequest& request);

}  // namespace compiler
