// Code page 437 glyph table and its conversions to and from UTF-8.
#include "platform/codepage.h"

#include <algorithm>

namespace platform {

// Indexed by the byte: entry 0x80 is U+00C7. U+0020 stands twice, at 0x00 and 0x20, so both ways
// back leave byte 0 out. The other code points occur once, and all fit in 16 bits.
const std::array<char16_t, 256> cp437Glyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};
static_assert(cp437Glyphs.size() == 256);

// Byte 0x80 is U+00C7 and takes the two-byte form C3 87; byte 0xB0 is U+2591 and takes E2 96 91. A
// four-byte form is not needed, as the table holds char16_t values.
void AppendGlyphUtf8(uint8_t b, std::string& out) {
  const char32_t c = cp437Glyphs[b];
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string GlyphsUtf8(std::string_view cp437) {
  std::string out;
  // Three bytes is the longest form of a glyph, so the string does not grow again in the loop.
  out.reserve(cp437.size() * 3);
  for (const char ch : cp437) AppendGlyphUtf8(static_cast<uint8_t>(ch), out);
  return out;
}

// A space gives 0x20 and not 0, since the search starts past the control range. When nothing
// matches, b is left as it was.
bool Cp437FromUnicode(char32_t codePoint, uint8_t& b) {
  // Only 0x20..0xFF come back: typed control glyphs would turn into control bytes.
  for (int i = 0x20; i < 256; ++i) {
    if (cp437Glyphs[static_cast<std::size_t>(i)] == codePoint) {
      b = static_cast<uint8_t>(i);
      return true;
    }
  }
  return false;
}

namespace {

// The characters of bytes 1..31 and 127..255 by code point, for the way back from UTF-8.
struct GlyphByte {
  char16_t codePoint;
  uint8_t byte;
};
// 31 control bytes (1..31) and 129 bytes from 127 to 255; the loop below must fill exactly this
// many entries.
constexpr std::size_t glyphBytes = 31 + 129;
// Built from cp437Glyphs during static initialisation, so it must stay below that table in this
// file.
const std::array<GlyphByte, glyphBytes> glyphsByCodePoint = [] {
  std::array<GlyphByte, glyphBytes> table{};
  std::size_t n = 0;
  for (int b = 1; b < 256; ++b) {
    // Bytes 0x20..0x7E are their own ASCII characters, which Cp437FromUtf8 copies without a
    // lookup.
    if (b >= 0x20 && b < 0x7F) continue;
    table[n++] = GlyphByte{cp437Glyphs[static_cast<std::size_t>(b)], static_cast<uint8_t>(b)};
  }
  // GlyphByteOf searches by halves and relies on this order.
  std::sort(table.begin(), table.end(),
            [](const GlyphByte& a, const GlyphByte& c) { return a.codePoint < c.codePoint; });
  return table;
}();

// The comparison widens the table's value instead of narrowing the argument: cut to 16 bits, a
// code point above U+FFFF could match a wrong glyph.
bool GlyphByteOf(char32_t codePoint, uint8_t& b) {
  const auto* const at = std::lower_bound(
      glyphsByCodePoint.begin(), glyphsByCodePoint.end(), codePoint,
      [](const GlyphByte& g, char32_t c) { return static_cast<char32_t>(g.codePoint) < c; });
  if (at == glyphsByCodePoint.end() || at->codePoint != codePoint) return false;
  b = at->byte;
  return true;
}

// The length of a sequence from its first byte (0: not a first byte).
std::size_t SequenceLength(uint8_t first) {
  if (first < 0x80) return 1;
  // C0 and C1 could only begin overlong forms of ASCII, and 80..BF only continue a sequence. First
  // bytes above F4 would lead past U+10FFFF.
  if (first >= 0xC2 && first <= 0xDF) return 2;
  if (first >= 0xE0 && first <= 0xEF) return 3;
  if (first >= 0xF0 && first <= 0xF4) return 4;
  return 0;
}

}  // namespace

bool DecodeUtf8(std::string_view bytes, char32_t& codePoint, std::size_t& length) {
  // Set before any check, so that a caller can step over one bad byte after a failure.
  length = 1;
  const auto first = static_cast<uint8_t>(bytes[0]);
  const std::size_t n = SequenceLength(first);
  if (n == 1) {
    codePoint = first;
    return true;
  }
  // A cut sequence fails just like a wrong one; FeedUtf8Detector therefore tests for the cut
  // before it calls this.
  if (n == 0 || bytes.size() < n) return false;
  // Keeps the payload bits of the first byte; each further byte adds six. E2 96 91 goes 0x2, 0x96,
  // 0x2591.
  char32_t c = first & (n == 2 ? 0x1Fu : n == 3 ? 0x0Fu : 0x07u);
  for (std::size_t i = 1; i < n; ++i) {
    const auto next = static_cast<uint8_t>(bytes[i]);
    if ((next & 0xC0) != 0x80) return false;
    c = (c << 6) | (next & 0x3Fu);
  }
  // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
  if ((n == 3 && c < 0x800) || (n == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
      (c >= 0xD800 && c <= 0xDFFF)) {
    return false;
  }
  codePoint = c;
  length = n;
  return true;
}

void FeedUtf8Detector(Utf8Detector& detector, std::string_view block) {
  // One bad sequence settles the answer for the whole text; later blocks are not looked at.
  if (!detector.valid) return;
  std::string joined;
  // Puts the cut start in front of the new block: a held C3 and a block starting with 87 decode as
  // U+00C7. joined is declared outside because block views it for the rest of the call.
  if (!detector.pending.empty()) {
    joined = detector.pending + std::string(block);
    block = joined;
    detector.pending.clear();
  }
  std::size_t i = 0;
  while (i < block.size()) {
    const auto b = static_cast<uint8_t>(block[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    detector.nonAscii = true;
    const std::size_t n = SequenceLength(b);
    // Only the length is tested here, so at most three bytes are held. A wrong byte among them
    // shows once the next block completes the length.
    if (n != 0 && block.size() - i < n) {
      detector.pending = std::string(block.substr(i));  // checked with the next block
      return;
    }
    char32_t c = 0;
    std::size_t length = 0;
    if (!DecodeUtf8(block.substr(i), c, length)) {
      detector.valid = false;
      return;
    }
    i += length;
  }
}

// Pure ASCII gives false, as it reads the same in both encodings. Bytes still pending at the end
// mean the text stops inside a character, so that is false too.
bool IsUtf8Text(const Utf8Detector& detector) {
  return detector.valid && detector.nonAscii && detector.pending.empty();
}

bool IsUtf8Text(std::string_view text) {
  Utf8Detector detector;
  FeedUtf8Detector(detector, text);
  return IsUtf8Text(detector);
}

// With a limit of 2, the bytes 61 C3 87 62 append 61 and 80 and return Ok with characters 2 and
// offset 3, from where a caller can go on. A byte-order mark has no glyph here and ends in NoForm.
Utf8Conversion Cp437FromUtf8(std::string_view utf8, std::string& out, bool (*textControl)(uint8_t),
                             std::size_t maxCharacters) {
  Utf8Conversion result;
  std::size_t i = 0;
  while (i < utf8.size() && result.characters < maxCharacters) {
    const auto first = static_cast<uint8_t>(utf8[i]);
    if (first < 0x80) {
      out.push_back(static_cast<char>(first));
      ++i;
      ++result.characters;
      continue;
    }
    char32_t c = 0;
    std::size_t length = 0;
    // Recorded before decoding, so both failure returns point at the first byte of the character
    // that failed.
    result.offset = i;
    if (!DecodeUtf8(utf8.substr(i), c, length)) {
      result.status = Utf8Status::Invalid;
      result.byte = first;
      return result;
    }
    uint8_t b = 0;
    const bool found = GlyphByteOf(c, b);
    // A byte found below 0x80 is a control code or 127, since the table leaves out 0x20..0x7E.
    // U+263A gives byte 1, which is refused unless textControl accepts it.
    if (!found || (b < 0x80 && (textControl == nullptr || !textControl(b)))) {
      result.status = Utf8Status::NoForm;
      result.codePoint = c;
      return result;
    }
    out.push_back(static_cast<char>(b));
    i += length;
    ++result.characters;
  }
  result.offset = i;
  return result;
}

// Unlike GlyphsUtf8 it keeps control bytes: 0x0A stays a line end instead of turning into U+25D9.
std::string Utf8FromCp437Text(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size() + cp437.size() / 4);
  for (const char ch : cp437) {
    const auto b = static_cast<uint8_t>(ch);
    if (b < 0x80) {
      out.push_back(ch);
    } else {
      AppendGlyphUtf8(b, out);
    }
  }
  return out;
}

}  // namespace platform
