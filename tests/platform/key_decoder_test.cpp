// Key decoder: terminal byte strings (with their arrival times) to PC key codes.
#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace platform {
namespace {

// One timed piece of input: bytes that arrive at a time (ms).
struct Chunk {
  // May end anywhere, even inside an escape sequence or a UTF-8 character, or be empty; the
  // decoder has to carry the unfinished part over to the next chunk.
  std::string bytes;
  // The clock is simulated: no test sleeps, and a delay is just the difference between two of
  // these values.
  uint64_t atMs = 0;
};

// Runs the decoder over the chunks and settles it at settleMs; returns the keys as text such as
// "0:59 27:1" (character:scan for each key), without the mouse events; a paste shows as
// paste[TEXT] with its bytes outside printable ASCII as \xHH.
std::string Decode(const std::vector<Chunk>& chunks, uint64_t settleMs,
                   KeyDecoderOptions options = {}) {
  // A fresh decoder for each call, so bytes left pending by one case cannot change the next.
  KeyDecoder decoder;
  ResetKeyDecoder(decoder, std::move(options));
  std::vector<DecodedKey> keys;
  for (const Chunk& chunk : chunks) FeedKeyBytes(decoder, chunk.bytes, chunk.atMs, keys);
  // Feeding alone leaves a trailing ESC or a cut-off sequence pending, since more bytes could
  // still follow. This call tells the decoder what time it is now: a lone ESC from time 0 comes
  // out as "27:1" when settled at 40 and is still missing at 10.
  ExpireKeyBytes(decoder, settleMs, keys);
  std::string out;
  for (const DecodedKey& key : keys) {
    if (key.code.mouse != MouseAction::None) continue;  // not a key (mouse_test.cpp)
    if (!out.empty()) out += ' ';
    if (!key.paste.empty()) {
      out += "paste[";
      for (const char ch : key.paste) {
        // Plain char may be signed. Without the cast a byte such as 0x82 would turn negative,
        // print as more than two hex digits and fail the range test below.
        const auto b = static_cast<uint8_t>(ch);
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", b);
        // A backslash in the paste is not itself escaped, so it would look like the start of an
        // escape here; the pasted texts in these tests contain none.
        out += b >= 0x20 && b < 0x7F ? std::string(1, ch) : std::string(hex);
      }
      out += "]";
      continue;
    }
    out += std::to_string(key.code.character) + ":" + std::to_string(key.code.scanCode);
  }
  return out;
}

// The expected text for a key without a character: the PC gives it character 0 and tells it apart
// by scan code alone, so Ext(59) is "0:59", the F1 key.
std::string Ext(int scan) {
  return "0:" + std::to_string(scan);
}

// The bytes are a std::string, not a char pointer, so that a case can hold a NUL, as Ctrl-Space
// does. An empty want means that no key may come out.
struct Case {
  const char* name;
  std::string bytes;
  std::string want;
};

// Every key of the PC table in the forms xterm-compatible terminals and tmux send.
TEST(KeyDecoder, XtermAndTmuxForms) {
  // Not const, unlike the other tables, because the loop below appends the modified function keys.
  std::vector<Case> cases = {
      {"F1", "\x1bOP", Ext(59)},
      {"F2", "\x1bOQ", Ext(60)},
      {"F3", "\x1bOR", Ext(61)},
      {"F4", "\x1bOS", Ext(62)},
      {"F5", "\x1b[15~", Ext(63)},
      {"F6", "\x1b[17~", Ext(64)},
      {"F7", "\x1b[18~", Ext(65)},
      {"F8", "\x1b[19~", Ext(66)},
      {"F9", "\x1b[20~", Ext(67)},
      {"F10", "\x1b[21~", Ext(68)},
      {"F11", "\x1b[23~", Ext(133)},
      {"F12", "\x1b[24~", Ext(134)},
      {"Home", "\x1b[H", Ext(71)},
      {"Home tmux", "\x1b[1~", Ext(71)},
      {"Home smkx", "\x1bOH", Ext(71)},
      {"Up", "\x1b[A", Ext(72)},
      {"Up smkx", "\x1bOA", Ext(72)},
      {"PgUp", "\x1b[5~", Ext(73)},
      {"Left", "\x1b[D", Ext(75)},
      {"Right", "\x1b[C", Ext(77)},
      {"End", "\x1b[F", Ext(79)},
      {"End tmux", "\x1b[4~", Ext(79)},
      {"End smkx", "\x1bOF", Ext(79)},
      {"Down", "\x1b[B", Ext(80)},
      {"PgDn", "\x1b[6~", Ext(81)},
      {"Ins", "\x1b[2~", Ext(82)},
      {"Del", "\x1b[3~", Ext(83)},
      {"Ctrl-Left", "\x1b[1;5D", Ext(115)},
      {"Ctrl-Right", "\x1b[1;5C", Ext(116)},
      {"Ctrl-End", "\x1b[1;5F", Ext(117)},
      {"Ctrl-PgDn", "\x1b[6;5~", Ext(118)},
      {"Ctrl-Home", "\x1b[1;5H", Ext(119)},
      {"Ctrl-PgUp", "\x1b[5;5~", Ext(132)},
      {"Shift-Tab", "\x1b[Z", Ext(15)},
      {"Alt-Up", "\x1b[1;3A", Ext(152)},
      {"Ctrl-Del", "\x1b[3;5~", Ext(147)},
      {"Shift-Up keeps the arrow", "\x1b[1;2A", Ext(72)},
      {"Ctrl+Shift+F1 is Ctrl-F1", "\x1b[1;6P", Ext(94)},
      {"Ctrl+Alt+F1 is Alt-F1", "\x1b[1;7P", Ext(104)},
      {"Konsole SS3 with modifier", "\x1bO5P", Ext(94)},
      {"kitty F3", "\x1b[13~", Ext(61)},
      {"kitty unmodified F1", "\x1b[P", Ext(59)},
  };
  // The last byte tells F1 to F4 apart, while F5 to F10 differ by the number before the tilde.
  const char finals[] = {'P', 'Q', 'R', 'S'};
  // The numbering has a gap: F5 is 15 but F6 is 17. They are therefore listed rather than
  // computed.
  const char* numbers[] = {"15", "17", "18", "19", "20", "21"};
  for (int i = 0; i < 10; ++i) {
    // The modifier digit is 1 plus a sum of Shift 1, Alt 2 and Ctrl 4, so 2 is Shift, 5 is Ctrl
    // and 3 is Alt. Each base is the scan code of F1 with that modifier, and the ten keys follow
    // on in order. For i = 4 and '5' the sequence is ESC [15;5~, Ctrl-F5, with scan code 94 + 4 =
    // 98.
    for (const auto& [modifier, base] : {std::pair{'2', 84}, {'5', 94}, {'3', 104}}) {
      // The std::string is needed in both branches: adding a char to a bare literal would move the
      // pointer instead of joining text.
      std::string seq = i < 4 ? std::string("\x1b[1;") + modifier + finals[i]
                              : std::string("\x1b[") + numbers[i - 4] + ";" + modifier + "~";
      cases.push_back({"modified F key", seq, Ext(base + i)});
    }
  }
  for (const Case& c : cases) {
    // Dropping the first byte, which is ESC in every case here, keeps a failure message from
    // sending a live sequence to the terminal. The rest still shows which modified F key failed,
    // as those cases share one name.
    SCOPED_TRACE(std::string(c.name) + " " + c.bytes.substr(1));
    EXPECT_EQ(Decode({{c.bytes, 0}}, 1000), c.want);
  }
}

// rxvt, the Linux console and PuTTY number keys differently; the Shift-F numbering of
// CSI 23~ and CSI 24~ follows the terminal kind.
TEST(KeyDecoder, RxvtLinuxConsoleAndVt220Forms) {
  // The rxvt cases mark Ctrl with a final ^ or a lower-case letter after ESC O, and Shift with a
  // final $, instead of a modifier number. Shift-PgUp gives the plain PgUp code 73, just as
  // Shift-Up keeps the arrow's code in the xterm forms.
  const std::vector<Case> cases = {
      {"rxvt F1", "\x1b[11~", Ext(59)},
      {"rxvt F4", "\x1b[14~", Ext(62)},
      {"rxvt Home", "\x1b[7~", Ext(71)},
      {"rxvt End", "\x1b[8~", Ext(79)},
      {"rxvt Ctrl-Home", "\x1b[7^", Ext(119)},
      {"rxvt Ctrl-End", "\x1b[8^", Ext(117)},
      {"rxvt Ctrl-PgUp", "\x1b[5^", Ext(132)},
      {"rxvt Ctrl-PgDn", "\x1b[6^", Ext(118)},
      {"rxvt Ctrl-Left", "\x1bOd", Ext(115)},
      {"rxvt Ctrl-Right", "\x1bOc", Ext(116)},
      {"rxvt Shift-F3", "\x1b[25~", Ext(86)},
      {"rxvt Shift-F10", "\x1b[34~", Ext(93)},
      {"rxvt Shift-PgUp", "\x1b[5$", Ext(73)},
      {"rxvt Ctrl-F1", "\x1b[11^", Ext(94)},
      {"rxvt Alt-Up via ESC ESC", "\x1b\x1b[A", Ext(152)},
      {"linux F1", "\x1b[[A", Ext(59)},
      {"linux F5", "\x1b[[E", Ext(63)},
      {"keypad 7 in application mode", "\x1bOw", "55:8"},
      {"keypad Enter", "\x1bOM", "13:28"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Decode({{c.bytes, 0}}, 1000), c.want);
  }
  // The same two sequences mean Shift-F1 and Shift-F2 (84, 85) with this option and F11 and F12
  // (133, 134) without it. The bytes alone cannot decide, so both readings are checked.
  KeyDecoderOptions vt220;
  vt220.vt220ShiftFunctionKeys = true;
  EXPECT_EQ(Decode({{"\x1b[23~\x1b[24~", 0}}, 1000, vt220), Ext(84) + " " + Ext(85));
  EXPECT_EQ(Decode({{"\x1b[23~\x1b[24~", 0}}, 1000), Ext(133) + " " + Ext(134));
}

// kitty's CSI u and xterm's modifyOtherKeys forms give the same codes as the legacy bytes.
TEST(KeyDecoder, KittyAndModifyOtherKeysForms) {
  // In the u form the character code comes first and the modifier second: 113;3 is q with Alt. A
  // part after a colon is the event type, and 3 is a release; counting it would give each key
  // twice. The 27;modifier;code~ form has them the other way round: 27;5;9 is Ctrl with character
  // 9, Tab.
  const std::vector<Case> cases = {
      {"kitty Alt-q", "\x1b[113;3u", Ext(16)},
      {"kitty Ctrl-a", "\x1b[97;5u", "1:30"},
      {"kitty Esc", "\x1b[27u", "27:1"},
      {"kitty Shift-a", "\x1b[97;2u", "65:30"},
      {"kitty key release ignored", "\x1b[97;5:3u", ""},
      {"modifyOtherKeys Ctrl-Tab", "\x1b[27;5;9~", Ext(148)},
      {"modifyOtherKeys Alt-1", "\x1b[27;3;49~", Ext(120)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Decode({{c.bytes, 0}}, 1000), c.want);
  }
}

// Ordinary bytes: control keys reach the program as DOS had them, typed UTF-8 becomes the
// code-page-437 byte, characters the code page lacks are dropped.
TEST(KeyDecoder, OrdinaryBytesAndUtf8) {
  // Characters outside ASCII come with scan code 0: e acute is code-page byte 130. Where something
  // is dropped, a letter follows it, to show that the decoder loses the bad bytes only: after a
  // lone lead byte 0xC3 the z is still a key.
  const std::vector<Case> cases = {
      {"Ctrl-C", "\x03", "3:46"},
      {"Ctrl-S", "\x13", "19:31"},
      {"Ctrl-Q", "\x11", "17:16"},
      {"Ctrl-Z", "\x1a", "26:44"},
      {"Enter", "\r", "13:28"},
      {"Backspace DEL", "\x7f", "8:14"},
      {"Backspace BS", "\x08", "8:14"},
      {"Tab", "\t", "9:15"},
      {"letters", "aZ", "97:30 90:44"},
      {"e acute", "\xc3\xa9", "130:0"},
      {"box drawing", "\xe2\x95\x94", "201:0"},
      {"emoji dropped", "\xf0\x9f\x98\x80x", "120:45"},
      {"stray continuation dropped", "\x80y", "121:21"},
      {"broken UTF-8 then a letter", "\xc3z", "122:44"},
      {"Ctrl-Space", std::string(1, '\0'), Ext(3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Decode({{c.bytes, 0}}, 1000), c.want);
  }
}

// Esc, Alt and the delay: Esc followed within the delay by a letter is Alt-letter; after the
// delay it is Esc and the letter. Sequences split over reads within the delay still decode.
TEST(KeyDecoder, EscapeTimingAndSplitSequences) {
  // Unlike Case, this one sets its own settle time, so a case can look at the decoder before the
  // Esc delay has run out.
  struct TimedCase {
    const char* name;
    std::vector<Chunk> chunks;
    uint64_t settle;
    std::string want;
  };
  // The default Esc delay is 35 ms, as the deadline check in ExtraSequencesAndShiftFlags shows, so
  // x at 20 joins the ESC and x at 60 does not. In the empty-read case the wait must count from
  // the bytes at 0, not from the empty read at 200: were the sequence still open at 310, the "a"
  // would be swallowed as its final byte.
  const std::vector<TimedCase> cases = {
      {"Alt-x in one read", {{"\x1bx", 0}}, 1000, Ext(45)},
      {"Alt-X upper case", {{"\x1bX", 0}}, 1000, Ext(45)},
      {"Alt-x within the delay", {{"\x1b", 0}, {"x", 20}}, 1000, Ext(45)},
      {"Esc then x after the delay", {{"\x1b", 0}, {"x", 60}}, 1000, "27:1 120:45"},
      {"lone Esc after the delay", {{"\x1b", 0}}, 40, "27:1"},
      {"lone Esc not yet", {{"\x1b", 0}}, 10, ""},
      {"Esc Esc is two Esc keys", {{"\x1b\x1b", 0}}, 1000, "27:1 27:1"},
      {"Esc Esc Esc", {{"\x1b\x1b\x1b", 0}}, 1000, "27:1 27:1 27:1"},
      {"Esc Esc x", {{"\x1b\x1bx", 0}}, 1000, "27:1 " + Ext(45)},
      {"Esc then an arrow", {{"\x1b\x1b[B", 0}}, 1000, Ext(160)},
      {"split CSI", {{"\x1b[1;", 0}, {"5D", 5}}, 1000, Ext(115)},
      {"split after ESC", {{"\x1b", 0}, {"[6~", 10}}, 1000, Ext(81)},
      {"Alt-[ after the delay", {{"\x1b[", 0}}, 1000, Ext(26)},
      {"Alt-Backspace", {{"\x1b\x7f", 0}}, 1000, Ext(14)},
      {"Alt-Enter", {{"\x1b\r", 0}}, 1000, Ext(28)},
      {"Alt with an accented letter gives the letter", {{"\x1b\xc3\xa9", 0}}, 1000, "130:0"},
      {"an empty read does not extend the wait for the rest",
       {{"\x1b[1;", 0}, {"", 200}, {"a", 310}},
       1000,
       "97:30"},
  };
  for (const TimedCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Decode(c.chunks, c.settle), c.want);
  }
  // With the default delay an x after 100 ms would be a key of its own, following Esc; at 200 ms
  // it is still Alt-x.
  KeyDecoderOptions slow;
  slow.escDelayMs = 200;
  EXPECT_EQ(Decode({{"\x1b", 0}, {"x", 100}}, 1000, slow), Ext(45)) << "ESCDELAY widens it";
}

// Unknown, broken and over-long sequences are consumed whole; nothing of them leaks as keys,
// and the key after them still decodes.
TEST(KeyDecoder, GarbageNeverLeaksAsKeys) {
  // Most cases end in a letter that must come out alone: too short a skip would leak parameter
  // bytes as keys, too long a one would eat the letter. An old-form mouse report has three raw
  // bytes after ESC [M, here blank, Y and %, which look like typed text. Decode leaves mouse
  // events out, so a report recognised as one also shows as nothing.
  const std::vector<Case> cases = {
      {"unknown CSI final", "\x1b[99za", "97:30"},
      {"unknown tilde number", "\x1b[99~a", "97:30"},
      {"cursor report with private marker", "\x1b[?1;2ca", "97:30"},
      {"mouse report", "\x1b[<0;10;5Ma", "97:30"},
      {"old-form mouse reports, whose bytes are printable", "\x1b[M Y%\x1b[M#Y%a", "97:30"},
      {"urxvt mouse report", "\x1b[32;57;5M\x1b[35;57;5Ma", "97:30"},
      {"intermediate byte", "\x1b[1 qa", "97:30"},
      {"marker byte inside the parameters", "\x1b[9?1;5ua", "97:30"},
      {"keypad centre, which the PC gives no code for", "\x1b[E\x1b[1;5Ea", "97:30"},
      {"ESC breaks a sequence", "\x1b[1;5\x1b[A", Ext(72)},
      {"control byte breaks a sequence", "\x1b[12\rb", "13:28 98:48"},
      {"over-long parameters", "\x1b[" + std::string(200, '1') + "~c", "99:46"},
      {"unknown SS3", "\x1bOzd", "100:32"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Decode({{c.bytes, 0}}, 1000), c.want);
  }
  // An "e" could end this sequence, so it comes out as a key only if the decoder gave up the old
  // bytes before reading the new one.
  EXPECT_EQ(Decode({{"\x1b[1;5", 0}, {"e", 2000}}, 3000), "101:18")
      << "an unfinished sequence is dropped once its time is up";
  // Two of the three raw bytes have arrived, so without the time limit the "y" would be taken as
  // the third.
  EXPECT_EQ(Decode({{"\x1b[M Y", 0}, {"y", 2000}}, 3000), "121:21")
      << "so is an old-form mouse report cut short; the key after it counts";
}

// Terminal-specific strings from terminfo are used for sequences the grammar does not know,
// and a decoded key carries the shift flags of its modifiers.
TEST(KeyDecoder, ExtraSequencesAndShiftFlags) {
  KeyDecoderOptions options;
  // The grammar alone has no meaning for this sequence; the entry maps it to Ctrl-F6, so the scan
  // code is 94 + 5 = 99.
  options.extraSequences.push_back({"\x1b[200z", TermKey::F6, modCtrl});
  EXPECT_EQ(Decode({{"\x1b[200z", 0}}, 1000, options), Ext(99));

  // Used directly, as the text that Decode returns does not show the shift flags.
  KeyDecoder decoder;
  ResetKeyDecoder(decoder, {});
  std::vector<DecodedKey> keys;
  // No ExpireKeyBytes follows: complete sequences must give their keys at once, and ESC with a
  // letter in the same read counts as complete.
  FeedKeyBytes(decoder, "\x1b[1;2D\x1b[1;5C\x1bq", 0, keys);
  ASSERT_EQ(keys.size(), 3u);
  // The sequence says only that Shift was down, not which one; it is reported as the left Shift.
  EXPECT_EQ(keys[0].shiftFlags, shiftLeftShift);
  EXPECT_EQ(keys[1].shiftFlags, shiftCtrl);
  EXPECT_EQ(keys[2].shiftFlags, shiftAlt);
  // Zero means that nothing is pending and no timer is needed.
  EXPECT_EQ(KeyDecoderDeadline(decoder), 0u);
  FeedKeyBytes(decoder, "\x1b", 100, keys);
  // The ESC came at 100 and the default delay is 35 ms. The deadline is a point in time, not a
  // remaining wait.
  EXPECT_EQ(KeyDecoderDeadline(decoder), 135u);
}

// How reads split the input must not matter while the pieces come within the Esc delay: random
// streams of key sequences, garbage and text decode the same in one read and in random pieces.
TEST(KeyDecoder, SplitReadsDecodeAsOneRead) {
  // The set mixes sequences that are prefixes of one another, raw mouse bytes, multi-byte
  // characters and a whole paste, since a cut inside any of these needs a different kind of
  // pending state.
  const std::vector<std::string> pieces = {"\x1b[1;5P",
                                           "\x1b[15~",
                                           "\x1bOP",
                                           "\x1b[A",
                                           "\x1bq",
                                           "\x1b\x1b[B",
                                           "\x1b[[C",
                                           "\x1b[7^",
                                           "a",
                                           "\xc3\xa9",
                                           "\x1b[99z",
                                           "\x1b[<0;1;2M",
                                           "\r",
                                           "\x7f",
                                           "\x1b[27;5;9~",
                                           "\x1b[113;3u",
                                           "\x1b[?1;2c",
                                           "\x03",
                                           "\xe2\x95\x94",
                                           "\x1b[5$",
                                           "\x1b[M Y%",
                                           "\x1b[32;57;5M",
                                           "\x1b[200~a\x1b[A\r\xc3\xa9\x1b[201~"};
  // A fixed seed makes a failing round repeatable. The standard fixes this generator's output, and
  // plain remainders are used because the results of the library's distributions may differ
  // between implementations.
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    std::string stream;
    const int count = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < count; ++i) stream += pieces[random() % pieces.size()];
    // One stream in five or so gets a random last byte, which can be an ESC or a UTF-8 lead byte
    // and so leave the stream unfinished.
    if (random() % 5 == 0) stream.push_back(static_cast<char>(random() % 256));
    // Settling at 10000 lies far beyond the last chunk: a stream has at most 229 bytes, which at
    // one byte every 3 ms takes under 700 ms. Both runs thus end with all waits over.
    const std::string whole = Decode({{stream, 0}}, 10000);
    std::vector<Chunk> chunks;
    std::size_t at = 0;
    uint64_t time = 0;
    while (at < stream.size()) {
      // One to four bytes, so cuts fall inside sequences and characters; substr shortens the last
      // piece by itself.
      const std::size_t n = 1 + random() % 4;
      chunks.push_back({stream.substr(at, n), time});
      at += n;
      time += 3;  // well within the Esc delay
    }
    SCOPED_TRACE("round " + std::to_string(round));
    EXPECT_EQ(Decode(chunks, 10000), whole);
  }
}

// Between ESC [ 200 ~ and ESC [ 201 ~ the bytes are a pasted text: no byte of it is a key or
// starts a sequence; UTF-8 becomes code page 437 as when typed.
TEST(KeyDecoder, BracketedPasteIsTextNotKeys) {
  // An empty paste must add no entry at all: Decode would print one with no text as an ordinary
  // key in front of the x. In the case with an ESC before the end marker, that ESC belongs to the
  // text and only the second one starts the marker.
  const std::vector<Case> cases = {
      {"plain text", "\x1b[200~hello\x1b[201~", "paste[hello]"},
      {"line ends, tabs and control bytes as they are", "\x1b[200~a\rb\n\tc\x0b\x19\x03\x1b[201~",
       "paste[a\\x0Db\\x0A\\x09c\\x0B\\x19\\x03]"},
      {"escape sequences inside, and a start of the end marker", "\x1b[200~\x1b[A\x1b[20x\x1b[201~",
       "paste[\\x1B[A\\x1B[20x]"},
      {"the end marker after an ESC", "\x1b[200~\x1b\x1b[201~", "paste[\\x1B]"},
      {"UTF-8 and what the code page lacks",
       "\x1b[200~\xc3\xa9\xe2\x95\x94\xe2\x82\xac\xff!\x1b[201~", "paste[\\x82\\xC9!]"},
      {"keys around it", "a\x1b[200~p\x1b[201~b", "97:30 paste[p] 98:48"},
      {"an empty paste", "\x1b[200~\x1b[201~x", "120:45"},
      {"an end marker outside a paste", "\x1b[201~x", "120:45"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Settling after only 1 ms shows that the end marker completes a paste by itself, without
    // waiting for a time limit.
    EXPECT_EQ(Decode({{c.bytes, 0}}, 1), c.want);
  }
  // The ESC [20 could have been the start of the end marker and was held back; when the wait runs
  // out it is returned to the text, and the x that comes later is a key again.
  EXPECT_EQ(Decode({{"\x1b[200~abc\x1b[20", 0}, {"x", 5000}}, 6000), "paste[abc\\x1B[20] 120:45")
      << "a paste whose end never comes ends after a while with what came";
  // The end marker is also split over the last two reads here, and must still be recognised.
  EXPECT_EQ(Decode({{"\x1b[200~ab", 0}, {"c\x1b[2", 1500}, {"01~", 3000}}, 6000), "paste[abc]")
      << "each byte that comes restarts that wait";

  // Ten bytes over the limit, so the first entry must be exactly full and the second hold the ten
  // left over.
  const std::string big(pastePieceBytes + 10, 'q');
  KeyDecoder decoder;
  ResetKeyDecoder(decoder, {});
  std::vector<DecodedKey> keys;
  FeedKeyBytes(decoder, "\x1b[200~" + big + "\x1b[201~", 0, keys);
  ASSERT_EQ(keys.size(), 2u) << "a paste longer than a piece comes in pieces";
  EXPECT_EQ(keys[0].paste.size(), pastePieceBytes);
  EXPECT_EQ(keys[1].paste, "qqqqqqqqqq");

  struct KeyCase {
    uint8_t character;
    DecodedKey want;
  };
  // Each wanted key is the character with its scan code, the shift flags and an empty paste. Enter
  // and Tab have keys of their own and carry no flag, while 0x0b can only be typed as Ctrl-K and
  // 0x1b is likewise given with Ctrl. A character with no key, such as 0x82, has scan code 0.
  for (const KeyCase& c : std::vector<KeyCase>{{'a', {{'a', 30}, 0, {}}},
                                               {'\r', {{13, 28}, 0, {}}},
                                               {'\t', {{9, 15}, 0, {}}},
                                               {0x1b, {{27, 1}, shiftCtrl, {}}},
                                               {0x0b, {{11, 37}, shiftCtrl, {}}},
                                               {0x82, {{0x82, 0}, 0, {}}}}) {
    SCOPED_TRACE(c.character);
    EXPECT_EQ(PastedCharacterKey(c.character), c.want) << "a pasted character as the key typing it";
  }
}

TEST(KeyDecoder, TerminfoCapabilityNames) {
  struct NameCase {
    const char* name;
    bool vt220;
    TermKey key;
    uint8_t modifiers;
  };
  // Function key numbers run in blocks of twelve for each modifier: kf13 is 13 - 12 = 1, Shift-F1,
  // and kf27 is 27 - 24 = 3, Ctrl-F3. With the VT220 numbering kf11 is already Shift-F1. For the
  // upper-case names a final digit is the same modifier number as in the sequences, 5 for Ctrl and
  // 3 for Alt, and no digit means Shift.
  const std::vector<NameCase> cases = {
      {"kf1", false, TermKey::F1, 0},           {"kf13", false, TermKey::F1, modShift},
      {"kf27", false, TermKey::F3, modCtrl},    {"kf49", false, TermKey::F1, modAlt},
      {"kf11", true, TermKey::F1, modShift},    {"kf11", false, TermKey::F11, 0},
      {"kLFT5", false, TermKey::Left, modCtrl}, {"kRIT3", false, TermKey::Right, modAlt},
      {"kPRV5", false, TermKey::PgUp, modCtrl}, {"kHOM", false, TermKey::Home, modShift},
      {"khome", false, TermKey::Home, 0},       {"kcbt", false, TermKey::BackTab, 0},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Both start with values that no case expects, so a call that returns true without setting
    // them fails the checks below.
    TermKey key = TermKey::None;
    uint8_t modifiers = 0xFF;
    ASSERT_TRUE(TermKeyForCapability(c.name, c.vt220, key, modifiers));
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(modifiers, c.modifiers);
  }
  // Left unset on purpose: for a refused name only the return value is checked and neither
  // variable is read.
  TermKey key;
  uint8_t modifiers;
  // A terminfo name starting with k need not be a key: this one stands for mouse reports. The next
  // name has a known key but a modifier digit that is not accepted.
  EXPECT_FALSE(TermKeyForCapability("kmous", false, key, modifiers));
  EXPECT_FALSE(TermKeyForCapability("kLFT9", false, key, modifiers));
}

}  // namespace
}  // namespace platform
