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

}  // namespace platform
