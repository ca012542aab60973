// The help compiler's small shared vocabulary: how sources are read, the kinds of warning with
// their names, the summary counters and the output name rules. The compile itself is one call,
// compiler::Compile of compile.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "compiler/language.h"
#include "platform/platform.h"

namespace compiler {

// How the compiler reads the bytes of source files.
enum class InputEncoding : uint8_t {
  Detect = 0,  // per file: UTF-8 when the file is valid UTF-8 holding non-ASCII characters
  Utf8 = 1,
  Cp437 = 2,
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
  Encoding,        // a source that is UTF-8 but for a stray byte, read as code page 437
  Tab,             // a Tab in a text line, shown as its glyph rather than as blanks
};
constexpr std::size_t warningKinds = 18;
// clang-format off
constexpr std::array<std::string_view, warningKinds> warningNames = {
    "link-page", "title-quote", "open-if", "else-twice", "border", "colors-count",
    "colour-value", "link-count", "unreachable", "unused-memory", "unused-define",
    "title-memory", "contrast", "mono-attributes", "cut-text", "nested-if", "encoding", "tab",
};
// clang-format on
static_assert(warningNames.size() == static_cast<std::size_t>(WarningKind::Tab) + 1);

// The kind of that name; false for a name no kind has.
bool FindWarningKind(std::string_view name, WarningKind& kind);

// Counters of a compile, for tools' summaries.
struct CompileSummary {
  int categories = 0;
  int pages = 0;
  uint32_t bytesWritten = 0;
  uint32_t linesRead = 0;
};

// The output name for a source name: its extension (a "." and at most three characters, no
// backslash among them) replaced by ".HLP", cut to the host's path limit.
std::string OutputNameFor(std::string_view sourceName);
// The name without its extension (same rule as above).
std::string WithoutExtension(std::string_view name);

}  // namespace compiler
