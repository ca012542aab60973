// Find and replace as a table of options, the prompt editor, and block files in a temporary
// directory: writing, the overwrite question, reading with the ^Z rule, faults at every call.
#include <filesystem>
#include <string>

#include "editor/component.h"
#include "platform/platform.h"
#include "support/golden.h"
#include "tests/editor/editor_fixture.h"

namespace {

using editortest::EditorFixture;
using testsupport::ReadHostFile;
using testsupport::WriteHostFile;

// Plays key scripts into the prompt editor and compares the text it leaves, in which | is the
// cursor and [ ] enclose the block. Rows of this type go through RunTable, which builds the editor
// anew for each row, loads the text, runs the keys and checks the result. The block file tests
// work in a temporary directory and read the host files directly to see what the editor wrote.
// Screens taken by <dump> gather in dumps, so a test must clear or use up old ones before it looks
// at the first. A fault is put in nextFault before Run and lifted before the files are checked.
struct SearchCase {
  const char* name;
  const char* before;
  const char* keys;
  const char* after;
  const char* message;  // text that the status row shows at <dump>, or ""
};

class FindReplace : public EditorFixture {
 protected:
  // Runs every row in one test. The ASSERT inside returns from this function only, so a missing
  // dump skips the remaining rows while the calling test goes on.
  void RunTable(const SearchCase* cases, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      const SearchCase& c = cases[i];
      SCOPED_TRACE(c.name);
      // The last search text, options, markers and block would otherwise reach the next row. The
      // framework has already called SetUp and will call TearDown at the end, so this order keeps
      // the calls paired.
      TearDown();
      SetUp();
      Load(c.before);
      // The check below reads dumps[0], which has to come from this row.
      dumps.clear();
      Run(c.keys);
      EXPECT_EQ(Marked(), c.after);
      if (*c.message) {
        ASSERT_FALSE(dumps.empty());
        // The message must begin at column 0 of the first row; what follows it is ignored. The
        // message "  " therefore demands that the row starts with two blanks, which no error text
        // does.
        EXPECT_EQ(dumps[0].substr(0, dumps[0].find('\n')).find(c.message), 0u) << dumps[0];
      }
    }
  }
};

// Both macros are string literals, so they join with the keys after them. FIND is followed by the
// search text and the options, REPLACE by the search text, the new text and the options, each
// ended by <Enter>.
#define FIND "<C-q><C-f>"
#define REPLACE "<C-q><C-a>"

TEST_F(FindReplace, FindOptions) {
  // A forward search leaves the cursor behind the match and a backward one in front of it: from
  // "xa ya z|a", B gives "xa y|a za". Digits among the options are gathered past letters, so 1a2
  // stops behind the twelfth of fourteen matches. A plain search that fails shows a message and
  // keeps the cursor, while G moves to the start without one. In the last row the y after <F2>
  // must not reach the text.
  const SearchCase cases[] = {
      {"plain find goes after the match", "|xa ya za", FIND "a<Enter><Enter>", "xa| ya za", ""},
      {"2 finds the second occurrence", "|xa ya za", FIND "a<Enter>2<Enter>", "xa ya| za", ""},
      {"1a2 counts as 12", "|a a a a a a a a a a a a a a", FIND "a<Enter>1a2<Enter>",
       "a a a a a a a a a a a a| a a", ""},
      {"GB ends at the first occurrence in the text", "xa ya z|a", FIND "a<Enter>gb<Enter>",
       "x|a ya za", ""},
      {"B searches backwards from the cursor", "xa ya z|a", FIND "a<Enter>B<Enter>", "xa y|a za",
       ""},
      {"U ignores case", "|xA", FIND "a<Enter>u<Enter>", "xA|", ""},
      {"without U the case counts", "|xA", FIND "a<Enter><Enter><dump>", "|xA",
       "Search string not found. Press <ESC>"},
      {"W whole words only", "|bat a cat", FIND "a<Enter>w<Enter>", "bat a| cat", ""},
      {"S finds Smyth for smith", "|Smithson Smyth Smithe", FIND "smith<Enter>s<Enter>",
       "Smithson Smyth| Smithe", ""},
      {"S finds Smithe second", "|Smithson Smyth Smithe", FIND "smith<Enter>s2<Enter>",
       "Smithson Smyth Smithe|", ""},
      {"S: Smithson is no match", "|Smithson", FIND "smith<Enter>s<Enter><dump>", "|Smithson",
       "Search string not found"},
      {"G with no occurrence goes to the start silently", "ab|c", FIND "z<Enter>g<Enter><dump>",
       "|abc", "  "},
      {"an empty find text leaves the cursor", "ab|c", FIND "<Enter><Enter>", "ab|c", ""},
      {"an empty find text with G finds nothing and goes to the start", "ab|c",
       FIND "<Enter>g<Enter>", "|abc", ""},
      {"L ends just after the last match in the block", "a [x a] a|", FIND "a<Enter>l<Enter>",
       "a [x a]| a", ""},
      {"G ends just after the last match", "|cat dog cat dog", FIND "cat<Enter>g<Enter>Q",
       "cat dog catQ| dog", ""},
      {"^L repeats the last find", "|xa ya za", FIND "a<Enter><Enter><C-l>", "xa ya| za", ""},
      {"a find text across lines", "|ab\r\ncd", FIND "b<C-p><C-m><C-p><C-j>c<Enter><Enter>",
       "ab\r\nc|d", ""},
      {"^U at a prompt interrupts", "a|b", FIND "x<C-u><dump><Esc>", "a|b",
       "*** INTERRUPTED. Press <ESC>"},
      {"an exit key at a prompt ends the run", "a|b", FIND "x<F2>y", "a|b", ""},
  };
  RunTable(cases, std::size(cases));
}

TEST_F(FindReplace, ThePromptOffersThePreviousAnswer) {
  // <C-q><C-r> returns to the start of the text so that the second search begins there. In the
  // first row the offered abc shrinks to a by two <Left> and grows to ab by <Right>, so the cursor
  // stops at 2. In the second, b replaces the offer; added to it, abcb would not be found. In the
  // third, ca is found at 2 and the cursor stops at 4.
  const SearchCase cases[] = {
      {"Right brings back characters", "|abcab",
       FIND "abc<Enter><Enter><C-q><C-r>" FIND "<Left><Left><Right><Enter><Enter>", "ab|cab", ""},
      {"^R brings back all; a plain first key replaces", "|abcab",
       FIND "abc<Enter><Enter><C-q><C-r>" FIND "b<Enter><Enter>", "ab|cab", ""},
      {"Ctrl-Left removes all", "|abcab",
       FIND "abc<Enter><Enter><C-q><C-r>" FIND "<C-Left>ca<Enter><Enter>", "abca|b", ""},
  };
  RunTable(cases, std::size(cases));
}

TEST_F(FindReplace, ReplaceOptions) {
  // Without N each match waits for an answer, and without G only one match is handled. A kept
  // match is passed over: "a a a" answered yny gives "b a b". After <C-u> at the second question
  // the first replacement stays and the cursor is in front of the match in question. Running
  // backwards, the cursor ends in front of the last replacement made, which is the first in the
  // text.
  const SearchCase cases[] = {
      {"asks; Y replaces", "|xa ya", REPLACE "a<Enter>bb<Enter><Enter>y", "xbb| ya", ""},
      {"asks; N keeps the match", "|xa ya", REPLACE "a<Enter>bb<Enter><Enter>n", "xa| ya", ""},
      {"GN replaces every occurrence and ends after the last replacement", "|a xa\r\na",
       REPLACE "a<Enter>bb<Enter>GN<Enter>", "bb xbb\r\nbb|", ""},
      {"G asks at every match", "|a a a", REPLACE "a<Enter>b<Enter>g<Enter>yny", "b a b|", ""},
      {"G ends after the last match when it is kept", "|a a a",
       REPLACE "a<Enter>b<Enter>g<Enter>yyn", "b b a|", ""},
      {"L replaces only inside the block", "a [a a] |a", REPLACE "a<Enter>c<Enter>ln<Enter>",
       "a [c c]| a", ""},
      {"GB replaces backwards", "ab ab|", REPLACE "ab<Enter>x<Enter>gbn<Enter>", "|x x", ""},
      {"a shorter replacement", "|abc abc", REPLACE "abc<Enter>z<Enter>gn<Enter>", "z z|", ""},
      {"^U at the question interrupts", "|xa ya",
       REPLACE "a<Enter>b<Enter>g<Enter>y<C-u><dump><Esc>", "xb y|a",
       "*** INTERRUPTED. Press <ESC>"},
      {"the question", "|xa", REPLACE "a<Enter>b<Enter><Enter><dump>n", "xa|", "Replace (Y/N): "},
  };
  RunTable(cases, std::size(cases));
}

// An empty find text matches where the search starts, and a skipped empty match is found there
// again: with a count, the rounds that can only repeat the last one end the command.
TEST_F(FindReplace, ACountOfEmptyMatchesEnds) {
  // The x typed at the end shows that the command has ended and the editor takes keys again; a
  // loop over the whole count would hold it up. In the replace row y puts xy at offset 2, the next
  // empty match is at 4, and n keeps it, so the text is "abxy|c".
  const SearchCase cases[] = {
      {"find", "ab|c", FIND "<Enter>999999999<Enter>x", "abx|c", ""},
      {"find backwards", "ab|c", FIND "<Enter>b999999999<Enter>x", "abx|c", ""},
      {"find backwards at the start says not found", "|abc", FIND "<Enter>b2<Enter><dump>", "|abc",
       "Search string not found"},
      {"replace, asked until the keys run out", "ab|c",
       REPLACE "<Enter>xy<Enter>999999999<Enter>yn", "abxy|c", ""},
      {"replace without asking, nothing for nothing", "ab|c",
       REPLACE "<Enter><Enter>n999999999<Enter>x", "abx|c", ""},
  };
  RunTable(cases, std::size(cases));
}

// A replacement that holds the find text, through a large text: every match is replaced once
// and the search goes on after the replacement.
TEST_F(FindReplace, AGrowingReplaceAllThroughALargeText) {
  const std::string before = editortest::ShortLines(20000, 'a');
  std::string after;
  // The expected text is built without the editor: each a becomes ab, and line ends are copied.
  for (char ch : before) after += ch == 'a' ? "ab" : std::string(1, ch);
  Load("|" + before);
  Run(REPLACE "a<Enter>ab<Enter>gn<Enter>");
  EXPECT_EQ(Text(), after);
  // The final replacement ends with the last b, so the cursor belongs one past it, in front of any
  // line end that follows.
  EXPECT_EQ(control.cursorOffset, after.rfind('b') + 1) << "just after the last replacement";

  std::string asked;
  for (int line = 0; line < 2000; ++line) asked += "a\r\n";
  // One answer for each of the 2000 matches. A question too few would leave a y to be typed into
  // the text, and one too many would find no answer.
  std::string answers(2000, 'y');
  std::string replaced;
  for (int line = 0; line < 2000; ++line) replaced += "ab\r\n";
  Load("|" + asked);
  Run(REPLACE "a<Enter>ab<Enter>g<Enter>" + answers);
  EXPECT_EQ(Text(), replaced);
}

// The sound-alike comparison in its first form, which walked every run of skipped letters to
// its end at each candidate: the reference the editor's linear search has to agree with.
bool SoundAlikeMatch(const std::string& text, std::size_t candidate, std::size_t rangeEnd,
                     const std::string& find, std::size_t& matchEnd) {
  auto cls = [](char c) { return editor::CharClass(static_cast<uint8_t>(c)); };
  auto word = [&](char c) { return cls(c) <= 7; };
  auto letter = [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; };
  const char textFirst = text[candidate], findFirst = find[0];
  if (textFirst != findFirst && !((textFirst ^ findFirst) == 0x20 && letter(findFirst)))
    return false;
  uint8_t findPrevious = cls(findFirst), textPrevious = cls(textFirst);
  std::size_t findAt = 1, textAt = candidate + 1;
  for (;;) {
    while (findAt < find.size() && (cls(find[findAt]) == 0 || cls(find[findAt]) == findPrevious))
      ++findAt;
    if (findAt >= find.size()) {
      while (textAt < rangeEnd && (cls(text[textAt]) == 0 || cls(text[textAt]) == textPrevious))
        ++textAt;
      matchEnd = textAt;
      break;
    }
    const uint8_t findClass = cls(find[findAt++]);
    findPrevious = findClass;
    while (textAt < rangeEnd && (cls(text[textAt]) == 0 || cls(text[textAt]) == textPrevious))
      ++textAt;
    if (textAt >= rangeEnd) return false;
    const uint8_t textClass = cls(text[textAt++]);
    textPrevious = textClass;
    if (textClass != findClass) return false;
  }
  if (matchEnd < rangeEnd && word(text[matchEnd])) return false;
  return !(candidate > 0 && word(text[candidate - 1]));
}

// A replace-all without asking by that reference, forwards or backwards from the text's end.
std::string SoundAlikeReplaceAll(std::string text, const std::string& find,
                                 const std::string& replacement, bool backwards) {
  std::size_t next = backwards ? text.size() : 0;
  for (;;) {
    std::size_t matchStart = std::string::npos, matchEnd = 0;
    if (backwards) {
      for (std::size_t c = next; c-- > 0;) {
        if ((text[c] | 0x20) == (find[0] | 0x20) &&
            SoundAlikeMatch(text, c, text.size(), find, matchEnd)) {
          matchStart = c;
          break;
        }
      }
    } else {
      for (std::size_t c = next; c < text.size(); ++c) {
        if ((text[c] | 0x20) == (find[0] | 0x20) &&
            SoundAlikeMatch(text, c, text.size(), find, matchEnd)) {
          matchStart = c;
          break;
        }
      }
    }
    if (matchStart == std::string::npos) return text;
    text.replace(matchStart, matchEnd - matchStart, replacement);
    next = backwards ? matchStart : matchStart + replacement.size();
    if (backwards && next == 0) return text;
  }
}

// Random texts and find texts over letters of every sound class, digits, blanks, punctuation and
// line ends: the editor's sound-alike replace-all, forwards and backwards, gives what the
// reference gives.
TEST_F(FindReplace, SoundAlikeAgreesWithTheReference) {
  const std::string textBytes = "aAeEhiouwyqbBfpvcgjksxzdtlmnr  0.-\r\n";
  const std::string findBytes = "aebBfpcCkstdlmnrhy 0.";
  uint32_t seed = 12345;
  auto next = [&](std::size_t n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<std::size_t>((seed >> 8) % n);
  };
  for (int round = 0; round < 400; ++round) {
    std::string text;
    const std::size_t length = 1 + next(120);
    // Long runs of one class now and then, which the search must not walk again and again.
    while (text.size() < length) {
      if (next(4) == 0) {
        const char a = textBytes[next(textBytes.size())], b = textBytes[next(textBytes.size())];
        for (std::size_t k = next(30); k > 0; --k) text += k % 2 ? a : b;
      } else {
        text += textBytes[next(textBytes.size())];
      }
    }
    // The lines the cursor visits lose their trailing blanks as they are stored back: there are
    // none.
    for (std::size_t at = text.size(); at-- > 0;) {
      if (text[at] == ' ' &&
          (at + 1 == text.size() || text[at + 1] == '\r' || text[at + 1] == '\n'))
        text.erase(at, 1);
    }
    std::string find(1, "abBcCdflmnprst"[next(14)]);
    for (std::size_t k = next(5); k > 0; --k) find += findBytes[next(findBytes.size())];
    while (find.back() == ' ') find.pop_back();
    const bool backwards = round % 2 == 1;
    SCOPED_TRACE("text \"" + text + "\" find \"" + find + (backwards ? "\" backwards" : "\""));
    TearDown();
    SetUp();
    Load("|" + text);
    Run(REPLACE + find + "<Enter>#<Enter>" + (backwards ? "sgbn" : "sgn") + "<Enter>");
    EXPECT_EQ(Text(), SoundAlikeReplaceAll(text, find, "#", backwards));
  }
}

TEST_F(FindReplace, ReplacingMovesBlockEndsAndMarkers) {
  Load("a|xa a [ya] za");
  // Marker 1 is set at offset 1 and marker 2 at the end, offset 11. G starts from the beginning of
  // the text although the cursor is at its end. Each of the five matches grows by one byte, so a
  // position moves by the number of matches before it: 1 becomes 2, 11 becomes 16, and the block
  // from 6 to 8 becomes 9 to 12.
  Run("<C-k>1<C-q><C-c><C-k>2" REPLACE "a<Enter>bb<Enter>gn<Enter>");
  EXPECT_EQ(Marked(), "bbxbb bb [ybb] zbb|");
  EXPECT_EQ(editor::EditorMarker(1), 2);   // was after the first a
  EXPECT_EQ(editor::EditorMarker(2), 16);  // was the end of the text
  EXPECT_TRUE(editor::TextModified(control));
}

class EditorBlockFiles : public EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    dir = testsupport::EnterTempDir();
  }
  // Undoes SetUp in reverse. The fault is cleared here too because it is held by the platform
  // layer and not by the fixture, so a test that stops early would pass it on.
  void TearDown() override {
    platform::SetFileFault({});
    testsupport::LeaveTempDir(dir);
    EditorFixture::TearDown();
  }
  std::string Host(const std::string& name) const { return dir.path + "/" + name; }
  bool Exists(const std::string& name) const { return std::filesystem::exists(Host(name)); }
  // Takes the oldest dump out of the list, so successive calls follow the order of <dump> in the
  // keys. Trailing blanks are cut to let whole rows be compared, and an empty list gives a text
  // that fails the comparison readably.
  std::string FirstRow() {
    if (dumps.empty()) return "(no dump)";
    std::string row = dumps[0].substr(0, dumps[0].find('\n'));
    dumps.erase(dumps.begin());
    while (!row.empty() && row.back() == ' ') row.pop_back();
    return row;
  }
  testsupport::TempDir dir;
};

TEST_F(EditorBlockFiles, WriteGivesAFileWithTheDefaultExtensionAndCtrlZ) {
  Load("x[ab\r\ncd]|y");
  Run("<C-k><C-w>notes<Enter>");
  // The name gets the extension and is in lower case on the host. The 1A byte is added to the file
  // only; the text in the editor stays as it was.
  EXPECT_EQ(ReadHostFile(Host("notes.hls")), "ab\r\ncd\x1A");
  EXPECT_EQ(Text(), "xab\r\ncdy");
  EXPECT_FALSE(Exists("notes.$$$"));
}

TEST_F(EditorBlockFiles, ABlockDeletedByTypingIsNotWritten) {
  // The block's ends lie in the edited line: once it is stored back, the block is empty.
  Load("ab[cd]|");
  // With nothing left in the block the command asks for no name. The x and <Enter> meant for that
  // prompt are typed into the text instead, which turns ab into abx and a line end.
  Run("<BS><BS><C-k><C-w>x<Enter>");
  EXPECT_FALSE(Exists("x.hls"));
  EXPECT_EQ(Text(), "abx\r\n");
}

TEST_F(EditorBlockFiles, TheOverwriteQuestion) {
  WriteHostFile(Host("notes.hls"), "old");
  Load("[new]|");
  const std::string path = platform::DosPath(dir.path) + "\\NOTES.HLS";
  // Answering n leads back to the name, so other is taken as a new name and gets the block while
  // the old file is kept.
  Run("<C-k><C-w>notes<Enter><dump>n<dump>other<Enter>");
  EXPECT_EQ(FirstRow(), "Overwrite old " + path + " (Y/N)?");
  EXPECT_EQ(ReadHostFile(Host("notes.hls")), "old");
  EXPECT_EQ(ReadHostFile(Host("other.hls")), "new\x1A");
  Run("<C-k><C-w>notes<Enter>y");
  EXPECT_EQ(ReadHostFile(Host("notes.hls")), "new\x1A");
}

TEST_F(EditorBlockFiles, ANameWithABlankOrAPlusEndsWithoutAMessage) {
  for (const char* name : {"a b", "a+b"}) {
    SCOPED_TRACE(name);
    Load("[ab]|");
    Run(std::string("<C-k><C-w>") + name + "<Enter><dump>");
    // Six blanks and the word Line are the start of the ordinary status row, so neither a message
    // nor a prompt is showing.
    EXPECT_EQ(FirstRow().substr(0, 10), "      Line");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));
    Run(std::string("<C-k><C-r>") + name + "<Enter><dump>");
    EXPECT_EQ(FirstRow().substr(0, 10), "      Line");
    EXPECT_EQ(Text(), "ab");
  }
}

TEST_F(EditorBlockFiles, ReadInsertsUpToTheFirstCtrlZAsTheBlock) {
  WriteHostFile(Host("part.hls"), "one\r\ntwo\x1Arest");
  Load("ab|cd");
  Run("<C-k><C-r>part<Enter>");
  // The inserted text becomes the block and the cursor stays at its start. The 1A byte and the
  // word rest behind it are left out.
  EXPECT_EQ(Marked(), "ab[|one\r\ntwo]cd");
  EXPECT_TRUE(editor::TextModified(control));
  // Beyond the end of a line the line is first filled with blanks up to the cursor.
  Load("ab|");
  // Two steps right of the end put the cursor in column 4, so two blanks are stored before the
  // file's text.
  Run("<Right><Right><C-k><C-r>part<Enter>");
  EXPECT_EQ(Marked(), "ab  [|one\r\ntwo]");
}

TEST_F(EditorBlockFiles, ReadMessages) {
  const std::string path = platform::DosPath(dir.path) + "\\MISSING.HLS";
  Load("a|b");
  Run("<C-k><C-r>missing<Enter><dump><Esc><Esc>");
  EXPECT_EQ(FirstRow(), "File " + path + " not found. Press <ESC>");
  EXPECT_EQ(Text(), "ab");

  // A file that does not fit: the free space less 500 bytes is all it may take.
  std::string big;
  while (big.size() < control.capacity - 600u) big += std::string(98, 'x') + "\r\n";
  WriteHostFile(Host("big.hls"), big);
  Load("a|b");
  Run("<C-k><C-r>big<Enter><C-k><C-r>big<Enter><dump>");
  EXPECT_EQ(FirstRow().substr(0, 32), "ERROR: Out of space. Press <ESC>");
  // The refused read inserts nothing, not even the part that would fit.
  EXPECT_EQ(control.textLength, 2 + big.size());
}

TEST_F(EditorBlockFiles, AFullDeviceGivesDiskFullAndLeavesNoFile) {
  Load("[ab]|");
  // The fields are the kind of fault, the number of the file call it hits, counted from 1, and
  // whether all later calls fail too.
  nextFault = {platform::FaultKind::DiskFull, 1, true};
  Run("<C-k><C-w>notes<Enter><dump>");
  // Creating fails at once on a full device: the name is asked for again.
  EXPECT_NE(FirstRow().find("Unable to create"), std::string::npos);
  platform::SetFileFault({});
  EXPECT_TRUE(std::filesystem::is_empty(dir.path));

  // The create works but the writes fail.
  Load("[ab]|");
  nextFault = {platform::FaultKind::DiskFull, 3, false};  // the first write
  dumps.clear();
  Run("<C-k><C-w>notes<Enter><dump>");
  platform::SetFileFault({});
  EXPECT_EQ(FirstRow().substr(0, 22), "Disk full. Press <ESC>");
  // The file that was created before the failed write has been removed again.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path));
  EXPECT_EQ(Text(), "ab");
}

// Faults at every file call of a block write over an existing file and of a block read: the
// old file is kept (under its name or the .BAK name), the text is as before unless it worked.
TEST_F(EditorBlockFiles, FaultsAtEveryCall) {
  for (const bool write : {true, false}) {
    const std::string keys = write ? "<C-k><C-w>notes<Enter>y" : "<C-k><C-r>notes<Enter>";
    WriteHostFile(Host("notes.hls"), "old");
    Load("[new]|");
    // This run without a fault serves to count the file calls, which sets the range of the loop
    // below.
    Run(keys);
    const uint32_t calls = platform::FileCallCount();
    // With a count of zero the loops would test nothing and pass. Eight calls already give 48
    // rounds for the write: three kinds, two modes, eight positions.
    ASSERT_GE(calls, write ? 8u : 3u);
    for (const platform::FaultKind kind :
         {platform::FaultKind::DiskFull, platform::FaultKind::AccessDenied,
          platform::FaultKind::ShortWrite}) {
      for (const bool fromThereOn : {false, true}) {
        for (uint32_t call = 1; call <= calls; ++call) {
          SCOPED_TRACE(std::string(write ? "write" : "read") + " kind " +
                       std::to_string(int(kind)) + (fromThereOn ? " from " : " at ") +
                       std::to_string(call));
          // A backup left by the previous round would hold "old" and satisfy the check below even
          // if this round had lost the file.
          for (const char* f : {"notes.hls", "notes.bak", "notes.$$$"}) {
            std::filesystem::remove(Host(f));
          }
          WriteHostFile(Host("notes.hls"), "old");
          Load("[new]|");
          nextFault = {kind, call, fromThereOn};
          // The extra <Esc> keys answer the messages and prompts that a fault may bring up.
          Run(keys + "<Esc><Esc><Esc>");
          platform::SetFileFault({});
          EXPECT_EQ(platform::OpenFileCount(), 0);
          const std::string onName = Exists("notes.hls") ? ReadHostFile(Host("notes.hls")) : "";
          const std::string onBackup = Exists("notes.bak") ? ReadHostFile(Host("notes.bak")) : "";
          if (write) {
            // When the look for an old file fails, no question is asked and the y is typed.
            EXPECT_TRUE(Text() == "new" || Text() == "newy") << Text();
            // Three outcomes are accepted: the old file untouched, the new one complete, or the
            // old one under its backup name. A part of the new text under the name passes only if
            // the backup is there.
            EXPECT_TRUE(onName == "old" || onName == "new\x1A" || onBackup == "old")
                << onName << " / " << onBackup;
          } else {
            // A read inserts the whole file behind new or nothing at all; a part such as "newol"
            // fails.
            EXPECT_TRUE(Text() == "new" || Text() == "newold") << Text();
            EXPECT_EQ(onName, "old");
          }
        }
      }
    }
  }
}

}  // namespace
