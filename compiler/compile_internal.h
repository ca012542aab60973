// What the compiler's own files share: the mutable state, the page builder, the writer and the
// compile window. Not for use outside compiler/.
#pragma once

#include <string>
#include <string_view>

#include "compiler/compiler.h"
#include "compiler/language.h"

namespace compiler::internal {

CompilerState& State();

// True once the compile has ended (an error was reported or the user aborted).
bool Stopped();
// Reports error with its column offset added to base and leaves the error's code.
void Fail(const SourceError& error, int baseColumn = 0);
void Fail(std::string message, ErrorCode code, int column = 0);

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
// Notes a source read by this compile (a DOS name), which the output may not replace.
void RememberSource(std::string_view name);
// Creates the temporary output file; false after reporting "Unable to create file " (also when
// the output would replace a source read so far).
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
// The current line's place, at that column.
SourcePlace Here(int column);
// Adds a warning of that kind, unless it is turned off or this is the scanning pass.
void WarnAt(WarningKind kind, std::string message, const SourcePlace& place);
void Warn(WarningKind kind, std::string message, int column = 0);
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
void NoteCategory(int category);
void PageBegun();
void StageEnded();
// The page ends with the attribute record in force.
void PageEnded();
// A text line compiled: its converted text, its encoded bytes (CR first) and its width.
void CheckTextLine(std::string_view converted, std::string_view encoded, int width);
// The end of the compiling pass: the last page, open sections, link targets, reachability and
// the names never used.
void FinishChecks();

// --- Notes after an error
// Adds a note to the error just reported.
void AddNote(std::string message);
// The notes that the message of the error just reported calls for: the closest known name to
// an unknown category, directive or text memory, and what "( expected" at a ~C means.
void ExplainError(std::string_view message);

// --- Compile window
void DrawCompileWindow();
void ShowCurrentName();
void ShowOutputName();
void ShowCategoryDeclared(int number, std::string_view name);
// Writes the counters and handles a waiting key (the interrupt prompt, Esc aborts).
void PollCompile();
void ShowClosingLine();
// The include status and error lines, then the message box.
void ShowCompileError(uint32_t line, std::string_view text);
// A message box at the usual place (for "File not found: " and write errors).
void ShowMessageBox(std::string_view text);

// --- Path names and files
std::string CompleteSourceName(std::string_view name);  // full path, capitals, ".HLS" default
std::string RelativeName(std::string_view name);
std::string ShortenName(std::string_view text, std::size_t width);
bool SourceFileExists(std::string_view name);

}  // namespace compiler::internal
