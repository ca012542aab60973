// Key-script notation: scripts to the keys they type, and bad scripts to their messages.
#include "platform/key_script.h"

#include <gtest/gtest.h>

#include "platform/keys.h"

namespace {

using platform::KeyCode;
using platform::KeyScript;
using platform::KeyTiming;
using platform::ParseKeyScript;

// Runs ParseKeyScript on good and bad scripts and checks the KeyScript or the error text it fills
// in. Codes reduces a parsed script to its key codes, so the notation test can ignore timing and
// dump marks, which have a test of their own. The last test goes the other way round, from the key
// table through KeyNotation and back through the parser.
std::vector<KeyCode> Codes(const KeyScript& script) {
  std::vector<KeyCode> codes;
  for (const auto& key : script.keys) codes.push_back(key.key);
  return codes;
}

TEST(KeyScript, TypesTheKeysOfTheNotation) {
  struct Case {
    const char* script;
    std::vector<KeyCode> keys;
  };
  // An empty script is valid and types nothing. In <A--> the first dash ends the modifier and the
  // second is the key. The lone byte 0x82 is not valid UTF-8 and stands for itself, giving the
  // same key as the two-byte form of that character.
  const Case cases[] = {
      {"", {}},
      {"aZ 1", {{'a', 30}, {'Z', 44}, {' ', 57}, {'1', 2}}},
      {"<Esc><Enter><BS><Tab>", {{27, 1}, {13, 28}, {8, 14}, {9, 15}}},
      {"<Up><Down><Left><Right>", {{0, 72}, {0, 80}, {0, 75}, {0, 77}}},
      {"<Home><End><PgUp><PgDn><Ins><Del>", {{0, 71}, {0, 79}, {0, 73}, {0, 81}, {0, 82}, {0, 83}}},
      {"<F1><F10><S-F1><C-F1><A-F3><A-F10>",
       {{0, 59}, {0, 68}, {0, 84}, {0, 94}, {0, 106}, {0, 113}}},
      {"<C-PgUp><C-PgDn><C-Home><C-End><C-Left><C-Right>",
       {{0, 132}, {0, 118}, {0, 119}, {0, 117}, {0, 115}, {0, 116}}},
      {"<A-x><A-X><A-q><A-m><A-1><A-0>", {{0, 45}, {0, 45}, {0, 16}, {0, 50}, {0, 120}, {0, 129}}},
      {"<C-k><C-K><C-a><C-z>", {{11, 37}, {11, 37}, {1, 30}, {26, 44}}},
      {"<S-Tab>", {{0, 15}}},
      // Names in any case; Alt wins over Ctrl, Ctrl over Shift; Shift of a cursor key types it.
      {"<esc><f2><c-s-f1><a-c-left><S-Up>", {{27, 1}, {0, 60}, {0, 94}, {0, 155}, {0, 72}}},
      {"<lt>>a<lt>", {{'<', 51}, {'>', 52}, {'a', 30}, {'<', 51}}},
      {"<Space><A-->", {{' ', 57}, {0, 130}}},
      // Line breaks are layout; UTF-8 is the code-page-437 character it shows.
      {"a\r\nb\n", {{'a', 30}, {'b', 48}}},
      {"\xC3\xA9\xE2\x95\x94", {{0x82, 0}, {0xC9, 0}}},
      {"\x82", {{0x82, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    KeyScript script;
    std::string error;
    ASSERT_TRUE(ParseKeyScript(c.script, script, error)) << error;
    EXPECT_EQ(Codes(script), c.keys);
  }
}

// Marks wait for the key that follows them: the first dump goes to a, the wait of 250 to b, two
// dumps and the poll of 3 to Esc. The last dump has no key after it and is counted in dumpsAfter.
TEST(KeyScript, AttachesMarksToTheNextKey) {
  KeyScript script;
  std::string error;
  ASSERT_TRUE(ParseKeyScript("<dump>a<wait 250>b<dump><dump><poll 3><Esc><dump>", script, error))
      << error;
  ASSERT_EQ(script.keys.size(), 3u);
  EXPECT_EQ(script.keys[0].dumpsBefore, 1u);
  EXPECT_EQ(script.keys[0].timing, KeyTiming::Normal);
  EXPECT_EQ(script.keys[1].timing, KeyTiming::Wait);
  EXPECT_EQ(script.keys[1].amount, 250u);
  // The dump before a must not carry over to b.
  EXPECT_EQ(script.keys[1].dumpsBefore, 0u);
  EXPECT_EQ(script.keys[2].timing, KeyTiming::Poll);
  EXPECT_EQ(script.keys[2].amount, 3u);
  EXPECT_EQ(script.keys[2].dumpsBefore, 2u);
  EXPECT_EQ(script.dumpsAfter, 1u);
  // Modifier bits come with the key for the shift flags.
  ASSERT_TRUE(ParseKeyScript("<A-x><C-k><S-Up>", script, error)) << error;
  // The same script object is parsed into twice; finding A-x at index 0 shows that the second
  // parse replaced the earlier keys.
  EXPECT_EQ(script.keys[0].shift, platform::shiftAlt);
  EXPECT_EQ(script.keys[1].shift, platform::shiftCtrl);
  EXPECT_EQ(script.keys[2].shift, platform::shiftLeftShift);
}

// A paste is one key of the script holding its text: every byte up to </paste>, line ends and
// control bytes included, UTF-8 as the code page's characters; an empty one types nothing.
TEST(KeyScript, APasteHoldsItsText) {
  struct Case {
    const char* script;
    std::vector<std::string> pastes;  // per key: its paste, empty for a plain key
  };
  const Case cases[] = {
      {"a<paste>b\r\nc<Esc>\t</paste>d", {"", "b\r\nc<Esc>\t", ""}},
      {"<PASTE>\xC3\xA9\xff</Paste>", {"\x82\xff"}},
      {"<paste></paste>x", {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    KeyScript script;
    std::string error;
    ASSERT_TRUE(ParseKeyScript(c.script, script, error)) << error;
    std::vector<std::string> pastes;
    for (const auto& key : script.keys) pastes.push_back(key.paste);
    EXPECT_EQ(pastes, c.pastes);
  }
}

TEST(KeyScript, NamesTheBadTokenAndItsPosition) {
  struct Case {
    const char* script;
    const char* error;
  };
  const Case cases[] = {
      {"ab<Foo>", "key script: unknown key \"<Foo>\" at position 3"},
      {"<>", "key script: unknown key \"<>\" at position 1"},
      {"x<Esc", "key script: unclosed \"<Esc\" at position 2"},
      {"<C-F1>\n<A-Enterr>", "key script: unknown key \"<A-Enterr>\" at position 8"},
      {"<S-a>", "key script: no such key combination \"<S-a>\" at position 1"},
      {"<C-Space>", "key script: no such key combination \"<C-Space>\" at position 1"},
      {"<wait>", "key script: bad count \"<wait>\" at position 1"},
      {"<wait 12x>", "key script: bad count \"<wait 12x>\" at position 1"},
      {"<wait 99999999999>", "key script: bad count \"<wait 99999999999>\" at position 1"},
      {"<poll 0>", "key script: bad count \"<poll 0>\" at position 1"},
      {"<wait 5><poll 2>a", "key script: second timing for one key \"<poll 2>\" at position 9"},
      {"a\xE2\x82\xAC",
       "key script: character not in code page 437 \"\xE2\x82\xAC\" at position 2"},
      {"a<paste>bc", "key script: unclosed paste \"<paste>bc\" at position 2"},
      {"<paste>b\xE2\x82\xAC</paste>",
       "key script: character not in code page 437 \"\xE2\x82\xAC\" at position 9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    KeyScript script;
    std::string error;
    EXPECT_FALSE(ParseKeyScript(c.script, script, error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(KeyScript, EveryNamedKeyRoundTripsThroughItsNotation) {
  for (const platform::KeyInfo& info : platform::namedKeys) {
    SCOPED_TRACE(info.name);
    // The entry's shift flags are left out, so KeyNotation has to find the modifiers from the two
    // codes alone.
    const KeyCode code{info.character, info.scanCode};
    const std::string notation = platform::KeyNotation(code);
    KeyScript script;
    std::string error;
    ASSERT_TRUE(ParseKeyScript(notation, script, error)) << notation << ": " << error;
    // A name written without its brackets would still parse, but as several plain characters.
    ASSERT_EQ(script.keys.size(), 1u);
    // Ctrl-[ and the like type the same byte as Esc; the byte is what must survive.
    EXPECT_EQ(script.keys[0].key.character, code.character);
    // Keys with character 0 differ only in their scan code, so for them it must survive too.
    if (code.character == 0) {
      EXPECT_EQ(script.keys[0].key.scanCode, code.scanCode);
    }
  }
}

}  // namespace
