// Names of PC keys as the key viewer shows them.
#include "platform/keys.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using platform::KeyCode;

// Checks the names KeyName gives to key codes, the uniqueness of the entries in namedKeys, and the
// scan codes CharacterScanCode finds for characters. The name cases include codes with scan code
// 0, where the character alone has to decide.
TEST(Keys, NamesKeysAsTheKeyViewerShowsThem) {
  struct Case {
    KeyCode key;
    const char* name;
  };
  // Byte 8 shows the choice: scan code 14 makes it Backspace, 35 makes it Ctrl-H, and 0 falls back
  // to Backspace. A code without a name is shown by its number, as in Scan 250.
  const Case cases[] = {
      {{0, 94}, "Ctrl-F1"},    {{27, 1}, "Esc"},      {{27, 0}, "Esc"},
      {{65, 30}, "A"},         {{'a', 0}, "a"},       {{0, 45}, "Alt-X"},
      {{0, 15}, "Shift-Tab"},  {{9, 15}, "Tab"},      {{8, 14}, "Backspace"},
      {{8, 35}, "Ctrl-H"},     {{8, 0}, "Backspace"}, {{13, 28}, "Enter"},
      {{11, 37}, "Ctrl-K"},    {{11, 0}, "Ctrl-K"},   {{0, 132}, "Ctrl-PgUp"},
      {{0, 113}, "Alt-F10"},   {{0, 120}, "Alt-1"},   {{' ', 57}, "Space"},
      {{0x82, 0}, "\xC3\xA9"}, {{28, 43}, "Ctrl-\\"}, {{127, 14}, "Ctrl-Backspace"},
      {{0, 250}, "Scan 250"},  {{0, 83}, "Del"},      {{0, 68}, "F10"},
      {{0, 26}, "Alt-["},      {{0, 43}, "Alt-\\"},   {{0, 53}, "Alt-/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::KeyName(c.key), c.name);
  }
}

TEST(Keys, TableHasOneEntryPerCodeAndName) {
  std::set<std::pair<int, int>> codes;
  std::set<std::string> names;
  for (const platform::KeyInfo& info : platform::namedKeys) {
    SCOPED_TRACE(info.name);
    // The insert reports false when the pair is already in the set.
    EXPECT_TRUE(codes.insert({info.character, info.scanCode}).second);
    EXPECT_TRUE(names.insert(info.name).second);
    EXPECT_NE(info.scanCode, 0) << "every named key has its scan code";
  }
}

TEST(Keys, PrintableCharactersCarryTheirUsKeyboardScanCodes) {
  EXPECT_EQ(platform::CharacterScanCode('a'), 30);
  EXPECT_EQ(platform::CharacterScanCode('A'), 30);
  EXPECT_EQ(platform::CharacterScanCode('0'), 11);
  EXPECT_EQ(platform::CharacterScanCode('~'), 41);
  EXPECT_EQ(platform::CharacterScanCode('?'), 53);
  // An accented letter has no key on the US keyboard, hence 0.
  EXPECT_EQ(platform::CharacterScanCode(0x82), 0);
}

}  // namespace
