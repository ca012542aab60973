// UTF-8 text files and code page 437: detection, conversion with its two failures, and the exact
// way back.
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the recognition of UTF-8, its conversion to code page 437 and the way back for all 256
// byte values. Conversion stops at the first character it can't convert and keeps the output made
// so far, so the tests compare status, text and count together. This callback allows every control
// byte to stand for its glyph; with nullptr in its place such glyphs are refused.
bool AnyControlIsText(uint8_t) {
  return true;
}

TEST(Codepage, DetectsUtf8Text) {
  struct Case {
    const char* name;
    std::string text;
    bool utf8;
  };
  // The answer is true only if the text is valid and holds something beyond ASCII. Plain ASCII
  // gives false because it reads the same in both encodings.
  const Case cases[] = {
      {"accented letter", "caf\xC3\xA9", true},
      {"box drawing", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97", true},
      {"byte-order mark and ASCII", "\xEF\xBB\xBFplain", true},
      {"plain ASCII needs nothing", "plain\r\n", false},
      {"a code-page-437 byte", "caf\x82", false},
      {"overlong form", "\xC0\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"past U+10FFFF", "\xF4\x90\x80\x80", false},
      {"cut at the end", "caf\xC3", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::IsUtf8Text(c.text), c.utf8);
  }
  // A character cut by the end of a block is checked with the next one.
  platform::Utf8Detector detector;
  platform::FeedUtf8Detector(detector, "caf\xE2\x95");
  platform::FeedUtf8Detector(detector, "\x94 ok");
  EXPECT_TRUE(platform::IsUtf8Text(detector));
}

TEST(Codepage, ConvertsUtf8ToCodePage437) {
  struct Case {
    const char* name;
    std::string utf8;
    bool controlsAsText;
    platform::Utf8Status status;
    std::string out;
    // Counts characters, not bytes: the first row has 11 bytes of UTF-8 and 7 characters. On
    // failure it counts those converted before the bad one.
    std::size_t characters;
    // Names the character that has no form in the code page; the rows for success and for invalid
    // bytes expect 0.
    char32_t codePoint;
  };
  using platform::Utf8Status;
  const Case cases[] = {
      {"letters and box drawing", "caf\xC3\xA9 \xE2\x95\x91\xC2\xA0", false, Utf8Status::Ok,
       "caf\x82 \xBA\xFF", 7, 0},
      {"ASCII control bytes stay", "a\tb\x7F", false, Utf8Status::Ok, "a\tb\x7F", 4, 0},
      {"no form", "ab\xE2\x82\xAC", false, Utf8Status::NoForm, "ab", 2, 0x20AC},
      {"a control glyph is refused by default", "x\xE2\x99\xAA", false, Utf8Status::NoForm, "x", 1,
       0x266A},
      {"a control glyph where it may be text", "x\xE2\x99\xAA\xE2\x8C\x82", true, Utf8Status::Ok,
       "x\r\x7F", 3, 0},
      {"not UTF-8", "ab\xC3(", false, Utf8Status::Invalid, "ab", 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out;
    const platform::Utf8Conversion r =
        platform::Cp437FromUtf8(c.utf8, out, c.controlsAsText ? AnyControlIsText : nullptr);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(r.characters, c.characters);
    EXPECT_EQ(r.codePoint, c.codePoint);
  }
  std::string out;
  // The last argument limits the number of characters, so the third letter is left unconverted and
  // the status is not looked at.
  EXPECT_EQ(platform::Cp437FromUtf8("\xC3\xA9\xC3\xA9\xC3\xA9", out, nullptr, 2).characters, 2u);
  EXPECT_EQ(out, "\x82\x82");
}

TEST(Codepage, EveryByteComesBackFromUtf8) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string utf8 = platform::Utf8FromCp437Text(all);
  EXPECT_TRUE(platform::IsUtf8Text(utf8));
  EXPECT_EQ(utf8.substr(0, 128), all.substr(0, 128));  // controls stay the file's own
  std::string back;
  // No callback is needed: control bytes went out as themselves, not as glyphs, and come back as
  // ASCII.
  EXPECT_EQ(platform::Cp437FromUtf8(utf8, back).status, platform::Utf8Status::Ok);
  EXPECT_EQ(back, all);
}

}  // namespace
