// The text utilities and whole-number parsing used by the line editor and the callers.
#include <gtest/gtest.h>

#include <string>

#include "console/input.h"
#include "console/text.h"

namespace {

TEST(TextUtilities, CaseChangesTouchOnlyAsciiLetters) {
  // The characters @ [ ` { stand directly beside the ranges A-Z and a-z in ASCII, so a range test
  // that is off by one would change one of them.
  const std::string mixed = "aZ09 \x84\x8E{}@[`";  // code page 437 umlauts stay as they are
  EXPECT_EQ(console::UpperCase(mixed), "AZ09 \x84\x8E{}@[`");
  EXPECT_EQ(console::LowerCase(mixed), "az09 \x84\x8E{}@[`");
}

// PadRight also cuts, so its result has exactly the width asked for. A negative repeat count gives
// an empty string.
TEST(TextUtilities, PadRepeatTrim) {
  EXPECT_EQ(console::PadRight("abc", 5), "abc  ");
  EXPECT_EQ(console::PadRight("abcdef", 4), "abcd");
  EXPECT_EQ(console::PadRight("abc", 0), "");
  EXPECT_EQ(console::RepeatChar('\xC4', 3), "\xC4\xC4\xC4");
  EXPECT_EQ(console::RepeatChar('x', -1), "");

  struct Case {
    const char* text;
    const char* right;
    const char* left;
  };
  const Case cases[] = {
      {"  a b  ", "  a b", "a b  "},
      {"    ", "", ""},
      {"", "", ""},
      {"\ta\t", "\ta\t", "\ta\t"},  // only spaces are trimmed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    // Both trims change their argument in place, so each one gets a fresh copy of the text.
    std::string right = c.text;
    console::TrimRight(right);
    EXPECT_EQ(right, c.right);
    std::string left = c.text;
    console::TrimLeft(left);
    EXPECT_EQ(left, c.left);
  }
}

TEST(TextUtilities, Clamp) {
  struct Case {
    int value, low, high, want;
  };
  const Case cases[] = {{5, 1, 10, 5}, {0, 1, 10, 1}, {11, 1, 10, 10}, {-5, -3, 3, -3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    int value = c.value;
    console::ClampInt(value, c.low, c.high);
    EXPECT_EQ(value, c.want);
    // The byte version runs only for values that an unsigned byte can hold; -5 would become 251 in
    // the cast.
    if (c.value >= 0 && c.low >= 0) {
      auto byte = static_cast<uint8_t>(c.value);
      console::ClampByte(byte, static_cast<uint8_t>(c.low), static_cast<uint8_t>(c.high));
      EXPECT_EQ(byte, c.want);
    }
  }
}

// TakeNumber removes leading blanks, the word after them and one following space from the text. A
// word that is no 16-bit number is removed too and yields 0: "12x 5" returns 0 and leaves "5". The
// result alone cannot tell a failure from a real zero.
TEST(TextUtilities, TakeNumber) {
  struct Case {
    const char* text;
    uint16_t value;
    const char* rest;
  };
  const Case cases[] = {
      {"  12 34", 12, "34"},
      {"abc", 0, ""},
      {"7", 7, ""},
      {"12x 5", 0, "5"},
      {"65535 1", 65535, "1"},
      {"65536 1", 0, "1"},  // does not fit 16 bits
      {"", 0, ""},
      {"   ", 0, ""},
      {"1  2", 1, " 2"},  // only one space goes with the number
      {"-3", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    std::string text = c.text;
    EXPECT_EQ(console::TakeNumber(text), c.value);
    EXPECT_EQ(text, c.rest);
  }
}

// Unlike TakeNumber, this accepts blanks around the number but nothing else in the text, and it
// reports failure separately, so "0" and "12x" can be told apart.
TEST(TextUtilities, ParseWholeNumber) {
  struct Case {
    const char* text;
    bool valid;
    uint16_t value;
  };
  const Case cases[] = {
      {"12", true, 12},    {" 12 ", true, 12}, {"007", true, 7},       {"0", true, 0},
      {"12x", false, 0},   {"", false, 0},     {"  ", false, 0},       {"1 2", false, 0},
      {"70000", false, 0}, {"+1", false, 0},   {"65535", true, 65535},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    // Starting from 99 shows that a failed parse stores 0 and does not leave the old value.
    uint16_t value = 99;
    EXPECT_EQ(console::ParseWholeNumber(c.text, value), c.valid);
    EXPECT_EQ(value, c.value);
  }
}

TEST(TextUtilities, BoundedTextCutsToCapacity) {
  console::BoundedText<12> name;
  // The name has 14 characters; the first 12 are kept and the rest dropped without an error.
  name.Assign("CATEGORYNAMEXX");
  EXPECT_EQ(name.View(), "CATEGORYNAME");
  EXPECT_EQ(name.length, 12);
  name.Assign("");
  EXPECT_TRUE(name.Empty());
}

}  // namespace
