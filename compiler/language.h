// The help source language without the file and page machinery: line classification, the
// argument forms of the directives, define and text memory tables, titles and the tilde marks.
// Every function here is pure over the records it is given, so it can be tested on its own.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "format/help_format.h"

namespace compiler {

// Error codes a compile leaves in the caller's error code. Write errors leave the I/O error
// number instead (101 for a full disk).
enum class ErrorCode : uint8_t {
  Ok = 0,
  Syntax = 1,     // directive arguments, links, colours, defines, text memories
  PageOrder = 4,  // !PAGE number out of sequence
  Structure = 5,  // categories, pages, page size, marks in text
  Layout = 9,     // line too long, too many lines
  DiskFull = 101,
  Fatal = 255,  // names, files, reading, abort
};

// The first error found in a line: empty message means none. column is the offset of the error
// within the line (added to the error position in the editor's text).
struct SourceError {
  std::string message;
  ErrorCode code = ErrorCode::Ok;
  int column = 0;
  bool operator==(const SourceError&) const = default;
};

inline bool Failed(const SourceError& error) {
  return !error.message.empty();
}

constexpr std::size_t maxLineLength = 255;
// The effect byte and 78 characters: the CR after the title then always lies within the 80
// bytes that a reader examines for it.
constexpr std::size_t maxTitleLength = 79;
constexpr std::size_t maxDefineName = 8;
constexpr std::size_t maxTextMemoryEntry = 60;  // name, "=" and text
constexpr std::size_t defineSlots = 64;
constexpr std::size_t textMemorySlots = 64;
constexpr int maxConditionLevels = 16;
constexpr int maxIncludeLevels = 4;
constexpr uint32_t maxPageBytes = 5000;  // a page record must stay below this

constexpr uint8_t linkMarkChar = 1;
constexpr uint8_t colourMarkChar = 2;

// What a line is. Text lines are every line not starting with "!".
enum class LineKind : uint8_t {
  Text = 0,
  If,
  Else,
  EndIf,
  Include,
  Category,
  End,
  Define,
  TextMemory,
  Window,
  Colors,
  Border,
  Page,
  Overlay,
  Delay,
  AutoPage,
  Comment,
  Unknown,
};

// Classifies a line by its keyword, matched in capitals as a prefix in the fixed order of the
// language ("!PAGES" is !PAGE, "!REMARK" a comment, "!ELSEWHERE" !ELSE, "!IF" without a space
// is Unknown).
LineKind ClassifyLine(std::string_view line);

// The directive keywords ClassifyLine knows, in the order it tries them, as it matches them: "!"
// and the keyword in capitals, with the blank that some need ("!IF ", "!DEFINE ").
std::vector<std::string_view> DirectiveKeywords();

// Capitals of a..z; other bytes unchanged.
std::string Capitals(std::string_view text);

// The message for a directive nobody knows: "Command not recognised: ", CR LF, a space and the
// line in capitals.
std::string UnrecognisedMessage(std::string_view line);

// Removes the next word (leading spaces skipped, up to the next space, which is removed too)
// from text and returns its value: an optionally signed decimal number or "$" and hex digits;
// 0 for anything else and for a missing word. The full value, saturated to +-2^40.
int64_t TakeWholeNumber(std::string& text);
// The same, as a signed 16-bit number (the value modulo 65536).
int16_t TakeNumber16(std::string& text);

// Reads "!WINDOW x1 y1 x2 y2". False when the window lies outside 1 1 80 25 or its interior is
// below 2 x 2.
struct Window {
  uint8_t x1 = 1, y1 = 1, x2 = 80, y2 = 25;
  bool operator==(const Window&) const = default;
};
bool ParseWindowLine(std::string_view line, Window& window);

// Reads "!COLORS c1 c2 c3 c4 m1 m2 m3 m4" into bytes 4..11 of an attribute record: values whose
// low 8 bits are 0 (or missing) keep the attribute.
void ParseColorsLine(std::string_view line, format::PageAttributes& attributes);

// Reads "!BORDER n": the low 8 bits of n.
uint8_t ParseBorderLine(std::string_view line);

// Reads "!PAGE n ...": the page number (16-bit signed).
int16_t ParsePageNumber(std::string_view line);

// Reads "!DELAY n" into the delay parameter: the whole number nearest to the square root of n,
// at least 2. False when n is outside 0..60000.
bool ParseDelayLine(std::string_view line, uint8_t& delayParameter);
uint8_t DelayParameter(uint32_t milliseconds);

// "!CATEGORY" [spaces] "=" [spaces] name [space title-part]
struct CategoryLine {
  std::string name;       // in capitals
  std::string titlePart;  // what follows the name and its space
};
// Parses a !CATEGORY line and checks the name (not its uniqueness). The error columns are 9
// for a missing "=" and 10 for the name checks.
SourceError ParseCategoryLine(std::string_view line, CategoryLine& out);

// Define table: up to 64 names of at most 8 characters, in capitals.
struct DefineTable {
  std::array<std::string, defineSlots> names{};
};
// "!DEFINE " name
SourceError DefineName(std::string_view line, DefineTable& table);
// "!IF " name: whether the name is defined.
bool IfCondition(std::string_view line, const DefineTable& table);

// Text memory table: up to 64 entries of name and text (name, "=" and text at most 60).
struct TextMemory {
  std::string name;  // in capitals; empty = free
  std::string text;
};
struct TextMemoryTable {
  std::array<TextMemory, textMemorySlots> entries{};
};
// "!!" name "=" '"' text ['"' ignored]
SourceError DefineTextMemory(std::string_view line, TextMemoryTable& table);
// Replaces every "!!(" name ")" by the text of that memory; the result is cut to 255. On error
// out is left as it was built so far; the column is p + 2 where p is the position (from 1) of
// the failing "!!(" in the part after the previous reference.
SourceError ExpandTextMemories(std::string_view text, const TextMemoryTable& table,
                               std::string& out);

// Builds a title from a title part: the effect byte (1..26 for "DISPLAY=" and a letter, else
// 0) followed by the text between the first two double quotes, memories expanded. Not cut.
SourceError ParseTitle(std::string_view text, const TextMemoryTable& table, std::string& title);

// Checks a text line for Ctrl-A and Ctrl-B, turns "~C"/"~c" into colour marks and every other
// "~" into a link mark, then expands the text memories (a tilde they bring in stays a tilde).
SourceError ConvertTextLine(std::string_view line, const TextMemoryTable& table, std::string& out);
// The same with a work buffer of the caller's, so that no line needs a fresh allocation.
SourceError ConvertTextLine(std::string_view line, const TextMemoryTable& table, std::string& out,
                            std::string& scratch);

}  // namespace compiler
