// Transliteration to code page 437: two tables of bare letters for the Latin blocks, one table
// of punctuation and symbols by code point, and "?" for the rest.
#include "tools/md2hls/characters.h"

#include <algorithm>

#include "platform/codepage.h"

namespace md2hls {

// Turns UTF-8 text into code page 437 bytes and records which kinds of change were made. The text
// is decoded one code point at a time, and each goes through a fixed chain: tab and controls,
// plain ASCII, the listed forms, the code page itself, the bare-letter tables, combining accents,
// and last "?". The first step that matches decides, so the order is part of the result. Changes
// go into the caller's array, indexed by kind, which keeps only the first place. These texts use
// the same index, so their order must follow the enum's values.
const std::array<std::string_view, characterKinds> characterKindTexts = {
    "curly quotes and primes are written as ' and \"",
    "dashes are written as - and --",
    "ellipses are written as ...",
    "arrows are written as -> <- ^ v",
    "accented letters that code page 437 lacks are written without their accent",
    "typographic spaces are written as blanks",
    "zero-width characters and soft hyphens are left out",
    "symbols that code page 437 lacks are written in a usual form such as (c) or TM",
    "characters that code page 437 lacks and that have no usual form are written as ?",
    "control characters are written as ?",
    "bytes that are not UTF-8 are written as ?",
};
static_assert(characterKindTexts.size() == characterKinds);

namespace {

// The bare letter of each code point from U+00C0 to U+024F and from U+1E00 to U+1EFF; "." where
// code page 437 has the letter itself or there is no single bare letter.
constexpr std::string_view latinLetters =
    "AAAA....E.EEIIIID.OOOO..OUUU.Y.....a............d....o..o....y.."
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi..JjKkkLlLlLl."
    ".LlNnNnNn.NnOoOoOo..RrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs"
    "................................Oo.............Uu..............."
    ".............AaIiOoUuUuUuUuUu.AaAa....GgKkOoOo..j...Gg..NnAa...."
    "AaAaEeEeIiIiOoOoRrRrUuUuSsTt..Hh......AaEeOoOoOoOoYy............"
    "................";
constexpr char32_t latinFirst = 0xC0;
// A letter dropped or added would shift every later code point to the wrong letter; the length
// check stops that at compile time.
static_assert(latinLetters.size() == 0x250 - latinFirst);
constexpr std::string_view latinExtendedLetters =
    "AaBbBbBbCcDdDdDdDdDdEeEeEeEeEeFfGgHhHhHhHhHhIiIiKkKkKkLlLlLlLlMm"
    "MmMmNnNnNnNnOoOoOoOoPpPpRrRrRrRrSsSsSsSsSsTtTtTtTtUuUuUuUuUuVvVv"
    "WwWwWwWwWwXxXxYyZzZzZzhtwy.s....AaAaAaAaAaAaAaAaAaAaAaAaEeEeEeEe"
    "EeEeEeEeIiIiOoOoOoOoOoOoOoOoOoOoOoOoUuUuUuUuUuUuUuYyYyYyYy......";
constexpr char32_t latinExtendedFirst = 0x1E00;
static_assert(latinExtendedLetters.size() == 0x100);

// An entry with an empty form still counts as a change: the character disappears from the output
// but its kind is noted.
struct Form {
  char32_t codePoint;
  std::string_view form;  // code page 437
  CharacterKind kind;
};

using K = CharacterKind;
// Sorted by code point.
constexpr std::array<Form, 69> forms = {{
    {0x00A0, " ", K::Spaces},    {0x00A6, "|", K::Symbols},    {0x00A8, "\"", K::Symbols},
    {0x00A9, "(c)", K::Symbols}, {0x00AD, "", K::Invisible},   {0x00AE, "(R)", K::Symbols},
    {0x00AF, "-", K::Symbols},   {0x00B3, "3", K::Symbols},    {0x00B4, "'", K::Quotes},
    {0x00B8, ",", K::Symbols},   {0x00B9, "1", K::Symbols},    {0x00BE, "3/4", K::Symbols},
    {0x00D7, "x", K::Symbols},   {0x00DE, "Th", K::Letters},   {0x00FE, "th", K::Letters},
    {0x0132, "IJ", K::Letters},  {0x0133, "ij", K::Letters},   {0x0149, "'n", K::Letters},
    {0x0152, "OE", K::Letters},  {0x0153, "oe", K::Letters},   {0x2002, " ", K::Spaces},
    {0x2003, " ", K::Spaces},    {0x2004, " ", K::Spaces},     {0x2005, " ", K::Spaces},
    {0x2006, " ", K::Spaces},    {0x2007, " ", K::Spaces},     {0x2008, " ", K::Spaces},
    {0x2009, " ", K::Spaces},    {0x200A, " ", K::Spaces},     {0x200B, "", K::Invisible},
    {0x200C, "", K::Invisible},  {0x200D, "", K::Invisible},   {0x2010, "-", K::Dashes},
    {0x2011, "-", K::Dashes},    {0x2012, "-", K::Dashes},     {0x2013, "-", K::Dashes},
    {0x2014, "--", K::Dashes},   {0x2015, "--", K::Dashes},    {0x2018, "'", K::Quotes},
    {0x2019, "'", K::Quotes},    {0x201A, "'", K::Quotes},     {0x201B, "'", K::Quotes},
    {0x201C, "\"", K::Quotes},   {0x201D, "\"", K::Quotes},    {0x201E, "\"", K::Quotes},
    {0x201F, "\"", K::Quotes},   {0x2022, "\xF9", K::Symbols}, {0x2026, "...", K::Ellipsis},
    {0x202F, " ", K::Spaces},    {0x2032, "'", K::Quotes},     {0x2033, "\"", K::Quotes},
    {0x2039, "<", K::Quotes},    {0x203A, ">", K::Quotes},     {0x2044, "/", K::Symbols},
    {0x205F, " ", K::Spaces},    {0x2060, "", K::Invisible},   {0x20AC, "EUR", K::Symbols},
    {0x2122, "TM", K::Symbols},  {0x2190, "<-", K::Arrows},    {0x2191, "^", K::Arrows},
    {0x2192, "->", K::Arrows},   {0x2193, "v", K::Arrows},     {0x2194, "<->", K::Arrows},
    {0x21D0, "<=", K::Arrows},   {0x21D2, "=>", K::Arrows},    {0x21D4, "<=>", K::Arrows},
    {0x2212, "-", K::Dashes},    {0x3000, " ", K::Spaces},     {0xFEFF, "", K::Invisible},
}};

// Equal neighbours pass this test, and the lookup then uses the first of them.
static_assert(std::is_sorted(forms.begin(), forms.end(),
                             [](const Form& a, const Form& b) {
                               return a.codePoint < b.codePoint;
                             }),
              "the forms are looked up by binary search");
// With fewer entries than the array's size, the rest would be zero-filled at the end.
static_assert(forms.back().codePoint != 0, "every entry of the forms is written out");

void Note(CharacterUses& uses, CharacterKind kind, int line, int column) {
  CharacterPlace& place = uses[static_cast<std::size_t>(kind)];
  if (place.line == 0) place = {line, column};
}

}  // namespace

// Replaces form, and sets kind only when it returns true. A true result may come with an empty
// form, meaning that nothing is written.
bool TransliterateCodePoint(char32_t codePoint, std::string& form, CharacterKind& kind) {
  form.clear();
  // Must come before the control test, which would turn the tab into "?". It returns false, so no
  // warning results.
  if (codePoint == '\t') {
    form = " ";
    return false;
  }
  if (codePoint < 0x20 || codePoint == 0x7F || (codePoint >= 0x80 && codePoint < 0xA0)) {
    form = "?";
    kind = CharacterKind::Controls;
    return true;
  }
  if (codePoint < 0x7F) {
    form.push_back(static_cast<char>(codePoint));
    return false;
  }
  // The search stops at the first entry not below the code point, so a hit needs the equality test
  // too: U+2016 stops at U+2018 and is no match.
  const auto* found =
      std::lower_bound(forms.begin(), forms.end(), codePoint,
                       [](const Form& entry, char32_t value) { return entry.codePoint < value; });
  if (found != forms.end() && found->codePoint == codePoint) {
    form = found->form;
    kind = found->kind;
    return true;
  }
  // ASCII was settled above, so a byte below 0x80 is turned down here; this keeps control bytes
  // out of the output.
  uint8_t byte = 0;
  // 0x7F is the DEL byte whatever its glyph; 0xFF (no-break space) is in the forms above.
  if (platform::Cp437FromUnicode(codePoint, byte) && byte >= 0x80 && byte != 0xFF) {
    form.push_back(static_cast<char>(byte));
    return false;
  }
  char letter = '.';
  if (codePoint >= latinFirst && codePoint < latinFirst + latinLetters.size()) {
    // U+0100 gives index 0x100 - 0xC0 = 64, the first letter of the table's second row, "A".
    letter = latinLetters[codePoint - latinFirst];
  } else if (codePoint >= latinExtendedFirst &&
             codePoint < latinExtendedFirst + latinExtendedLetters.size()) {
    letter = latinExtendedLetters[codePoint - latinExtendedFirst];
  }
  if (letter != '.') {
    form.push_back(letter);
    kind = CharacterKind::Letters;
    return true;
  }
  // Combining accents belong to the letter before them, which is shown bare.
  if (codePoint >= 0x300 && codePoint < 0x370) {
    // The form is still empty from the clear at the top, so "e" followed by U+0301 comes out as
    // "e".
    kind = CharacterKind::Letters;
    return true;
  }
  form = "?";
  kind = CharacterKind::Replaced;
  return true;
}

// Adds to out without clearing it. The whole text shares one line and column, so a change deep
// inside it is noted at that same place.
void AppendCp437(std::string_view utf8, std::string& out, CharacterUses& uses, int line,
                 int column) {
  std::string form;
  while (!utf8.empty()) {
    const auto first = static_cast<unsigned char>(utf8[0]);
    // Printable ASCII skips decoding and lookup, with the same result as the full path.
    if (first >= 0x20 && first < 0x7F) {
      out.push_back(static_cast<char>(first));
      utf8.remove_prefix(1);
      continue;
    }
    char32_t codePoint = 0;
    std::size_t length = 1;
    if (!platform::DecodeUtf8(utf8, codePoint, length)) {
      out.push_back('?');
      Note(uses, CharacterKind::Invalid, line, column);
      utf8.remove_prefix(1);
      continue;
    }
    CharacterKind kind{};
    if (TransliterateCodePoint(codePoint, form, kind)) Note(uses, kind, line, column);
    out += form;
    // The loop ends only because each pass removes at least one byte, so a successful decode has
    // to report a length above zero.
    utf8.remove_prefix(length);
  }
}

}  // namespace md2hls
