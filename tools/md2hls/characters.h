// Characters of the Markdown text on their way to code page 437: UTF-8 read, each character
// the code page has kept, the others written in a usual form (curly quotes, dashes, arrows,
// accented letters) or as "?", and which kinds of character were changed.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace md2hls {

// What happened to a character that code page 437 lacks.
enum class CharacterKind : uint8_t {
  Quotes = 0,     // curly and low quotes, primes: ' and "
  Dashes = 1,     // en and em dashes, the minus sign: - and --
  Ellipsis = 2,   // ...
  Arrows = 3,     // -> <- ^ v => <=>
  Letters = 4,    // accented letters outside the code page: the bare letter
  Spaces = 5,     // no-break and typographic spaces: a blank
  Invisible = 6,  // zero-width characters, soft hyphens, byte-order marks: left out
  Symbols = 7,    // (c) (R) TM EUR x and the like
  Replaced = 8,   // no usual form: "?"
  Controls = 9,   // control characters in text: "?"
  Invalid = 10,   // bytes that are not UTF-8: "?"
};
inline constexpr std::size_t characterKinds = 11;

// A short description of each kind for the warning.
extern const std::array<std::string_view, characterKinds> characterKindTexts;

// The first place each kind was met; line 0: not met.
struct CharacterPlace {
  int line = 0;
  int column = 0;
};
using CharacterUses = std::array<CharacterPlace, characterKinds>;

// Appends the code-page-437 form of the UTF-8 text to out (bytes 0x20..0xFE, never a control
// byte: a tab becomes a blank), noting in uses the first kinds met at line and column.
void AppendCp437(std::string_view utf8, std::string& out, CharacterUses& uses, int line,
                 int column);

// The code-page-437 form of one code point, and its kind when it was changed; false when the
// code page holds it as it is.
bool TransliterateCodePoint(char32_t codePoint, std::string& form, CharacterKind& kind);

}  // namespace md2hls
