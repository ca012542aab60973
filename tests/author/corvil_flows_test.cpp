// The author's everyday flows through the real corvil program, headless: writing and running a
// new source, errors, saving with a backup, switching and including files, extended
// characters, other compiled files, the on-line help, quitting; and the bytes that typing and
// saving leave on the disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "program.h"
#include "support/golden.h"

namespace {

using authortest::DumpText;
using authortest::RunCorvil;
using testsupport::FreshDirectory;

std::string Read(const std::string& path) {
  return testsupport::ReadHostFile(path);
}
bool Exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}
bool Shows(const std::string& dump, const std::string& text) {
  return DumpText(dump).find(text) != std::string::npos;
}
// Screen row (1-based) of a dump.
std::string Row(const std::string& dump, int row) {
  std::size_t start = 0;
  for (int r = 1; r < row; ++r) start = dump.find('\n', start) + 1;
  return dump.substr(start, dump.find('\n', start) - start);
}

TEST(CorvilFlows, NewSourceTypedRunAndBackToTheEditor) {
  const std::string dir = FreshDirectory("corvil-flows");
  const auto run = RunCorvil(dir, {"first.hls"},
                             "!CATEGORY=Contents \"Welcome\"<Enter>Hello ~(More)more~<Enter>"
                             "!CATEGORY=More \"More\"<Enter>Second page.<A-r><Enter><dump>"
                             "<Enter><dump><Esc><dump>");
  ASSERT_EQ(run.dumps.size(), 4u) << run.output;
  EXPECT_TRUE(Shows(run.dumps[0], "Hello more")) << DumpText(run.dumps[0]);
  EXPECT_TRUE(Shows(run.dumps[1], "Second page."));
  EXPECT_TRUE(Shows(run.dumps[2], "F1-Help  F2-Save"));
  EXPECT_TRUE(Shows(run.dumps[2], "Hello ~(More)more~"));
  // Compiled from the unsaved text: the help file is there, the source is not.
  EXPECT_TRUE(Exists(dir + "/first.hlp"));
  EXPECT_FALSE(Exists(dir + "/first.hls"));
}

TEST(CorvilFlows, ErrorPutsTheCursorOnItAndF6ShowsIt) {
  const std::string dir = FreshDirectory("corvil-flows");
  testsupport::WriteHostFile(dir + "/bad.hls",
                             "!CATEGORY=Contents \"A\"\r\nline\r\n!BOGUS\r\nmore\r\n");
  const auto run = RunCorvil(dir, {"bad.hls"}, "<A-r><Esc><dump><F6><dump><Esc><A-d><dump><Esc>");
  ASSERT_EQ(run.dumps.size(), 4u) << run.output;
  EXPECT_TRUE(Shows(run.dumps[0], "Line 3 ")) << Row(run.dumps[0], 3);
  EXPECT_TRUE(Shows(run.dumps[1], "Line 3. Command not recognised:"));
  EXPECT_TRUE(Shows(run.dumps[1], " !BOGUS   <Esc>"));
  EXPECT_TRUE(Shows(run.dumps[2], "Run file not available"));
  EXPECT_FALSE(Exists(dir + "/bad.hlp"));
}

TEST(CorvilFlows, WarningsDoNotStopTheCompileAndF6ListsThem) {
  const std::string dir = FreshDirectory("corvil-flows");
  testsupport::WriteHostFile(dir + "/warn.hls",
                             "!CATEGORY=Contents \"Warned\"\r\n!!UNUSED=\"x\"\r\n!BORDER 4\r\n"
                             "See ~(Contents,3)page 3~.\r\n");
  const auto run = RunCorvil(dir, {"warn.hls"}, "<A-r><dump><Enter><dump><Esc><F6><dump><Esc>");
  ASSERT_EQ(run.dumps.size(), 4u) << run.output;
  EXPECT_NE(Row(run.dumps[0], 15).find("3 warnings: F6 lists them"), std::string::npos)
      << DumpText(run.dumps[0]);
  EXPECT_TRUE(Shows(run.dumps[1], "See page 3."));
  // F6 lists them by line, though the unused memory of line 2 is found last.
  EXPECT_TRUE(testsupport::MatchesGolden("author_warnings_f6", run.dumps[2]));
  EXPECT_TRUE(Exists(dir + "/warn.hlp"));
}

TEST(CorvilFlows, SwitchFilesIncludeAndExtendedCharacters) {
  const std::string dir = FreshDirectory("corvil-flows");
  testsupport::WriteHostFile(dir + "/a.hls", "one\r\ntwo\r\n\x1a");
  testsupport::WriteHostFile(dir + "/b.hls", "other file\r\nline 2\r\n");
  testsupport::WriteHostFile(dir + "/part.hls", "included text\r\n");
  const auto run = RunCorvil(dir, {"a.hls"},
                             "<Down><Down><F3>b<Enter><dump><A-F3><dump><Enter><dump>"
                             "<F4>part<Enter><F4>nothere<Enter><dump><Esc>"
                             "<F8><Down><Enter><F8><Up><Enter><F2><A-x>");
  ASSERT_EQ(run.dumps.size(), 5u) << run.output;
  EXPECT_TRUE(Shows(run.dumps[0], "C:B.HLS"));
  // The recent files: B, then A chosen to start with.
  EXPECT_NE(Row(run.dumps[1], 5).find(" B.HLS "), std::string::npos);
  EXPECT_NE(Row(run.dumps[1], 6).find(" A.HLS "), std::string::npos);
  // Back in A at the line it was left on.
  EXPECT_TRUE(Shows(run.dumps[2], "C:A.HLS"));
  EXPECT_TRUE(Shows(run.dumps[2], "Line 3 "));
  EXPECT_TRUE(Shows(run.dumps[3], " NOTHERE.HLS not found. <ESC>"));
  EXPECT_EQ(run.status, 0);
  // Code 151 (row 2, column 1), then code 1 (the picker reopens there; Up is row 1), typed
  // literally after ^P.
  EXPECT_EQ(Read(dir + "/a.hls"), std::string("one\r\ntwo\r\n\x97\x01included text\r\n\x1a"));
  EXPECT_EQ(Read(dir + "/a.bak"), std::string("one\r\ntwo\r\n\x1a"));
}

TEST(CorvilFlows, UseOnlineHelpGoToCategoryAndResumeAfterRun) {
  ASSERT_TRUE(authortest::HelpFileBuilt()) << authortest::helpFileMissing;
  const std::string dir = FreshDirectory("corvil-flows");
  testsupport::WriteHostFile(dir + "/mine.hls", "!CATEGORY=Contents \"Mine\"\r\nMy page\r\n");
  testsupport::WriteHostFile(dir + "/other.hls",
                             "!CATEGORY=Contents \"Other\"\r\nAnother file\r\n");
  const auto compile = RunCorvil(dir, {"other.hls"}, "<A-r><Enter><Esc><A-x>");
  ASSERT_TRUE(Exists(dir + "/other.hlp")) << compile.output;
  const auto run = RunCorvil(dir, {"mine.hls"},
                             "<A-u>other<Enter><dump><Esc><F1><dump><C-g>links<Enter><dump><Esc>"
                             "<A-r><Enter><dump><Esc><F1><dump><Esc>");
  ASSERT_EQ(run.dumps.size(), 6u) << run.output;
  EXPECT_TRUE(Shows(run.dumps[0], "Another file"));
  EXPECT_TRUE(Shows(run.dumps[1], "The Corvil authoring tool - Contents"));
  EXPECT_TRUE(Shows(run.dumps[1], "F1-Contents    BackSpace-Previous    Esc-QuitHelp"));
  EXPECT_TRUE(Shows(run.dumps[2], "A link is text between two tildes"));
  EXPECT_TRUE(Shows(run.dumps[3], "My page"));
  // The help was opened again after the compile and shows where it was left.
  EXPECT_TRUE(Shows(run.dumps[4], "A link is text between two tildes"));
}

TEST(CorvilFlows, QuitAsksToSaveAndRestoresTheScreen) {
  struct Case {
    const char* name;
    const char* keys;
    int status;
    bool saved;
  };
  const Case cases[] = {
      {"yes saves", "abc<A-x><dump>y", 0, true},
      {"no quits", "abc<A-x><dump>n", 0, false},
      {"esc stays", "abc<A-x><dump><Esc><C-k><C-q>N", 0, false},
      {"unchanged quits at once", "<A-x>", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = FreshDirectory("corvil-flows");
    const auto run = RunCorvil(dir, {"q.hls"}, c.keys);
    EXPECT_EQ(run.status, c.status) << run.output;
    ASSERT_GE(run.dumps.size(), 1u);
    if (run.dumps.size() > 1) {
      EXPECT_TRUE(Shows(run.dumps[0], " File modified. Save before Quit? (Y/N) "));
      EXPECT_TRUE(Shows(run.dumps[0], " Esc-Cancel"));
    }
    EXPECT_EQ(Exists(dir + "/q.hls"), c.saved);
    if (c.saved) {
      EXPECT_EQ(Read(dir + "/q.hls"), "abc\x1a");
    }
    // The last screen: cleared, the title on the first row.
    const std::string last = run.dumps.back();
    EXPECT_EQ(Row(last, 1), " The Corvil 4.1-S " + std::string(62, ' '));
    EXPECT_EQ(Row(last, 2), std::string(80, ' '));
    // ... and left for the screen the program returns to.
    EXPECT_EQ(run.output, " The Corvil 4.1-S \n");
  }
}

TEST(CorvilFlows, StartOnMissingAndTooBigFiles) {
  const std::string dir = FreshDirectory("corvil-flows");
  auto run = RunCorvil(dir, {"new.hls"}, "<dump>");
  ASSERT_GE(run.dumps.size(), 1u) << run.output;
  EXPECT_TRUE(Shows(run.dumps[0], "C:NEW.HLS"));
  EXPECT_FALSE(Exists(dir + "/new.hls"));

  testsupport::WriteHostFile(dir + "/big.hls", std::string(58222 + 400, 'x'));
  run = RunCorvil(dir, {"big.hls"}, "<dump><Esc><dump>");
  ASSERT_GE(run.dumps.size(), 2u) << run.output;
  EXPECT_TRUE(Shows(run.dumps[0], "\\BIG.HLS : File too big   <Esc>"));
  EXPECT_TRUE(Shows(run.dumps[1], "C:NONAME.HLS"));

  // A file longer than the text can hold, but not by 400 bytes: the load itself refuses it.
  std::string lines;
  while (lines.size() < 58222) lines += std::string(58, 'y') + "\r\n";
  testsupport::WriteHostFile(dir + "/over.hls", lines.substr(0, 58223));
  run = RunCorvil(dir, {"over.hls"}, "<dump><Esc><dump>");
  ASSERT_GE(run.dumps.size(), 2u);
  EXPECT_TRUE(Shows(run.dumps[0], " Insufficient text buffer size   <Esc>"));
  EXPECT_TRUE(Shows(run.dumps[1], "C:NONAME.HLS"));
  // 58,222 bytes fit.
  testsupport::WriteHostFile(dir + "/fits.hls", lines.substr(0, 58222));
  run = RunCorvil(dir, {"fits.hls"}, "<dump>");
  ASSERT_GE(run.dumps.size(), 1u);
  EXPECT_TRUE(Shows(run.dumps[0], "C:FITS.HLS"));
}

TEST(CorvilFlows, HostPathsAndOptionsOnTheCommandLine) {
  const std::string dir = FreshDirectory("corvil-flows");
  std::filesystem::create_directories(dir + "/sub");
  testsupport::WriteHostFile(dir + "/sub/p.hls", "in sub\r\n");
  auto run = RunCorvil(dir, {"sub/p.hls", "/c0:0:0:0:4"}, "<dump>");
  ASSERT_GE(run.dumps.size(), 1u) << run.output;
  EXPECT_TRUE(Shows(run.dumps[0], "in sub"));
  run = RunCorvil(dir, {dir + "/sub/p.hls"}, "<dump>");
  ASSERT_GE(run.dumps.size(), 1u) << run.output;
  EXPECT_TRUE(Shows(run.dumps[0], "in sub"));
  run = RunCorvil(dir, {"/?"}, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find("/c... = Specify up to 14 colors for:"), std::string::npos)
      << run.output;
  run = RunCorvil(dir, {}, "", {"CORVIL_KEYS=<bogus"});
  EXPECT_EQ(run.status, 2);
}

// Typing into the real program, then F2 and Alt-X: the file holds exactly the text and its
// final ^Z, and the previous version is in the .BAK file.
TEST(CorvilFlows, TypedTextIsSavedExactly) {
  struct Case {
    const char* name;
    std::string before;  // empty: the file does not exist yet
    std::string keys;
    std::string after;
  };
  const Case cases[] = {
      {"typing a new file", "", "abc<Enter>def", "abc\r\ndef\x1a"},
      {"insert in a line", "hello\r\n\x1a", "<Right>XY", "hXYello\r\n\x1a"},
      {"overwrite mode", "hello\r\n\x1a", "<Ins>HE", "HEllo\r\n\x1a"},
      {"auto-indent", "", "  one<Enter>two", "  one\r\n  two\x1a"},
      {"auto-indent off", "", "<C-q><C-i>  one<Enter>two", "  one\r\ntwo\x1a"},
      {"tab mode", "", "<C-o><C-t><Tab>x", "\tx\x1a"},
      {"delete line and word", "one two\r\nthree\r\n\x1a", "<C-t><Down><C-y>", " two\r\n\x1a"},
      {"backspace joins nothing at start", "ab\r\n\x1a", "<End><BS>", "a\r\n\x1a"},
      {"block copy", "abc\r\n\x1a", "<C-k><C-b><Right><Right><C-k><C-k><End><C-k><C-c>",
       "abcab\r\n\x1a"},
      {"block move", "abc\r\nxyz\r\n\x1a", "<C-k><C-b><Right><C-k><C-k><Down><End><C-k><C-v>",
       "bc\r\nxyza\r\n\x1a"},
      {"block delete", "abcdef\r\n\x1a", "<Right><C-k><C-b><Right><Right><C-k><C-k><C-k><C-y>",
       "adef\r\n\x1a"},
      {"markers", "line1\r\nline2\r\n\x1a", "<C-k>0<Down>x<C-q>0y", "yline1\r\nxline2\r\n\x1a"},
      {"replace all", "a cat and a cat\r\n\x1a", "<C-q><C-a>cat<Enter>dog<Enter>GN<Enter>",
       "a dog and a dog\r\n\x1a"},
      {"replace whole words ignoring case", "Cat catalog CAT\r\n\x1a",
       "<C-q><C-a>cat<Enter>dog<Enter>GNWU<Enter>", "dog catalog dog\r\n\x1a"},
      {"find then type", "find the word here\r\n\x1a", "<C-q><C-f>word<Enter><Enter>!",
       "find the word! here\r\n\x1a"},
      {"control key literally", "", "<C-p><C-g>", "\x07\x1a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = FreshDirectory("corvil-save");
    if (!c.before.empty()) testsupport::WriteHostFile(dir + "/t.hls", c.before);
    const auto run = RunCorvil(dir, {"t.hls"}, c.keys + "<F2><A-x>");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(testsupport::HexLines(Read(dir + "/t.hls")), testsupport::HexLines(c.after));
    if (c.before.empty()) {
      EXPECT_FALSE(Exists(dir + "/t.bak"));
    } else {
      EXPECT_EQ(Read(dir + "/t.bak"), c.before);
    }
  }
}

// A file edited in one line and saved comes back byte for byte but for that line: each line
// keeps its line end, a ^Z is written only where there was one, a last line without a line end
// stays without, and a new line takes the line end of the line it was split from. A UTF-8 file
// is edited in code page 437 and saved as UTF-8 again.
TEST(CorvilFlows, EditedFilesKeepTheirLineEndsAndEncoding) {
  struct Case {
    const char* name;
    std::string before;
    std::string keys;
    std::string after;
  };
  const Case cases[] = {
      {"LF", "one\ntwo\nthree\n", "<Down><End>!", "one\ntwo!\nthree\n"},
      {"CR LF", "one\r\ntwo\r\nthree\r\n", "<Down><End>!", "one\r\ntwo!\r\nthree\r\n"},
      {"CR LF and ^Z", "one\r\ntwo\r\nthree\r\n\x1a", "<Down><End>!",
       "one\r\ntwo!\r\nthree\r\n\x1a"},
      {"mixed", "dos\r\nunix\nmore\r\n", "<Down><End>!", "dos\r\nunix!\nmore\r\n"},
      {"last line without a line end", "one\ntwo", "<Down><End>!", "one\ntwo!"},
      {"a new line in an LF file", "one\ntwo\n", "<Down><End><Enter>new", "one\ntwo\nnew\n"},
      {"a new last line in an LF file", "one\ntwo", "<Down><End><Enter>new", "one\ntwo\nnew"},
      {"a line joined", "one\ntwo\r\nthree\n", "<End><C-t>", "onetwo\r\nthree\n"},
      {"UTF-8", "caf\xC3\xA9\n\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\nna\xC3\xAFve\n", "<Down><End>!",
       "caf\xC3\xA9\n\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97!\nna\xC3\xAFve\n"},
      {"UTF-8 typed", "caf\xC3\xA9\nx\n", "<Down><End>\xC3\xBC\xE2\x96\x91",
       "caf\xC3\xA9\nx\xC3\xBC\xE2\x96\x91\n"},
      {"UTF-8 with a byte-order mark, CR LF and ^Z", "\xEF\xBB\xBF\xC3\xA9\r\nx\r\n\x1a",
       "<Down><End>!", "\xEF\xBB\xBF\xC3\xA9\r\nx!\r\n\x1a"},
      {"UTF-8 that code page 437 cannot hold", "\xE2\x82\xAC 5\nx\n", "<Esc><Down><End>!",
       "\xE2\x82\xAC 5\nx!\n"},
      {"code page 437", "caf\x82\r\nx\r\n", "<Down><End>\xC3\xBC", "caf\x82\r\nx\x81\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = FreshDirectory("corvil-save");
    testsupport::WriteHostFile(dir + "/t.hls", c.before);
    const auto run = RunCorvil(dir, {"t.hls"}, c.keys + "<F2><A-x>");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(testsupport::HexLines(Read(dir + "/t.hls")), testsupport::HexLines(c.after));
    EXPECT_EQ(Read(dir + "/t.bak"), c.before);
  }
}

// A block read from a UTF-8 file comes in as code page 437, and is saved in the edited file's
// encoding.
TEST(CorvilFlows, BlocksReadFromUtf8Files) {
  struct Case {
    const char* name;
    std::string file;
    std::string part;
    std::string after;
  };
  const Case cases[] = {
      {"into a code-page-437 file", "a\r\n\x1a", "\xC3\xA9\xE2\x95\x90\r\n",
       "\x82\xCD\r\na\r\n\x1a"},
      {"into a UTF-8 file", "\xC3\xBC\n", "\xEF\xBB\xBF\xC3\xA9\n", "\xC3\xA9\n\xC3\xBC\n"},
      {"with characters code page 437 lacks", "a\n", "\xE2\x82\xAC\n", "\xE2\x82\xAC\na\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = FreshDirectory("corvil-save");
    testsupport::WriteHostFile(dir + "/t.hls", c.file);
    testsupport::WriteHostFile(dir + "/part.hls", c.part);
    const auto run = RunCorvil(dir, {"t.hls"}, "<C-k><C-r>part<Enter><F2><A-x>");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(testsupport::HexLines(Read(dir + "/t.hls")), testsupport::HexLines(c.after));
  }
}

// A UTF-8 file shows its characters; one that code page 437 cannot hold says so and shows its
// bytes.
TEST(CorvilFlows, Utf8FilesShowTheirCharacters) {
  const std::string dir = FreshDirectory("corvil-utf8");
  testsupport::WriteHostFile(dir + "/good.hls", "caf\xC3\xA9 \xE2\x95\x90\xE2\x96\x91\n");
  testsupport::WriteHostFile(dir + "/odd.hls", "caf\xC3\xA9 \xE2\x82\xAC\n");
  auto run = RunCorvil(dir, {"good.hls"}, "<dump>");
  ASSERT_EQ(run.dumps.size(), 2u) << run.output;
  EXPECT_TRUE(testsupport::MatchesGolden("author_utf8_file", run.dumps[0]));
  run = RunCorvil(dir, {"odd.hls"}, "<dump><Esc><dump>");
  ASSERT_EQ(run.dumps.size(), 3u) << run.output;
  EXPECT_TRUE(testsupport::MatchesGolden("author_utf8_unconverted", run.dumps[0] + run.dumps[1]));
}

// The text of a UTF-8 file that the editor keeps as its bytes compiles as UTF-8, as corvilc
// would compile the file: the character without a form is the error, and the cursor goes to it.
TEST(CorvilFlows, AUtf8TextKeptAsBytesCompilesAsUtf8) {
  struct Case {
    const char* name;
    std::string file;
  };
  const Case cases[] = {
      {"without a byte-order mark", "!CATEGORY=A\n\xC3\xA9 \xE2\x82\xAC\n"},
      {"with one", "\xEF\xBB\xBF!CATEGORY=A\n\xC3\xA9 \xE2\x82\xAC\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = FreshDirectory("corvil-utf8");
    testsupport::WriteHostFile(dir + "/odd.hls", c.file);
    const auto run = RunCorvil(dir, {"odd.hls"}, "<Esc><A-r><dump><Esc><dump>");
    ASSERT_EQ(run.dumps.size(), 3u) << run.output;
    EXPECT_TRUE(Shows(run.dumps[0], "Line 2. character U+20AC has no code-page-437 form"))
        << DumpText(run.dumps[0]);
    EXPECT_TRUE(Shows(run.dumps[1], "Line 2    Col 4 ")) << Row(run.dumps[1], 3);
    EXPECT_FALSE(Exists(dir + "/odd.hlp"));
  }
}

// A block file is written as the edited file is: its line ends as they are, a ^Z only when the
// edited file has one.
TEST(CorvilFlows, BlockFilesWrittenFromTheEditor) {
  struct Case {
    const char* name;
    std::string file;
    std::string block;
  };
  const Case cases[] = {
      {"CR LF and ^Z", "keep\r\nblock text\r\nx\x1a", "block text\r\n\x1a"},
      {"CR LF", "keep\r\nblock text\r\nx", "block text\r\n"},
      {"LF", "keep\nblock text\nx\n", "block text\n"},
      {"UTF-8",
       "keep\nbl\xC3\xB6"
       "ck \xE2\x95\x90\nx\n",
       "bl\xC3\xB6"
       "ck \xE2\x95\x90\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = FreshDirectory("corvil-save");
    testsupport::WriteHostFile(dir + "/t.hls", c.file);
    const auto run =
        RunCorvil(dir, {"t.hls"}, "<Down><C-k><C-b><Down><C-k><C-k><C-k><C-w>notes<Enter><A-x>");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(testsupport::HexLines(Read(dir + "/notes.hls")), testsupport::HexLines(c.block));
    EXPECT_EQ(Read(dir + "/t.hls"), c.file);
  }
}

}  // namespace
