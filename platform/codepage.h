// Code page 437: the glyph of every byte, and the way back from Unicode for typed text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The Unicode code point shown for each code-page-437 byte; 0x00 shows as a space and the
// control range as the PC glyphs, so every byte has a visible glyph.
extern const std::array<char16_t, 256> cp437Glyphs;

// Appends the UTF-8 form of the glyph of byte b.
void AppendGlyphUtf8(uint8_t b, std::string& out);
// The UTF-8 glyphs of a run of code-page-437 bytes.
std::string GlyphsUtf8(std::string_view cp437);

// The code-page-437 byte (0x20..0xFF) for a Unicode code point typed by the user; false when
// the code page has no such character.
bool Cp437FromUnicode(char32_t codePoint, uint8_t& b);

// ---- Text files in UTF-8: the host's text files may be UTF-8, the kit works in code page 437.

// The byte-order mark a UTF-8 file may start with.
constexpr std::string_view utf8ByteOrderMark = "\xEF\xBB\xBF";

// Decodes the UTF-8 character at the start of bytes (not empty): its code point and length in
// bytes. An invalid, overlong, surrogate or cut sequence gives false and a length of 1.
bool DecodeUtf8(std::string_view bytes, char32_t& codePoint, std::size_t& length);

// Tells, block by block, whether a whole text is UTF-8 that needs converting: valid UTF-8 that
// holds at least one character outside ASCII (a byte-order mark counts as one).
struct Utf8Detector {
  bool valid = true;
  bool nonAscii = false;
  std::string pending;  // the start of a character cut by the end of the last block
};
void FeedUtf8Detector(Utf8Detector& detector, std::string_view block);
bool IsUtf8Text(const Utf8Detector& detector);
bool IsUtf8Text(std::string_view text);

enum class Utf8Status : uint8_t { Ok = 0, Invalid = 1, NoForm = 2 };
struct Utf8Conversion {
  Utf8Status status = Utf8Status::Ok;
  std::size_t characters = 0;  // characters converted before the one that failed
  std::size_t offset = 0;      // bytes of UTF-8 they took
  char32_t codePoint = 0;      // the character that has no form (NoForm)
  uint8_t byte = 0;            // the first byte of the sequence that is not UTF-8 (Invalid)
};

// Converts UTF-8 text to code page 437 and appends it to out: ASCII stays as it is (control
// bytes included); another character becomes the byte 0x80..0xFF whose glyph it is, or, when
// textControl is given and says that byte may stand as text, the control code 1..31 or 127
// whose glyph it is. Converts at most maxCharacters characters; stops at the first character
// that is not UTF-8 or has no form (out then holds the characters before it).
Utf8Conversion Cp437FromUtf8(std::string_view utf8, std::string& out,
                             bool (*textControl)(uint8_t) = nullptr,
                             std::size_t maxCharacters = std::string_view::npos);

// The UTF-8 form of a code-page-437 text file: bytes below 0x80 stay as they are (the control
// bytes are the file's own tabs and line ends), the others become their glyphs. The exact way
// back of Cp437FromUtf8 without textControl.
std::string Utf8FromCp437Text(std::string_view cp437);

}  // namespace platform
