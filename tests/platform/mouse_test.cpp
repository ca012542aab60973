// Mouse events: the terminal's reports (SGR, urxvt and the old form) decoded, the key-script
// notation, and the keyboard services that give them only to a read that asks for them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_script.h"
#include "platform/platform.h"
#include "platform/terminal/key_decoder.h"

namespace platform {
namespace {

// Turns a key code into one short text, so that each test can join what it got and compare it with
// a single string. A plain key is its character and scan code, "97:30" for a; a mouse event is its
// action word, then column before row.
std::string Shown(const KeyCode& key) {
  switch (key.mouse) {
    case MouseAction::None:
      return std::to_string(key.character) + ":" + std::to_string(key.scanCode);
    case MouseAction::Click:
      return "click " + std::to_string(key.column) + " " + std::to_string(key.row);
    case MouseAction::DoubleClick:
      return "dclick " + std::to_string(key.column) + " " + std::to_string(key.row);
    case MouseAction::WheelUp:
      return "wheelup " + std::to_string(key.column) + " " + std::to_string(key.row);
    case MouseAction::WheelDown:
      return "wheeldown " + std::to_string(key.column) + " " + std::to_string(key.row);
  }
  // No default above: this is reached only by a value outside the five cases.
  return "?";
}

// An empty want means that the report must yield no key at all, not even its bytes as typed
// characters.
TEST(MouseReports, DecodeClicksAndTheWheelAndNothingElse) {
  struct Case {
    const char* name;
    // A std::string with a given length, because one case carries a zero byte that would end a C
    // string early.
    std::string bytes;
    std::string want;
  };
  // SGR sends plain numbers and marks a release by a final m. The other two forms add 32 to the
  // button: in "\x1b[M Y%" the space is 32, button 0, Y is 89, column 57, and % is 37, row 5. The
  // urxvt button 96 is 64, wheel up. Bytes \x71 and \x3a give column 81 and row 26, just past the
  // 80 by 25 screen.
  const std::vector<Case> cases = {
      {"press of the first button", "\x1b[<0;10;5M", "click 10 5"},
      {"its release", "\x1b[<0;10;5m", ""},
      {"with Ctrl held", "\x1b[<16;80;25M", "click 80 25"},
      {"wheel up", "\x1b[<64;3;4M", "wheelup 3 4"},
      {"wheel down", "\x1b[<65;3;4M", "wheeldown 3 4"},
      {"another button", "\x1b[<2;3;4M", ""},
      {"motion", "\x1b[<32;3;4M", ""},
      {"a cell beyond 255", "\x1b[<0;300;4M", ""},
      {"a broken report", "\x1b[<0;3M", ""},
      {"keys around a report", "a\x1b[<0;1;2Mb", "97:30 click 1 2 98:48"},
      // The old form: three bytes of 32 + the value. A click at column 57 carries the byte Y.
      {"old form press", "\x1b[M Y%", "click 57 5"},
      {"old form release", "\x1b[M#Y%", ""},
      {"old form wheel", "\x1b[M`!!\x1b[Ma!!", "wheelup 1 1 wheeldown 1 1"},
      {"old form motion", "\x1b[M@Y%", ""},
      {"old form with Shift and Ctrl", "\x1b[M4Y%", "click 57 5"},
      {"old form beyond the screen", "\x1b[M \x71%\x1b[M Y\x3a", ""},
      {"old form beyond what it can count", std::string("\x1b[M \x00%", 6), ""},
      {"old form cells above 95", "\x1b[M \xff\xff", ""},
      {"old form around keys", "y\x1b[M Y%n", "121:21 click 57 5 110:49"},
      {"old form cut by a new sequence", "\x1b[M Y\x1b[A", "0:72"},
      // The urxvt form: decimal numbers, the button still counted from 32.
      {"urxvt press", "\x1b[32;57;5M", "click 57 5"},
      {"urxvt release", "\x1b[35;57;5M", ""},
      {"urxvt wheel", "\x1b[96;2;3M", "wheelup 2 3"},
      {"urxvt below 32", "\x1b[1;57;5M", ""},
      {"urxvt beyond the screen", "\x1b[32;81;5M", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new decoder for each case, so an unfinished report cannot run into the next one.
    KeyDecoder decoder;
    ResetKeyDecoder(decoder, {});
    std::vector<DecodedKey> keys;
    FeedKeyBytes(decoder, c.bytes, 0, keys);
    // Time moves from 0 to 1000 here, and whatever the decoder gives out for bytes still held
    // joins the same list, so leftovers of a cut report would show in the comparison.
    ExpireKeyBytes(decoder, 1000, keys);
    std::string got;
    for (const DecodedKey& key : keys) got += (got.empty() ? "" : " ") + Shown(key.code);
    EXPECT_EQ(got, c.want);
  }
}

TEST(MouseReports, KeyScriptNotation) {
  struct Case {
    const char* script;
    std::string want;  // the keys, or the error
  };
  // Both numbers are required, no third is taken, and cells count from 1 up to column 80. Names
  // match in any case, and extra blanks between the numbers are accepted.
  const Case cases[] = {
      {"<click 3 4>", "click 3 4"},
      {"<DClick 80 25>x", "dclick 80 25 120:45"},
      {"<wheelup 1 1><wheeldown 2  2>", "wheelup 1 1 wheeldown 2 2"},
      {"<click 0 4>", "key script: bad mouse cell \"<click 0 4>\" at position 1"},
      {"<click 81 1>", "key script: bad mouse cell \"<click 81 1>\" at position 1"},
      {"<click 3>", "key script: bad mouse cell \"<click 3>\" at position 1"},
      {"<click 3 4 5>", "key script: bad mouse cell \"<click 3 4 5>\" at position 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    KeyScript script;
    std::string error;
    std::string got;
    if (ParseKeyScript(c.script, script, error)) {
      for (const ScriptKey& key : script.keys) got += (got.empty() ? "" : " ") + Shown(key.key);
    } else {
      // The message takes the place of the keys, so a script that wrongly parses or wrongly fails
      // shows up in the same comparison.
      got = error;
    }
    EXPECT_EQ(got, c.want);
  }
}

TEST(MouseReports, OnlyAReadThatAsksForThemGetsThem) {
  std::string error;
  // The reads below take no script argument and each uses up part of this one, so their order
  // matters. ASSERT stops the test here if there is no script to read from.
  ASSERT_TRUE(StartScript("<click 1 2>a<wheelup 3 4><click 5 6>b", ScriptEnd::ReturnEsc, error));
  EXPECT_EQ(Shown(ReadKey()), "97:30");  // the click before it is passed over
  // The click passed over by ReadKey is gone: this read goes on after the a and does not return to
  // it.
  EXPECT_EQ(Shown(ReadKeyOrMouse()), "wheelup 3 4");
  EXPECT_EQ(Shown(ReadKeyOrMouse()), "click 5 6");
  // The read that accepts mouse events still returns plain keys.
  EXPECT_EQ(Shown(ReadKeyOrMouse()), "98:48");
}

}  // namespace
}  // namespace platform
