// The text line encoder: exact bytes of encoded lines, the argument errors and their columns.
#include "compiler/encoder.h"

#include <gtest/gtest.h>

#include "tests/support/golden.h"
#include "viewer/help_format.h"

namespace compiler {
namespace {

// Categories INDEX = 1, HELP = 2, NEXT = 3 and SPECIAL = 255.
uint8_t Lookup(std::string_view name, const void*) {
  // Names match only in upper case, yet the case that links to "help" expects category 2, so the
  // encoder has to fold the name before it asks here. An unknown or empty name gives 0, which the
  // encoder reports as "Category ... not found".
  if (name == "SPECIAL") return 255;
  if (name == "INDEX") return 1;
  if (name == "HELP") return 2;
  if (name == "NEXT") return 3;
  return 0;
}

// Builds a converted line: '{' stands for a link mark, '#' for a colour mark.
std::string Marked(std::string_view text) {
  // Each mark takes the place of one character, so the columns in the error cases can be counted
  // straight from the readable text. A literal '{' or '#' can't be written through this helper.
  std::string out(text);
  for (char& c : out) {
    if (c == '{') c = '\x01';
    if (c == '#') c = '\x02';
  }
  return out;
}

std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  // Taking ints lets a list hold values such as 255 and character literals side by side; the cast
  // keeps the low eight bits.
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// The interior leaves out both border columns: 80 - 1 - 1 = 78 characters.
const Window defaultWindow{1, 1, 80, 25};
const Window narrowTest{1, 1, 42, 25};  // interior width 40

TEST(Encoder, EncodesTheWorkedExamples) {
  struct Case {
    const char* name;
    std::string line;
    std::string bytes;
  };
  // A line begins with 13, and 0, count, character stands for a run of four or more. The last
  // character of a line is kept out of its run: five spaces become a run of 4 and one space, four
  // stay literal. Colour numbers keep their low byte (300 becomes 44), and a missing second one
  // repeats the first. Coloured lines and open links are filled to 78: "Title" takes 5, so the
  // padding is 73. A '+' puts 255 before the page, which is why 254 is the highest page number.
  const Case cases[] = {
      {"five spaces", "     ", Bytes({13, 0, 4, 32, 32})},
      {"78 spaces", std::string(78, ' '), Bytes({13, 0, 77, 32, 32})},
      {"four spaces", "    ", Bytes({13, 32, 32, 32, 32})},
      {"run inside a word", "abbbbbc", Bytes({13, 'a', 0, 5, 'b', 'c'})},
      {"short runs literal", "xxyyy", Bytes({13, 'x', 'x', 'y', 'y', 'y'})},
      {"empty line", "", Bytes({13})},
      {"colour line", Marked("#(14)Title"),
       Bytes({13, 2, 14, 14, 'T', 'i', 't', 'l', 'e', 0, 73, 32})},
      {"colour with mono", Marked("#(300,15)x"), Bytes({13, 2, 44, 15, 'x', 0, 77, 32})},
      {"keep-screen link", Marked("{(NEXT,2+)Next{"),
       Bytes({13, 1, 3, 255, 2, 'N', 'e', 'x', 't', 1})},
      {"open link padded", Marked("{(INDEX)Index"),
       Bytes({13, 1, 1, 0, 'I', 'n', 'd', 'e', 'x', 0, 73, 32, 1})},
      {"remembered page, keep screen", Marked("{(help+)H{"), Bytes({13, 1, 2, 255, 0, 'H', 1})},
      {"two links side by side", Marked("{(INDEX)A{{(HELP,1)B{"),
       Bytes({13, 1, 1, 0, 'A', 1, 1, 2, 1, 'B', 1})},
      {"hidden argument", Marked("{(SPECIAL,246)[DIR]Run{"),
       Bytes({13, 1, 255, 246, '[', 'D', 'I', 'R', ']', 'R', 'u', 'n', 1})},
      {"bracket outside command codes", Marked("{(SPECIAL,250)[x]{"),
       Bytes({13, 1, 255, 250, '[', 'x', ']', 1})},
      {"bracket stopped by a memory tilde", Marked("{(SPECIAL,247)[a~b]{"),
       Bytes({13, 1, 255, 247, '[', 'a', '~', 'b', ']', 1})},
      // The hidden argument runs to the next "]" past a link mark written in the line.
      {"bracket past a written link mark", Marked("{(SPECIAL,246)[dir{ x]y"),
       Bytes({13, 1, 255, 246, '[', 'd', 'i', 'r', 1, ' ', 'x', ']', 'y', 0, 77, 32, 1})},
      {"bracket past a closing mark", Marked("{(SPECIAL,246)[ab{ text ]more{"),
       Bytes({13,  1,   255, 246, '[', 'a', 'b', 1,   ' ', 't',
              'e', 'x', 't', ' ', ']', 'm', 'o', 'r', 'e', 1})},
      {"run in link text", Marked("{(INDEX)=====x{"), Bytes({13, 1, 1, 0, 0, 5, '=', 'x', 1})},
      {"zero byte as a repeat", std::string("a\0b", 3), Bytes({13, 'a', 0, 1, 0, 'b'})},
      {"page 254 allowed", Marked("{(INDEX,254)x{"), Bytes({13, 1, 1, 254, 'x', 1})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out;
    // A fresh output string for each case keeps one case's bytes out of the next comparison.
    SourceError error = EncodeTextLine(c.line, defaultWindow, Lookup, nullptr, out);
    EXPECT_EQ(error.message, "");
    EXPECT_EQ(testsupport::HexLines(out), testsupport::HexLines(c.bytes));
  }
}

TEST(Encoder, MeasuresTheWidthAgainstTheWindow) {
  std::string out;
  // Exactly 78 characters still fit; the limit is passed only by the 79th, whose zero-based column
  // is 78.
  EXPECT_FALSE(Failed(EncodeTextLine(std::string(78, 'x'), defaultWindow, Lookup, nullptr, out)));
  out.clear();
  SourceError error = EncodeTextLine(std::string(79, 'x'), defaultWindow, Lookup, nullptr, out);
  // The column is that of the first character the window cannot show.
  EXPECT_EQ(error, (SourceError{"Line too long. Max window width = 78", ErrorCode::Layout, 78}));
  // Hidden arguments do not count; link text does.
  Window narrow{10, 5, 20, 20};  // interior width 9
  out.clear();
  // "Show dir" is 8 characters and fits in 9, although the hidden command alone is longer than the
  // window.
  EXPECT_FALSE(Failed(EncodeTextLine(Marked("{(SPECIAL,248)[a long command]Show dir{"), narrow,
                                     Lookup, nullptr, out)));
  out.clear();
  // "Show files" is 10 characters, one too many, however short the hidden command is.
  error = EncodeTextLine(Marked("{(SPECIAL,248)[cmd]Show files{"), narrow, Lookup, nullptr, out);
  EXPECT_EQ(error.message, "Line too long. Max window width = 9");
  // A coloured line of exactly the width gets no padding.
  out.clear();
  ASSERT_FALSE(Failed(EncodeTextLine(Marked("#(1)123456789"), narrow, Lookup, nullptr, out)));
  EXPECT_EQ(out, Bytes({13, 2, 1, 1, '1', '2', '3', '4', '5', '6', '7', '8', '9'}));
  out.clear();
  // Seven characters leave two to fill, too few for a repeat, so the padding is two literal
  // spaces.
  ASSERT_FALSE(Failed(EncodeTextLine(Marked("#(1)1234567"), narrow, Lookup, nullptr, out)));
  EXPECT_EQ(out, Bytes({13, 2, 1, 1, '1', '2', '3', '4', '5', '6', '7', ' ', ' '}));
}

TEST(Encoder, ReportsArgumentErrorsWithTheirColumns) {
  struct Case {
    const char* line;
    const char* message;
    // Zero-based, counted in the converted line; it may equal the line's length when the text ends
    // too early.
    int column;
  };
  // A missing "(" is expected two columns past a link mark (2 + 2 = 4) but one past a colour mark
  // (2 + 1 = 3). It is also checked before the ban on colours inside a link: "Click#ancel" gives
  // "( expected", while "x#(1)" gives the colour message at the mark itself. Unknown categories
  // and page numbers out of range are reported just after the name or number: 255 fills columns 8
  // to 10, so the column is 11.
  const Case cases[] = {
      {"ab{", "( expected", 4},
      {"ab{x", "( expected", 4},
      {"ab#", "( expected", 3},
      {"{(INDEX)Click#ancel", "( expected", 14},
      {"{(INDEX)x#(1)", "Can't change colors in Highlight", 9},
      {"{(NOWHERE)x{", "Category NOWHERE not found", 9},
      {"{()x{", "Category  not found", 2},
      {"{(INDEX,)x{", "Invalid number after ,", 8},
      {"{(INDEX,2x{", ") expected", 9},
      {"{(INDEX", ") expected", 7},
      {"{(INDEX,255)x{", "Page number after , must be 0..254", 11},
      {"{(SPECIAL,1000)x{", "Page number after , must be 0..254", 14},
      {"#(x)", "Invalid number after (", 2},
      {"#(1,)", "Invalid number after ,", 4},
      {"#(1,2", ") expected", 5},
      {"x#(12]", ") expected", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string out;
    SourceError error = EncodeTextLine(Marked(c.line), defaultWindow, Lookup, nullptr, out);
    EXPECT_EQ(error.message, c.message);
    // Argument errors carry Syntax, unlike a line that is too wide, which carries Layout.
    EXPECT_EQ(error.code, ErrorCode::Syntax);
    EXPECT_EQ(error.column, c.column);
  }
}

// The scans that look at eight bytes at a time find a run, a mark and a hidden argument's end
// wherever they fall within the word.
TEST(Encoder, FindsRunsMarksAndBracketsAtEveryOffset) {
  // No two neighbours are equal, so a prefix cut from here never adds a run of its own.
  const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // Twenty offsets go past two whole eight-byte words, so each position within a word is met at
  // least twice.
  for (std::size_t offset = 0; offset < 20; ++offset) {
    // Lengths 2 to 5 lie on both sides of the shortest run that is packed, 4.
    for (std::size_t k = 2; k <= 5; ++k) {
      SCOPED_TRACE("run of " + std::to_string(k) + " at " + std::to_string(offset));
      const std::string prefix = letters.substr(0, offset);
      std::string out;
      ASSERT_FALSE(Failed(EncodeTextLine(prefix + std::string(k, '=') + "0123456789", defaultWindow,
                                         Lookup, nullptr, out)));
      // With digits after it the whole run counts, so k = 4 is already packed.
      const std::string run = k >= 4 ? Bytes({0, static_cast<int>(k), '='}) : std::string(k, '=');
      EXPECT_EQ(testsupport::HexLines(out),
                testsupport::HexLines("\r" + prefix + run + "0123456789"));
      // At the end of the line the last character stands alone.
      out.clear();
      ASSERT_FALSE(Failed(
          EncodeTextLine(prefix + std::string(k, '='), defaultWindow, Lookup, nullptr, out)));
      // With nothing after it only k - 1 characters can be packed: k = 4 stays "====", and k = 5
      // becomes a run of 4 followed by one "=".
      const std::string head =
          k - 1 >= 4 ? Bytes({0, static_cast<int>(k - 1), '='}) : std::string(k - 1, '=');
      EXPECT_EQ(testsupport::HexLines(out), testsupport::HexLines("\r" + prefix + head + "="));
    }
    SCOPED_TRACE("mark and bracket at " + std::to_string(offset));
    const std::string text = letters.substr(0, offset);
    std::string out;
    ASSERT_FALSE(
        Failed(EncodeTextLine(Marked(text + "#(14)x"), defaultWindow, Lookup, nullptr, out)));
    // The compared part is the CR, the prefix and the three colour bytes, offset + 4 in all; the
    // "x" and its padding are left out.
    EXPECT_EQ(out.substr(0, offset + 4), "\r" + text + Bytes({2, 14, 14}));
    out.clear();
    // Offset 0 gives "[]", an empty argument whose end follows at once.
    ASSERT_FALSE(Failed(EncodeTextLine(Marked("{(SPECIAL,246)[" + text + "]Run{"), defaultWindow,
                                       Lookup, nullptr, out)));
    EXPECT_EQ(out, "\r" + Bytes({1, 255, 246}) + "[" + text + "]Run" + Bytes({1}));
    // A tilde brought in by a text memory stops the search: the bracket is link text.
    out.clear();
    // The bracket text is at least 55 characters (52 letters, the tilde and two brackets). Were it
    // hidden, no visible text would remain and the line would fit in 40, so the width error shows
    // that it was counted.
    SourceError error = EncodeTextLine(Marked("{(SPECIAL,246)[" + text + "~" + letters + "]{"),
                                       narrowTest, Lookup, nullptr, out);
    EXPECT_EQ(error.message, "Line too long. Max window width = 40");
  }
}

// Lines of runs of every length and of every byte but the marks decode, through the viewer's
// body walker, to exactly the characters written.
TEST(Encoder, RunsDecodeToTheLineAsWritten) {
  // The fixed seed gives the same lines on every run, so a failing round can be repeated.
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    // The upper bits are used because the low bits of such a generator repeat after short periods.
    return (seed >> 16) & 0x7FFF;
  };
  for (int round = 0; round < 2000; ++round) {
    std::string line;
    while (line.size() < 78) {
      char c = static_cast<char>(next() % 256);
      // 1 and 2 would be read as marks and CR begins an encoded line. Zero stays in, so its
      // escaped form is tested too.
      if (c == '\x01' || c == '\x02' || c == '\r') c = 'x';
      // Runs are 1 to 7 long, cut to what is left of 78; equal neighbours may join into longer
      // ones.
      line.append(std::min<std::size_t>(next() % 7 + 1, 78 - line.size()), c);
    }
    // The line is 78 long here, so this only shortens it, to between 0 and 78 characters. The cut
    // may fall inside a run or leave an empty line.
    line.resize(next() % 79);
    std::string out;
    ASSERT_FALSE(Failed(EncodeTextLine(line, defaultWindow, Lookup, nullptr, out)));
    std::string body = out.substr(1);  // after the CR that begins the line
    std::string decoded;
    for (const viewer::BodyEvent& e :
         viewer::WalkBody({reinterpret_cast<const uint8_t*>(body.data()), body.size()})) {
      // Events other than characters and repeats add nothing to the decoded text, so anything lost
      // shows up in the final comparison.
      if (e.kind == viewer::BodyEventKind::Character)
        decoded.push_back(static_cast<char>(e.character));
      if (e.kind == viewer::BodyEventKind::Repeat)
        decoded.append(e.count, static_cast<char>(e.character));
      // No marks were written, so a link or an early end would mean that a data byte was taken for
      // a control byte.
      ASSERT_NE(e.kind, viewer::BodyEventKind::LinkOpen);
      ASSERT_NE(e.kind, viewer::BodyEventKind::StageEnd);
    }
    ASSERT_EQ(decoded, line) << testsupport::HexLines(out);
  }
}

}  // namespace
}  // namespace compiler
