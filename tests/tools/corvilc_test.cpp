// corvilc end to end: the built program run on files in a temporary directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "tests/support/golden.h"
#include "tests/support/round_trip.h"
#include "tests/support/run_program.h"

namespace {

using testsupport::ProgramRun;

// Fixture for tests that treat corvilc as a black box. SetUp finds the built program and enters a
// fresh temporary directory, the tests lay out sources there with Write, run the program through
// Corvilc, then compare exit status, both output streams and the files left on disk. Names given
// to Write, Read and Exists are joined to dir_.path, so they must be relative.
class CorvilcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    binary_ = testsupport::BuiltProgram("corvilc");
    // GTEST_SKIP returns from SetUp here, before the directory is made, and the test body does not
    // run. dir_.path then stays empty.
    if (!std::filesystem::exists(binary_)) GTEST_SKIP() << "corvilc not built";
    dir_ = testsupport::EnterTempDir();
  }
  void TearDown() override {
    // TearDown runs even when SetUp skipped the test, so an empty path means that there is no
    // directory to leave.
    if (!dir_.path.empty()) testsupport::LeaveTempDir(dir_);
  }
  void Write(const std::string& name, std::string_view text) {
    testsupport::WriteHostFile(dir_.path + "/" + name, text);
  }
  bool Exists(const std::string& name) { return std::filesystem::exists(dir_.path + "/" + name); }
  std::string Read(const std::string& name) {
    return testsupport::ReadHostFile(dir_.path + "/" + name);
  }
  // Runs corvilc with args in the temporary directory.
  ProgramRun Corvilc(const std::vector<std::string>& args) {
    // The program's own path must come first, as argv[0]; the caller's args follow in their order.
    std::vector<std::string> argv = {binary_};
    argv.insert(argv.end(), args.begin(), args.end());
    // The status is handed back unjudged, since many tests want a failing run. Only a run with
    // status 0 goes on to the round-trip check, so each successful compile made through this
    // helper is also tested for coming back from its help file.
    ProgramRun r = testsupport::RunProgram(argv);
    // Every help file a compile leaves comes back from the decompiler.
    if (r.status == 0) testsupport::ExpectHelpFilesCompileBack(dir_.path);
    return r;
  }
  std::string binary_;
  testsupport::TempDir dir_;
};

TEST_F(CorvilcTest, CompilesAndSummarises) {
  Write("guide.hls", "!CATEGORY=Intro\r\nHello\r\n!PAGE 2\r\n!CATEGORY=More\r\n");
  ProgramRun r = Corvilc({"guide.hls"});
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_EQ(r.output, "guide.hlp: 2 categories, 3 pages, 133 bytes written\n");
  EXPECT_EQ(r.error,
            "guide.hls:4:1: warning: category MORE and its pages cannot be reached from category "
            "1 by a link, F1 or paging (name it an entry category, --entry=MORE, if readers come "
            "to it from outside) [unreachable]\n");
  EXPECT_EQ(Read("guide.hlp").substr(0, 3), "HH1");
  // --quiet prints nothing; -o names the output; a sub-directory source works from here.
  std::filesystem::create_directory(dir_.path + "/docs");
  Write("docs/one.hls", "!CATEGORY=One\r\n");
  // The name after -o is taken from the working directory, not from the source's: out.hlp lands
  // beside docs, not in it.
  r = Corvilc({"--quiet", "-o", "out.hlp", "docs/one.hls"});
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_EQ(r.output, "");
  EXPECT_TRUE(Exists("out.hlp"));
  // Without -o the output goes beside its source, as docs/one.hlp. The summary also switches to
  // the singular for a count of one.
  r = Corvilc({"docs/one.hls"});
  EXPECT_EQ(r.output, "docs/one.hlp: 1 category, 1 page, 70 bytes written\n");
  r = Corvilc({"--output=" + dir_.path + "/abs.hlp", dir_.path + "/docs/one.hls"});
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_TRUE(Exists("abs.hlp"));
}

TEST_F(CorvilcTest, IncludesAreFoundBesideTheSource) {
  // Run from elsewhere, the source's includes are read from its own directory; names in the
  // messages stay relative to where corvilc runs.
  std::filesystem::create_directories(dir_.path + "/docs/parts");
  // The include is written without an extension and relative to docs, while the program runs one
  // level above. It is found only if the source's directory is put in front and .hls is added,
  // giving docs/parts/one.hls.
  Write("docs/main.hls", "!CATEGORY=Main\r\n!INCLUDE parts/one\r\n");
  Write("docs/parts/one.hls", "!CATEGORY=One\r\nText\r\n");
  ProgramRun r = Corvilc({"docs/main.hls"});
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_EQ(r.output, "docs/main.hlp: 2 categories, 2 pages, 111 bytes written\n");
  std::filesystem::create_directory(dir_.path + "/out");
  // The directory out has to exist by now, because the path passes through it twice on the way to
  // the file.
  r = Corvilc({"-q", "-o", "out/../out/x.hlp", "docs/main.hls"});
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_TRUE(Exists("out/x.hlp"));
  // The error is placed on the parenthesis that ends the name: in ~(NOPE)x~ the name fills columns
  // 3 to 6, so the column is 7. The note above it gives the line of the !INCLUDE that led there.
  Write("docs/parts/one.hls", "!CATEGORY=One\r\n~(NOPE)x~\r\n");
  r = Corvilc({"docs/main.hls"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.error,
            "docs/main.hls:2: note: included from here\n"
            "docs/parts/one.hls:2:7: error: Category NOPE not found\n");
  // A missing main source has no line to blame, so the message starts with the program's name
  // instead of a file position.
  r = Corvilc({"nowhere/main.hls"});
  EXPECT_EQ(r.error, "corvilc: error: File not found: nowhere/main.hls\n");
  // Run from a directory beside the source's, names go up with "..".
  std::filesystem::create_directory(dir_.path + "/work");
  testsupport::ProgramOptions elsewhere;
  // The Corvilc helper has no way to set a working directory, so this run calls RunProgram itself.
  // It also goes without the helper's round-trip check, which matters little as -c writes no help
  // file.
  elsewhere.directory = dir_.path + "/work";
  r = testsupport::RunProgram({binary_, "-c", "../docs/main.hls"}, elsewhere);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.error,
            "../docs/main.hls:2: note: included from here\n"
            "../docs/parts/one.hls:2:7: error: Category NOPE not found\n");
}

// A missing include is named as the source wrote it; a file that cannot be read says why.
TEST_F(CorvilcTest, FilesThatCannotBeReadAreNamedAsWritten) {
  // With sub in place, only the file itself is missing in the cases below.
  std::filesystem::create_directory(dir_.path + "/sub");
  struct Case {
    const char* include;
    const char* err;
  };
  // A name without an extension is reported with .hls added, one that has an extension keeps it,
  // and a backslash stays a backslash in the message.
  const Case cases[] = {
      {"sub/Missing.hls", "w.hls:2:1: error: File not found: sub/Missing.hls\n"},
      {"sub/Missing", "w.hls:2:1: error: File not found: sub/Missing.hls\n"},
      {"sub\\Gone.txt", "w.hls:2:1: error: File not found: sub\\Gone.txt\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.include);
    Write("w.hls", std::string("!CATEGORY=A\r\n!INCLUDE ") + c.include + "\r\n");
    ProgramRun r = Corvilc({"-c", "w.hls"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.error, c.err);
  }
  // Permission bits do not stop root, so the rest could not fail as expected. The skip stands
  // after the loop so that the missing-file cases are still checked for root.
  if (getuid() == 0) GTEST_SKIP() << "root reads every file";
  Write("sub/locked.hls", "!CATEGORY=B\r\n");
  ::chmod((dir_.path + "/sub/locked.hls").c_str(), 0);
  // The locked file was written before its mode was set to 0, since afterwards the test could not
  // open it either. It is tried first as an include, with a position in w.hls, and then as the
  // main source, without one.
  Write("w.hls", "!CATEGORY=A\r\n!INCLUDE sub/locked\r\n");
  ProgramRun r = Corvilc({"-c", "w.hls"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.error, "w.hls:2:1: error: Unable to open file sub/locked.hls: Permission denied\n");
  r = Corvilc({"-c", "sub/locked.hls"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.error, "corvilc: error: sub/locked.hls: Permission denied\n");
}

TEST_F(CorvilcTest, DiagnosticsNameFileLineAndColumn) {
  struct Case {
    const char* name;
    const char* source;
    const char* err;
  };
  const Case cases[] = {
      {"link", "!CATEGORY=A\r\nok\r\nsee ~(NOPE)x~\r\n",
       "bad.hls:3:11: error: Category NOPE not found\n"},
      {"category", "!CATEGORY A\r\n", "bad.hls:1:10: error: !CATEGORY=... expected\n"},
      {"directive", "!CATEGORY=A\r\n!FOO\r\n",
       "bad.hls:2:1: error: Command not recognised: !FOO\n"},
      {"control bytes of the line shown as glyphs", "!CATEGORY=A\r\n!x\x1b[2J\x9b\r\n",
       "bad.hls:2:1: error: Command not recognised: !X\xe2\x86\x90[2J\xc2\xa2\n"},
      {"include", "!CATEGORY=A\r\n!INCLUDE part\r\n",
       "bad.hls:2: note: included from here\n"
       "part.hls:2: note: included from here\n"
       "deep.hls:3:1: error: Too many lines\n"},
  };
  // The two includes serve the last case and stay in place for the whole loop; only bad.hls is
  // rewritten for each case.
  Write("part.hls", "text\r\n!INCLUDE deep\r\n");
  Write("deep.hls", "!WINDOW 1 1 80 4\r\nx\r\nx\r\nx\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("bad.hls", c.source);
    ProgramRun r = Corvilc({"bad.hls"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.error, c.err);
    // A failed compile must not leave an output under the final name, not even a partial one.
    EXPECT_FALSE(Exists("bad.hlp"));
  }
}

// Characters a UTF-8 source cannot have in code page 437, and bytes that are not UTF-8 where it
// is forced; columns count characters.
TEST_F(CorvilcTest, Utf8SourceErrorsNameTheCharacter) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string source;
    const char* err;
  };
  // Each multi-byte character counts as one column. In "café €" the euro sign is character 6
  // though its first byte is the seventh, and two é before a link put its closing parenthesis at
  // column 10, not 12. U+263A and U+25D9 are the glyphs of codes 1 and 10 in code page 437, yet
  // they are refused: turned into its code, the second would be a line feed in the middle of the
  // text.
  const Case cases[] = {
      {"no form",
       {"bad.hls"},
       "!CATEGORY=A\r\ncaf\xC3\xA9 \xE2\x82\xAC\r\n",
       "bad.hls:2:6: error: character U+20AC has no code-page-437 form\n"},
      {"the link mark's glyph",
       {"bad.hls"},
       "!CATEGORY=A\r\n\xC3\xA9\xE2\x98\xBA\r\n",
       "bad.hls:2:2: error: character U+263A has no code-page-437 form\n"},
      {"the line feed's glyph",
       {"bad.hls"},
       "!CATEGORY=A\r\n\xE2\x97\x99\xC3\xA9\r\n",
       "bad.hls:2:1: error: character U+25D9 has no code-page-437 form\n"},
      {"in a directive, scanning pass",
       {"bad.hls"},
       "!CATEGORY=A \"\xF0\x9F\x98\x80\"\r\n",
       "bad.hls:1:14: error: character U+1F600 has no code-page-437 form\n"},
      {"later errors count characters",
       {"bad.hls"},
       "!CATEGORY=A\r\n\xC3\xA9\xC3\xA9 ~(NOPE)x~\r\n",
       "bad.hls:2:10: error: Category NOPE not found\n"},
      {"forced UTF-8",
       {"--input-encoding=utf-8", "bad.hls"},
       "!CATEGORY=A\r\ncaf\x82\r\n",
       "bad.hls:2:4: error: byte 0x82 is not UTF-8\n"},
      {"in an include",
       {"bad.hls"},
       "!CATEGORY=A\r\n!INCLUDE part8\r\n",
       "bad.hls:2: note: included from here\n"
       "part8.hls:1:3: error: character U+2603 has no code-page-437 form\n"},
  };
  // Here é, a blank and the snowman make the bad character the third, so the column is 3 inside
  // the include too.
  Write("part8.hls", "\xC3\xA9 \xE2\x98\x83\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("bad.hls", c.source);
    ProgramRun r = Corvilc(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.error, c.err);
    EXPECT_FALSE(Exists("bad.hlp"));
  }
  // The source is now a valid one, so status 2 can only come from the encoding name, which is
  // treated as a usage error and not as a failed compile.
  Write("bad.hls", "!CATEGORY=A\r\n");
  EXPECT_EQ(Corvilc({"--input-encoding=latin1", "bad.hls"}).status, 2);
}

// An include that is a device or a FIFO would never end: it is refused by name.
TEST_F(CorvilcTest, IncludesThatAreNotFilesAreRefused) {
  // A link to a device shows that the type of the target counts, not that of the link or the .hls
  // in its name.
  std::filesystem::create_symlink("/dev/zero", dir_.path + "/zero.hls");
  // An ASSERT, because without the FIFO its case would only test a missing file. Opening a FIFO
  // for reading normally waits for a writer, and this test never provides one, so a plain open
  // would hang the run.
  ASSERT_EQ(::mkfifo((dir_.path + "/pipe.hls").c_str(), 0600), 0);
  struct Case {
    const char* include;
    const char* err;
  };
  const Case cases[] = {
      {"zero", "bad.hls:2:1: error: Not a regular file: zero.hls\n"},
      {"pipe.hls", "bad.hls:2:1: error: Not a regular file: pipe.hls\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.include);
    Write("bad.hls", "!CATEGORY=A\r\n!INCLUDE " + std::string(c.include) + "\r\n");
    ProgramRun r = Corvilc({"bad.hls"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.error, c.err);
  }
}

// A source's bytes as UTF-8, the control codes that may be text written as their glyphs.
std::string AsUtf8(std::string_view cp437) {
  std::string out;
  for (const char ch : cp437) {
    // The cast comes first because char may be signed: 0xCD would then be -51 and pass the test
    // for codes below 0x20.
    const auto b = static_cast<uint8_t>(ch);
    // Tab, line feed, carriage return and 0x1A keep their control meaning; as glyphs they would no
    // longer end lines or act as controls. Other low codes become pictures, for example 0x03 the
    // heart U+2665.
    if (b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != 0x1A) {
      platform::AppendGlyphUtf8(b, out);
    } else {
      // The remaining bytes are converted one at a time through a view of length 1: 0x82 becomes
      // é, the two bytes C3 A9, while ASCII letters come out as they went in.
      out += platform::Utf8FromCp437Text(std::string_view(&ch, 1));
    }
  }
  return out;
}

// The demo with a page of code-page-437 text compiles to the same file from its UTF-8 twin,
// byte-order mark or not, and with the main source and its include in different encodings.
TEST_F(CorvilcTest, Utf8AndCodePage437TwinsCompileAlike) {
  const std::string examples = std::string(CORVIL_SOURCE_DIR) + "/examples/";
  std::string demo = testsupport::ReadHostFile(examples + "demo.hls");
  std::string reference = testsupport::ReadHostFile(examples + "demo_ref.hls");
  // Stops early when the examples cannot be read, instead of comparing compiles of nothing.
  ASSERT_FALSE(demo.empty());
  // The page mixes accented letters, box drawing, symbols and low control codes, in a title, in
  // plain text, in coloured text and in a link. The literal is broken after \x80 because a hex
  // escape takes in all hex digits that follow it, so the "a" would otherwise become part of the
  // number.
  const std::string page =
      "!CATEGORY=Codepage \"  Caf\x82 \xCD\xCD  \"\n"
      "\xC9\xCD\xCD\xCD\xBB \x80"
      "a \x9A\x81 \x84\x94 \xE1 \xF8 \xAB \xFB\n"
      "\xBA\x03\x0E\xBA \x10 \x11 \x1E \x7F \xFF\n"
      "\xC8\xCD\xCD\xCD\xBC ~C(14)\x8A\x88~C(0) ~(Contents)\xAE"
      " back \xAF~\n";
  // Searching from one past the first match finds the second category. The page goes in just
  // before it, so the demo's first category, from which pages are reached, stays first.
  const std::size_t at = demo.find("!CATEGORY=", demo.find("!CATEGORY=") + 1);
  ASSERT_NE(at, std::string::npos);
  demo.insert(at, page);
  // The include needs bytes above 0x7F as well. With ASCII alone it would read the same in both
  // encodings and the mixed twin would prove nothing.
  reference += "Na\xEFve r\x82sum\x82\n";
  struct Twin {
    const char* name;
    std::string demo, reference;
  };
  // The code-page-437 pair must come first, because its result is what the other three are
  // measured against.
  const Twin twins[] = {
      {"cp437", demo, reference},
      {"UTF-8", AsUtf8(demo), AsUtf8(reference)},
      {"UTF-8 with byte-order marks", "\xEF\xBB\xBF" + AsUtf8(demo),
       "\xEF\xBB\xBF" + AsUtf8(reference)},
      {"UTF-8 including cp437", AsUtf8(demo), reference},
  };
  std::string first;
  for (const Twin& t : twins) {
    SCOPED_TRACE(t.name);
    Write("demo.hls", t.demo);
    Write("demo_ref.hls", t.reference);
    ProgramRun r = Corvilc({"-q", "demo.hls"});
    // An ASSERT, since after a failed run the demo.hlp of the previous twin would still be there
    // and would compare equal.
    ASSERT_EQ(r.status, 0) << r.error;
    const std::string compiled = Read("demo.hlp");
    if (first.empty()) {
      first = compiled;
      // Checks the reference itself: the top edge of the box must be in the compiled file as its
      // original bytes. Otherwise all four twins could agree on the same wrong conversion.
      EXPECT_NE(compiled.find("\xC9\xCD\xCD\xCD\xBB"), std::string::npos);
    } else {
      // Compared inside EXPECT_TRUE so that a mismatch does not print two whole binary files.
      EXPECT_TRUE(compiled == first);
    }
  }
  // Forced to code page 437, the UTF-8 twin compiles its bytes as they are.
  Write("demo.hls", AsUtf8(demo));
  // The include on disk is still the code-page-437 one from the last twin, so a difference in the
  // result comes from the main source alone. There é now counts as the two characters C3 and A9.
  ProgramRun r = Corvilc({"-q", "--input-encoding=cp437", "demo.hls"});
  ASSERT_EQ(r.status, 0) << r.error;
  EXPECT_FALSE(Read("demo.hlp") == first);
}

// The whole file decides: a UTF-8 character far into a file, past the first block read, makes
// it UTF-8; one byte that is not UTF-8 there makes a file code page 437 from its first line.
TEST_F(CorvilcTest, TheWholeFileDecidesItsEncoding) {
  // Each line is 5 + 70 + 1 = 76 bytes, so the loop stops after 1974 lines, at 150024 bytes. Being
  // remarks, they push the deciding character far into the file without filling the page.
  std::string remarks;
  while (remarks.size() < 150000) remarks += "!REM " + std::string(70, 'r') + "\n";
  struct Case {
    const char* name;
    std::string source;
    std::string twin;  // the same compiled with --input-encoding=cp437
  };
  // In the first case the twin holds é as the single byte 0x82, which the UTF-8 source must be
  // converted to. In the second the twin is the source itself: the lone 0x82 at the end is not
  // valid UTF-8, so the C3 A9 near the top must stay two separate characters.
  const Case cases[] = {
      {"UTF-8 late in the file", "!CATEGORY=A\n" + remarks + "caf\xC3\xA9\n",
       "!CATEGORY=A\n" + remarks + "caf\x82\n"},
      {"not UTF-8 late in the file", "!CATEGORY=A\ncaf\xC3\xA9\n" + remarks + "\x82\n",
       "!CATEGORY=A\ncaf\xC3\xA9\n" + remarks + "\x82\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("twin.hls", c.twin);
    // The twin's encoding is forced, so its result does not depend on the detection that is being
    // tested.
    ASSERT_EQ(Corvilc({"-q", "--input-encoding=cp437", "twin.hls"}).status, 0);
    Write("doc.hls", c.source);
    ProgramRun r = Corvilc({"-q", "doc.hls"});
    ASSERT_EQ(r.status, 0) << r.error;
    EXPECT_TRUE(Read("doc.hlp") == Read("twin.hlp"));
  }
}

TEST_F(CorvilcTest, FailuresAndChecksLeaveAnOldFileUntouched) {
  // This text is no compiled help file, so any write to guide.hlp by the runs below would show.
  Write("guide.hlp", "old contents");
  Write("guide.hls", "!CATEGORY=A\r\n");
  ProgramRun r = Corvilc({"--check", "guide.hls"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "guide.hls: syntax OK: 1 category, 1 page\n");
  EXPECT_EQ(Read("guide.hlp"), "old contents");
  // The link to a category B that does not exist makes the same source fail, first in a real
  // compile and then under -c.
  Write("guide.hls", "!CATEGORY=A\r\n~(B)x~\r\n");
  r = Corvilc({"guide.hls"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(Read("guide.hlp"), "old contents");
  r = Corvilc({"-c", "guide.hls"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.error, "guide.hls:2:4: error: Category B not found\n");
  // The failed runs must not leave a guide.$$$ behind either.
  EXPECT_FALSE(Exists("guide.$$$"));
}

TEST_F(CorvilcTest, UsageErrorsExitWithTwo) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* firstLine;
  };
  // Status 2 means the command line was wrong, status 1 that the command line was fine but the
  // work failed, as in the last case. A shortened --out= is accepted as --output and reported
  // under its full name, and a fault in the group -qo is reported as -o. In these cases the empty
  // name is caught whether it is joined to the option or a word of its own.
  const Case cases[] = {
      {{}, 2, "corvilc: no source file given"},
      {{"a.hls", "b.hls"}, 2, "corvilc: only one source file can be given"},
      {{"--bogus", "a.hls"}, 2, "corvilc: unknown option '--bogus'"},
      {{"-o"}, 2, "corvilc: option '-o' needs an argument"},
      // An empty output name is refused, not taken for the default output.
      {{"--output=", "a.hls"}, 2, "corvilc: option '--output' needs a file name"},
      {{"--out=", "a.hls"}, 2, "corvilc: option '--output' needs a file name"},
      {{"-o", "", "a.hls"}, 2, "corvilc: option '-o' needs a file name"},
      {{"-qo", "", "a.hls"}, 2, "corvilc: option '-o' needs a file name"},
      {{"--output", "", "a.hls"}, 2, "corvilc: option '--output' needs a file name"},
      {{"-MF", "", "a.hls"}, 2, "corvilc: option '-MF' needs a file name"},
      {{"missing.hls"}, 1, "corvilc: error: File not found: missing.hls"},
  };
  // The source is valid and present, so the option cases fail for their options and not for want
  // of a file.
  Write("a.hls", "!CATEGORY=A\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(testsupport::Joined(c.args));
    ProgramRun r = Corvilc(c.args);
    EXPECT_EQ(r.status, c.status);
    // Only the first line is compared; some messages go on with a hint about --help. When there is
    // no line break, find gives npos and the whole text is taken.
    EXPECT_EQ(r.error.substr(0, r.error.find('\n')), c.firstLine);
  }
  // After all the refused runs the source must be unchanged, with neither a help file nor a
  // dependency file beside it.
  EXPECT_EQ(Read("a.hls"), "!CATEGORY=A\r\n");
  EXPECT_FALSE(Exists("a.hlp"));
  EXPECT_FALSE(Exists("a.hlp.d"));
  ProgramRun help = Corvilc({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.output.substr(0, 55), "Usage: corvilc [--check] [-o OUTPUT] [--quiet] SOURCE\nC");
  // The help names every option word, "--" before a source named like an option included.
  for (const char* option :
       {"\n  -c, --check ", "\n  -o, --output=OUTPUT ", "\n  -q, --quiet ",
        "\n      --input-encoding=", "\n  -w ", "\n      --Werror ", "\n      --warnings=LIST ",
        "\n  -MD ", "\n  -MF FILE ", "\n      --help ", "\n      --version ", "\n      -- "}) {
    // The line break and blanks at the front of each string tie it to the start of a line in the
    // option list, so a mention of the option in running text does not count.
    EXPECT_NE(help.output.find(option), std::string::npos) << option;
  }
  ProgramRun version = Corvilc({"--version"});
  // The + 1 keeps the line break in the comparison. Without any line break npos + 1 wraps to 0,
  // the substring is empty and the check fails.
  EXPECT_EQ(version.output.substr(0, version.output.find('\n') + 1), "corvilc (corvil) 1.0.0\n");
}

// Short options group as one word, an option with a value last in its group.
TEST_F(CorvilcTest, GroupedShortOptions) {
  // !BORDER 5 gives exactly one warning, which serves as a probe: it vanishes only when the w in a
  // group has been understood.
  Write("guide.hls", "!BORDER 5\r\n!CATEGORY=A\r\n");
  const std::string border =
      "guide.hls:1:1: warning: !BORDER 5 is drawn as 2 (double line); the styles are 0, 1 and 2 "
      "[border]\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    bool written;  // out.hlp is written (-c only checks; -o names the file)
    std::string err;
  };
  // The value of -o may be the next word, as in "-qwo out.hlp", or the rest of its own word: in
  // "-qoout.hlp" all that follows the first o is the name. An unknown letter is reported alone, as
  // -x, not as the whole group.
  const Case cases[] = {
      {{"-cq", "guide.hls"}, 0, false, border},
      {{"-qcw", "guide.hls"}, 0, false, ""},
      {{"-qwo", "out.hlp", "guide.hls"}, 0, true, ""},
      {{"-qoout.hlp", "guide.hls"}, 0, true, border},
      {{"-cqx", "guide.hls"},
       2,
       false,
       "corvilc: unknown option '-x'\nTry 'corvilc --help' for more information.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testsupport::Joined(c.args));
    // Clears the result of the case before, so that the check for out.hlp speaks for this run
    // alone. Removing a file that is not there is no error.
    std::filesystem::remove(dir_.path + "/out.hlp");
    ProgramRun r = Corvilc(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.error, c.err);
    // The default name must not appear in any case: either -c writes nothing or -o names another
    // file.
    EXPECT_FALSE(Exists("guide.hlp"));
    EXPECT_EQ(Exists("out.hlp"), c.written);
  }
}

// An output that is the source or one of its includes, however it is named, is refused before
// anything is written; an include met only in the compiling pass is caught before the rename.
TEST_F(CorvilcTest, AnOutputNeverReplacesASource) {
  // The last two rows make the late include: !INCLUDE stands in an !IF that is on only because of
  // the !DEFINE above it.
  const std::string sources[][2] = {
      {{"main.hls"}, "!CATEGORY=Main\r\n!INCLUDE part\r\nText\r\n"},
      {{"part.hls"}, "!CATEGORY=Part\r\n"},
      {{"late-main.hls"}, "!CATEGORY=A\r\n!DEFINE X\r\n!IF X\r\n!INCLUDE late\r\n!ENDIF\r\n"},
      {{"late.hls"}, "Late text\r\n"},
  };
  for (const auto& source : sources) Write(source[0], source[1]);
  std::filesystem::create_directory(dir_.path + "/sub");
  // The link's target is relative and resolves from the link's own directory, so link.hlp leads to
  // main.hls.
  std::filesystem::create_symlink("main.hls", dir_.path + "/link.hlp");
  // A hard link is a second name for the same file, with nothing in the name to show it. Only a
  // comparison of the files themselves can tell that hard.hlp is part.hls.
  std::filesystem::create_hard_link(dir_.path + "/part.hls", dir_.path + "/hard.hlp");
  // The directory's own last name lets a case go up with ".." and come straight back to the same
  // file.
  const std::string here = std::filesystem::path(dir_.path).filename().string();
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"-o", "main.hls", "main.hls"}, "main.hls would overwrite main.hls"},
      {{"-o", "sub/../main.hls", "main.hls"}, "sub/../main.hls would overwrite main.hls"},
      {{"-o", "../" + here + "/main.hls", "main.hls"},
       "../" + here + "/main.hls would overwrite main.hls"},
      {{"-o", "MAIN.HLS", "main.hls"}, "MAIN.HLS would overwrite main.hls"},
      {{"-o", "part.hls", "main.hls"}, "part.hls would overwrite part.hls"},
      {{"-o", "link.hlp", "main.hls"}, "link.hlp would overwrite main.hls"},
      {{"-o", "hard.hlp", "main.hls"}, "hard.hlp would overwrite part.hls"},
      {{"-o", "late.hls", "late-main.hls"}, "late.hls would overwrite late.hls"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testsupport::Joined(c.args));
    ProgramRun r = Corvilc(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.error, "corvilc: error: " + c.message + "\n");
    // Every source is read back after each case, not just the one named, so damage to any of them
    // shows at the case that did it.
    for (const auto& source : sources) EXPECT_EQ(Read(source[0]), source[1]);
    // A directory iterator leaves out "." and "..", so the four sources, sub and two links make 7.
    // A leftover work file, or a new MAIN.HLS, would make it 8.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path),
                            std::filesystem::directory_iterator()),
              7);  // the sources, sub and the two links: nothing new
  }
  // A name that only looks alike is another file.
  ProgramRun r = Corvilc({"-o", "sub/main.hls", "main.hls"});
  EXPECT_EQ(r.status, 0) << r.error;
}

// A create that fails says why, in the host's words.
TEST_F(CorvilcTest, AFailedCreateSaysWhy) {
  Write("a.hls", "!CATEGORY=A\r\n");
  // A directory in the output's place makes the create fail for root too, which permission bits
  // would not.
  std::filesystem::create_directory(dir_.path + "/a.hlp");
  ProgramRun r = Corvilc({"a.hls"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.error, "corvilc: error: Unable to create file a.hlp: Is a directory\n");
  // Directories on the way to the output are not made: nowhere is missing, so the create fails.
  r = Corvilc({"-o", "nowhere/x.hlp", "a.hls"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.error,
            "corvilc: error: Unable to create file nowhere/x.hlp: No such file or directory\n");
}

TEST_F(CorvilcTest, WarningsNameTheirKindAndLeaveTheFileWritten) {
  struct Case {
    const char* name;
    std::string source;
    const char* err;
  };
  std::string manyLinks = "!CATEGORY=A\r\n";
  for (int line = 0; line < 9; ++line) {
    for (int link = 0; link < 9; ++link) manyLinks += "~(A)x~";
    manyLinks += "\r\n";
  }
  // Colours above 255 keep their low byte: 300 - 256 = 44, or 0x2C, light red on green. The last
  // four !COLORS values are the mono ones, and a 0 there gives the default, hence 0x70 for 7 7 0.
  // A window of 40 columns shows 38. In the first cut-text case !WINDOW comes after the text, so
  // the long line was already accepted and can only be warned about. Where the expected text is
  // empty, the case guards against a false warning.
  const Case cases[] = {
      {"link-page", "!CATEGORY=A\r\nsee ~(B,5)x~\r\n!CATEGORY=B\r\n",
       "w.hls:2:5: warning: link to page 5 of category B, which has 1 page [link-page]\n"},
      {"title-quote", "!CATEGORY=A \"Open title\r\n",
       "w.hls:1:13: warning: the title has no closing double quote: it runs to the line's end "
       "[title-quote]\n"},
      {"open-if", "!CATEGORY=A\r\n!IF X\r\ntext\r\n",
       "w.hls:2:1: warning: !IF X is not closed by !ENDIF [open-if]\n"},
      {"else-twice", "!CATEGORY=A\r\n!IF X\r\n!ELSE\r\n!ELSE\r\n!ENDIF\r\n",
       "w.hls:4:1: warning: second !ELSE of !IF X turns the section back [else-twice]\n"},
      {"border", "!BORDER 5\r\n!CATEGORY=A\r\n",
       "w.hls:1:1: warning: !BORDER 5 is drawn as 2 (double line); the styles are 0, 1 and 2 "
       "[border]\n"},
      {"colors-count", "!COLORS 0 31 0\r\n!CATEGORY=A\r\n",
       "w.hls:1:1: warning: !COLORS takes 8 values (frame, text, link and selected link, for "
       "colour and mono), 3 given [colors-count]\n"},
      {"colour-value and the colour it gives", "!CATEGORY=A\r\n~C(300)x\r\n",
       "w.hls:2:1: warning: colour 300 is above 255 and is taken as 44 [colour-value]\n"
       "w.hls:2:1: warning: text in colour 0x2C cannot be read (light red on green, contrast "
       "1.0:1) [contrast]\n"},
      {"colour-value names the value as written", "!CATEGORY=A\r\n~C(99999999)x\r\n",
       "w.hls:2:1: warning: colour 99999999 is above 255 and is taken as 255 [colour-value]\n"},
      {"link-count", manyLinks,
       "w.hls:10:49: warning: page 1 has more than 80 links: this one and those after it cannot "
       "be selected [link-count]\n"},
      {"unreachable", "!CATEGORY=A\r\n~(C)c~\r\n!CATEGORY=B\r\n!CATEGORY=C\r\n",
       "w.hls:3:1: warning: category B and its pages cannot be reached from category 1 by a "
       "link, F1 or paging (name it an entry category, --entry=B, if readers come to it from "
       "outside) [unreachable]\n"},
      {"unused-memory", "!!M=\"x\"\r\n!CATEGORY=A\r\n",
       "w.hls:1:1: warning: text memory M is never used [unused-memory]\n"},
      {"unused-define", "!DEFINE X\r\n!CATEGORY=A\r\n",
       "w.hls:1:1: warning: !DEFINE X is never tested by !IF [unused-define]\n"},
      {"title-memory", "!!LONG=\"@L50@\"\r\n!CATEGORY=A \"!!(LONG)!!(LONG)\"\r\n",
       "w.hls:2:13: warning: with its text memories the title is 100 characters; a reader keeps "
       "78 [title-memory]\n"},
      {"contrast of the page's text colour", "!COLORS 0 17 0 0 0 0 0 0\r\n!CATEGORY=A\r\ntext\r\n",
       "w.hls:2:1: warning: page 1: text colour 0x11 cannot be read (blue on blue, the same "
       "colour) [contrast]\n"},
      {"solid bars of blanks are fine", "!CATEGORY=A\r\n~C(17)    ~C(0)text\r\n", ""},
      {"mono-attributes", "!COLORS 0 0 0 0 0 7 7 0\r\n!CATEGORY=A\r\n~(A)self~\r\n",
       "w.hls:2:1: warning: page 1: the mono attributes of text, link and selected link (0x07, "
       "0x07, 0x70) do not tell them apart [mono-attributes]\n"},
      {"cut-text", "!CATEGORY=A\r\n@X50@\r\n!WINDOW 1 1 40 25\r\n",
       "w.hls:2:1: warning: the line is 50 characters wide, but the window of page 1 shows 38: "
       "its end is cut [cut-text]\n"},
      {"nested-if", "!DEFINE Y\r\n!CATEGORY=A\r\n!IF X\r\n!IF Y\r\nshown\r\n!ENDIF\r\n!ENDIF\r\n",
       "w.hls:4:1: warning: !IF Y is on inside a section that is off: its lines are compiled "
       "[nested-if]\n"},
      {"cut-text of a title",
       "!WINDOW 1 1 20 10\r\n!CATEGORY=A \"1234567890123456789\"\r\nx\r\n!PAGE2 \"Fits in "
       "18 columns\"\r\ny\r\n",
       "w.hls:2:1: warning: the title is 19 characters wide, but the window of page 1 shows 18: "
       "its end is cut [cut-text]\n"},
      {"tab", "!CATEGORY=A\r\nName\tValue\r\n\tindented\r\n",
       "w.hls:2:5: warning: a Tab is shown as a circle glyph (code 9), not as blanks to a tab "
       "stop: indent with blanks [tab]\n"
       "w.hls:3:1: warning: a Tab is shown as a circle glyph (code 9), not as blanks to a tab "
       "stop: indent with blanks [tab]\n"},
      {"nested-if through !ELSE",
       "!CATEGORY=A\r\n!IF OUTER\r\n!IF INNER\r\nx\r\n!ELSE\r\ncompiled\r\n!ENDIF\r\n!ENDIF\r\n",
       "w.hls:5:1: warning: !ELSE of !IF INNER is on inside a section that is off: its lines are "
       "compiled [nested-if]\n"},
      {"an !ELSE that turns a section off is fine",
       "!DEFINE INNER\r\n!CATEGORY=A\r\n!IF OUTER\r\n!IF INNER\r\nx\r\n!ELSE\r\ny\r\n!ENDIF\r\n"
       "!ENDIF\r\n",
       "w.hls:4:1: warning: !IF INNER is on inside a section that is off: its lines are compiled "
       "[nested-if]\n"},
      {"warnings sorted by line", "!CATEGORY=A\r\n~C(300)x\r\n!DEFINE X\r\n!BORDER 4\r\n",
       "w.hls:2:1: warning: colour 300 is above 255 and is taken as 44 [colour-value]\n"
       "w.hls:2:1: warning: text in colour 0x2C cannot be read (light red on green, contrast "
       "1.0:1) [contrast]\n"
       "w.hls:3:1: warning: !DEFINE X is never tested by !IF [unused-define]\n"
       "w.hls:4:1: warning: !BORDER 4 is drawn as 2 (double line); the styles are 0, 1 and 2 "
       "[border]\n"},
      {"in an included file", "!CATEGORY=A\r\n!INCLUDE part\r\n",
       "part.hls:1:1: warning: !BORDER 7 is drawn as 2 (double line); the styles are 0, 1 and "
       "2 [border]\n"},
  };
  // Read only by the last case; its warning must name part.hls and the line there, not the file
  // that includes it.
  Write("part.hls", "!BORDER 7\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string source = c.source;
    // The marks stand for runs of 50 characters that would make the table hard to read. Used twice
    // in a title, the memory filled from @L50@ gives the 100 characters the warning speaks of.
    for (auto [mark, text] :
         {std::pair{"@L50@", std::string(50, 'L')}, std::pair{"@X50@", std::string(50, 'x')}}) {
      if (std::size_t at = source.find(mark); at != std::string::npos) {
        // Both marks are 5 characters long, hence the fixed length. Only the first match is
        // replaced, which is enough because no case holds a mark twice.
        source.replace(at, 5, text);
      }
    }
    Write("w.hls", source);
    // Without this the w.hlp of an earlier case would satisfy the check that the file is written
    // despite the warning.
    std::filesystem::remove(dir_.path + "/w.hlp");
    ProgramRun r = Corvilc({"-q", "w.hls"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.error, c.err);
    EXPECT_TRUE(Exists("w.hlp"));
  }
}

TEST_F(CorvilcTest, WarningOptions) {
  Write("w.hls", "!BORDER 5\r\n!CATEGORY=A\r\n!DEFINE X\r\n");
  const std::string border =
      "!BORDER 5 is drawn as 2 (double line); the styles are 0, 1 and 2 [border]\n";
  const std::string define = "!DEFINE X is never tested by !IF [unused-define]\n";
  struct Case {
    std::vector<std::string> args;  // between -q and the source
    int status;
    std::string err;
  };
  // Settings apply from left to right and a later one wins: "no-all,border" turns everything off
  // and then border on, and a kind named after -w comes back. --Werror changes "warning" to
  // "error" and the status to 1, but only for warnings still on, so together with -w nothing is
  // reported.
  const Case cases[] = {
      {{"-w"}, 0, ""},
      {{"--warnings=no-border"}, 0, "w.hls:3:1: warning: " + define},
      {{"--warnings=no-all,border"}, 0, "w.hls:1:1: warning: " + border},
      {{"-w", "--warnings=unused-define"}, 0, "w.hls:3:1: warning: " + define},
      {{"--Werror", "--warnings=no-unused-define"}, 1, "w.hls:1:1: error: " + border},
      {{"--Werror", "-w"}, 0, ""},
      {{"--warnings=bogus"},
       2,
       "corvilc: unknown warning in '--warnings=bogus'\n"
       "Try 'corvilc --help' for more information.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testsupport::Joined(c.args));
    Write("w.hlp", "old");
    // -q goes first and the source last, with the options under test between them in their own
    // order.
    std::vector<std::string> args = {"-q"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.emplace_back("w.hls");
    ProgramRun r = Corvilc(args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.error, c.err);
    // A warning that is an error leaves the old file as it was, as every failure does.
    EXPECT_EQ(Read("w.hlp") == "old", c.status != 0);
  }
  EXPECT_FALSE(Exists("w.$$$"));
}

// Entry categories count as reached, and so does what they lead to.
TEST_F(CorvilcTest, EntryCategoriesAreReached) {
  Write("w.hls",
        "!CATEGORY=A\r\nx\r\n!CATEGORY=B\r\n~(C)c~\r\n!CATEGORY=C\r\nx\r\n!CATEGORY=D\r\nx\r\n");
  // Builds the expected warning for one category; the source has each !CATEGORY at the start of
  // its line, so the column is fixed at 1.
  auto unreachable = [](const std::string& line, const std::string& name) {
    return "w.hls:" + line + ":1: warning: category " + name +
           " and its pages cannot be reached from category 1 by a link, F1 or paging (name it an "
           "entry category, --entry=" +
           name + ", if readers come to it from outside) [unreachable]\n";
  };
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // With no entry C is reported too, although B links to it, because B itself is not reached.
  // Making B an entry clears both and leaves only D. Names match in either case, repeated options
  // add up, and a name that no category has changes nothing and is not reported.
  const Case cases[] = {
      {{}, unreachable("3", "B") + unreachable("5", "C") + unreachable("7", "D")},
      {{"--entry=b"}, unreachable("7", "D")},
      {{"--entry=D,B"}, ""},
      {{"--entry=D", "--entry=B"}, ""},
      {{"--entry=NOSUCH"}, unreachable("3", "B") + unreachable("5", "C") + unreachable("7", "D")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testsupport::Joined(c.args));
    std::vector<std::string> args = {"-q", "-c"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.emplace_back("w.hls");
    ProgramRun r = Corvilc(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.error, c.err);
  }
  // An empty name is refused wherever it stands: alone, between two commas or after the last one.
  for (const char* empty : {"--entry=", "--entry=A,,B", "--entry=A,"}) {
    SCOPED_TRACE(empty);
    ProgramRun r = Corvilc({empty, "w.hls"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.error,
              "corvilc: '--entry' needs category names, comma-separated\n"
              "Try 'corvilc --help' for more information.\n");
  }
}

TEST_F(CorvilcTest, ErrorsGetNotesThatSuggestOrExplain) {
  struct Case {
    const char* name;
    const char* source;
    const char* err;
  };
  // A suggestion appears only for a name close to a known one, such as two swapped letters; ZZZZZZ
  // gets none. The category inside !IF is reported at whichever comes first, the link to it or its
  // own line, and a !DEFINE that turns the section on does not help. For a line too long the
  // column is the first character that does not fit: 19 when 18 are shown, 39 when 38 are.
  const Case cases[] = {
      {"category", "!CATEGORY=Contents\r\n~(Contnets)x~\r\n",
       "bad.hls:2:11: error: Category CONTNETS not found\n"
       "bad.hls:2:11: note: did you mean 'CONTENTS'?\n"},
      {"directive", "!CATEGROY=A\r\n",
       "bad.hls:1:1: error: Command not recognised: !CATEGROY=A\n"
       "bad.hls:1:1: note: did you mean '!CATEGORY'?\n"},
      {"text memory", "!!KIT=\"x\"\r\n!CATEGORY=A\r\na !!(KTI)\r\n",
       "bad.hls:3:6: error: Text memory KTI not defined\n"
       "bad.hls:3:6: note: did you mean 'KIT'?\n"},
      {"nothing close", "!CATEGORY=A\r\n~(ZZZZZZ)x~\r\n",
       "bad.hls:2:9: error: Category ZZZZZZ not found\n"},
      {"a closing tilde before C", "!CATEGORY=A\r\n~(A)Click~Cancel\r\n",
       "bad.hls:2:11: error: ( expected\n"
       "bad.hls:2:11: note: '~C' begins a colour change such as ~C(14); to write a C right after "
       "a tilde, put the C in a text memory (!!LETTERC=\"C\", then ~!!(LETTERC)), and for a "
       "tilde in the text use !!TILDE=\"~\", then !!(TILDE)\n"},
      {"a tilde written as text", "!CATEGORY=A\r\nsee ~/.bashrc\r\n",
       "bad.hls:2:7: error: ( expected\n"
       "bad.hls:2:7: note: '~' begins a link such as ~(CONTENTS)text~; to show a tilde, put it "
       "in a text memory: !!TILDE=\"~\", then !!(TILDE)\n"},
      {"text first", "Hello\r\n!CATEGORY=A\r\n",
       "bad.hls:1:1: error: !CATEGORY= expected\n"
       "bad.hls:1:1: note: every text line, a blank one too, belongs to a page: the source "
       "begins with a line such as !CATEGORY=CONTENTS \"Title\"\n"},
      {"a link to a category in an !IF",
       "!CATEGORY=A\r\n~(EXTRA)x~\r\n!IF FOO\r\n!CATEGORY=EXTRA\r\n!ENDIF\r\n",
       "bad.hls:2:8: error: !CATEGORY=EXTRA depends on !DEFINE: keep it out of !IF\n"},
      {"the same with the !DEFINE given",
       "!DEFINE FOO\r\n!CATEGORY=A\r\n~(EXTRA)x~\r\n!IF FOO\r\n!CATEGORY=EXTRA\r\n!ENDIF\r\n",
       "bad.hls:3:8: error: !CATEGORY=EXTRA depends on !DEFINE: keep it out of !IF\n"},
      {"no link first", "!DEFINE FOO\r\n!CATEGORY=A\r\n!IF FOO\r\n!CATEGORY=EXTRA\r\n!ENDIF\r\n",
       "bad.hls:4:11: error: !CATEGORY=EXTRA depends on !DEFINE: keep it out of !IF\n"},
      {"a page number out of turn", "!CATEGORY=A\r\n!PAGE3\r\n",
       "bad.hls:2:1: error: !Page3 (should be !Page2)\n"},
      {"line too long", "!WINDOW 1 1 20 10\r\n!CATEGORY=A\r\nxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\r\n",
       "bad.hls:3:19: error: Line too long. Max window width = 18\n"
       "bad.hls:3:19: note: the line is 30 characters wide; the window shows 18 (!WINDOW 1 1 20 "
       "10)\n"},
      {"one character too long",
       "!WINDOW 1 1 40 10\r\n!CATEGORY=A\r\nxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\r\n",
       "bad.hls:3:39: error: Line too long. Max window width = 38\n"
       "bad.hls:3:39: note: the line is 39 characters wide; the window shows 38 (!WINDOW 1 1 40 "
       "10)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("bad.hls", c.source);
    ProgramRun r = Corvilc({"bad.hls"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.error, c.err);
  }
}

TEST_F(CorvilcTest, MakeDependenciesRebuildWhatAnIncludeChanges) {
  // Sources in a directory whose name make must read escaped.
  const std::string sub = "doc s#1$";
  std::filesystem::create_directory(dir_.path + "/" + sub);
  // The includes are nested two deep, so the rule must collect deep.hls through part.hls as well
  // as what main.hls names itself.
  Write(sub + "/main.hls", "!CATEGORY=Main\r\n~(Part)p~\r\n!INCLUDE part\r\n");
  Write(sub + "/part.hls", "!CATEGORY=Part\r\n!INCLUDE deep\r\n");
  Write(sub + "/deep.hls", "deep text\r\n");
  ProgramRun r = Corvilc({"-q", "-MD", "doc s#1$/main.hls"});
  ASSERT_EQ(r.status, 0) << r.error;
  EXPECT_EQ(Read(sub + "/main.hlp.d"),
            "doc\\ s\\#1$$/main.hlp: doc\\ s\\#1$$/main.hls doc\\ s\\#1$$/part.hls "
            "doc\\ s\\#1$$/deep.hls\n"
            "\ndoc\\ s\\#1$$/part.hls:\n"
            "\ndoc\\ s\\#1$$/deep.hls:\n");
  // -MF names the file; -o the target. Whole words only: "-MDx" is no such option.
  r = Corvilc({"-q", "-o", "out.hlp", "-MF", "deps.mk", "doc s#1$/main.hls"});
  ASSERT_EQ(r.status, 0) << r.error;
  // The first 29 characters are the target and the main source: 9 for "out.hlp: " and 20 for the
  // escaped path. -MF writes the dependency file here without -MD being given.
  EXPECT_EQ(Read("deps.mk").substr(0, 29), "out.hlp: doc\\ s\\#1$$/main.hls");
  EXPECT_EQ(Corvilc({"-MDx", "doc s#1$/main.hls"}).status, 2);

  // A real make: the rule from the README, then nothing to do, then a touched include.
  if (testsupport::RunProgram({"/bin/sh", "-c", "command -v make"}).status != 0) {
    // Skipped only at this point, so the checks of the escaped names above count even where there
    // is no make.
    GTEST_SKIP() << "make missing";
  }
  // The pattern rule knows only the .hls of the same name. Includes reach make through the .hlp.d
  // files, which the wildcard finds from the second run on; before the first build it matches
  // nothing.
  Write("Makefile", "%.hlp: %.hls\n\t'" + binary_ + "' -q -MD $<\n-include $(wildcard *.hlp.d)\n");
  Write("guide.hls", "!CATEGORY=Guide\r\n!INCLUDE guide_inc\r\n");
  Write("guide_inc.hls", "Included.\r\n");
  // Returns what make printed, so an empty string means that it both succeeded and stayed silent,
  // and "failed" stands for any other status.
  auto make = [&] {
    // Free of the make this test may run under: its flags would change what make prints.
    testsupport::ProgramOptions options;
    options.unset = {"MAKEFLAGS", "MFLAGS", "MAKELEVEL"};
    // Merged into the output, so that a complaint from make or corvilc on the error stream also
    // breaks the comparison with "".
    options.errorIntoOutput = true;
    const ProgramRun run =
        testsupport::RunProgram({"make", "-s", "--no-print-directory", "guide.hlp"}, options);
    return run.status == 0 ? run.output : "failed";
  };
  auto age = [&](const std::string& name, int seconds) {
    // Sets the file's time relative to now. Fixed distances order the files without sleeping and
    // do not depend on how finely the file system stores times.
    const auto when = std::filesystem::file_time_type::clock::now() + std::chrono::seconds(seconds);
    std::filesystem::last_write_time(dir_.path + "/" + name, when);
  };
  // Times in the past only, so that make sees no clock skew.
  age("guide.hls", -100);
  age("guide_inc.hls", -100);
  EXPECT_EQ(make(), "");
  ASSERT_TRUE(Exists("guide.hlp.d"));
  // At 50 seconds old the help file is newer than both sources at 100, so the next make has
  // nothing to do.
  age("guide.hlp", -50);
  const auto built = std::filesystem::last_write_time(dir_.path + "/guide.hlp");
  EXPECT_EQ(make(), "");
  // The time is compared because a needless rebuild would produce the same contents and go
  // unnoticed.
  EXPECT_EQ(std::filesystem::last_write_time(dir_.path + "/guide.hlp"), built);
  // Now the include, at 20 seconds, is newer than the help file at 50 while guide.hls is still
  // older than both. Only the dependency file can make this a reason to rebuild.
  age("guide_inc.hls", -20);
  EXPECT_EQ(make(), "");
  EXPECT_NE(std::filesystem::last_write_time(dir_.path + "/guide.hlp"), built);
  // A removed include is no error for make: the source no longer names it after a rebuild.
  age("guide.hlp", -50);
  Write("guide.hls", "!CATEGORY=Guide\r\n");
  // The dependency file from the last build still names guide_inc.hls at this point. Its empty
  // rule there is what keeps make from stopping over the missing file.
  std::filesystem::remove(dir_.path + "/guide_inc.hls");
  age("guide.hls", -10);
  EXPECT_EQ(make(), "");
  // The rebuild has written the dependencies anew, and the removed include is gone from them.
  EXPECT_EQ(Read("guide.hlp.d"), "guide.hlp: guide.hls\n");
}

TEST_F(CorvilcTest, BundledSourcesCompileWithoutWarnings) {
  // The demo, the on-line help and the example the README shows.
  const std::string source = CORVIL_SOURCE_DIR;
  // All six files are copied, though only demo.hls and corvil.hls are compiled by name, so that
  // the includes are there beside them.
  for (const char* name : {"demo.hls", "demo_ref.hls", "corvil.hls", "corvil_lang.hls",
                           "corvil_ref.hls", "corvil_tool.hls"}) {
    Write(name, testsupport::ReadHostFile(source + "/examples/" + name));
  }
  const std::string readme = testsupport::ReadHostFile(source + "/README.md");
  // Finds the first line of the README that is indented by four blanks and starts a category; that
  // is where the example begins.
  std::size_t at = readme.find("\n    !CATEGORY=");
  ASSERT_NE(at, std::string::npos);
  std::string example;
  // The first ++at steps over the line break that was part of the search. The loop then takes line
  // after line for as long as each starts with four blanks, so an empty line ends the example too.
  for (++at; readme.compare(at, 4, "    ") == 0; at = readme.find('\n', at) + 1) {
    // Cuts the indent off: for a line starting at 10 with its line break at 16, the length is 16 -
    // 10 - 4 = 2 characters. The line then gets CR LF, as in the other sources.
    example += readme.substr(at + 4, readme.find('\n', at) - at - 4) + "\r\n";
  }
  Write("readme.hls", example);
  for (const char* name : {"demo.hls", "corvil.hls", "readme.hls"}) {
    SCOPED_TRACE(name);
    // With --Werror a single warning turns into status 1, and the error text then shows which one
    // it was.
    ProgramRun r = Corvilc({"-q", "--Werror", name});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.error, "");
  }
}

TEST_F(CorvilcTest, WithoutWriteAccessNothingIsLeftBehind) {
  if (getuid() == 0) GTEST_SKIP() << "root can write anywhere";
  std::filesystem::create_directory(dir_.path + "/ro");
  Write("ro/a.hls", "!CATEGORY=A\r\n");
  // Reading and entering stay allowed, so the source can still be opened and the failure comes
  // from creating the output. The source had to be written before this.
  std::filesystem::permissions(
      dir_.path + "/ro", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  ProgramRun r = Corvilc({"ro/a.hls"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.error, "corvilc: error: Unable to create file ro/a.hlp: Permission denied\n");
  // Write access is given back so that the directory can be emptied when the test ends. The checks
  // above are EXPECTs, which do not return on failure, so this line is reached even when they
  // fail.
  std::filesystem::permissions(dir_.path + "/ro", std::filesystem::perms::owner_all);
}

}  // namespace

namespace {

// A source whose name a DOS name cannot spell is known by a short alias; its output is named
// after the host name, never after the alias, which may be another file's.
TEST_F(CorvilcTest, TheOutputOfAnAliasedSourceIsNeverAnotherFile) {
  struct Case {
    const char* source;
    const char* other;  // a file whose alias the source's alias with .HLP would be
    const char* output;
  };
  // The names differ only in a control character. The second case breaks its literals after the
  // escape because the "b" that follows is a hex digit and would be read as part of it.
  const Case cases[] = {
      {"a\tb.hls", "a\rb.hlp", "a\tb.hlp"},
      {"a\x1b"
       "b.hls",
       "a\x1f"
       "b.hlp",
       "a\x1b"
       "b.hlp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    Write(c.source, "!CATEGORY=A\nx\n");
    // The other file is in place before the compile, so an output written under the alias would
    // replace its text.
    Write(c.other, "another file");
    const ProgramRun r = Corvilc({"-q", c.source});
    EXPECT_EQ(r.status, 0) << r.error;
    EXPECT_EQ(Read(c.other), "another file");
    // The output carries the same control character as the source and begins as a compiled file
    // does.
    EXPECT_TRUE(Read(c.output).starts_with("HH1"));
  }
}

}  // namespace

namespace {

// The make rule names the compiled file as it was written: a new file's name is in lower case.
TEST_F(CorvilcTest, TheRuleNamesTheFileWritten) {
  Write("GUIDE.HLS", "!CATEGORY=A\nx\n");
  const ProgramRun r = Corvilc({"-q", "-MD", "GUIDE.HLS"});
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_TRUE(Exists("guide.hlp"));
  // The target is guide.hlp as it stands on disk, while the source keeps the upper case it was
  // given in. With GUIDE.HLP as the target, a make that tells case apart would look for a file
  // that is not there.
  EXPECT_EQ(Read("guide.hlp.d"), "guide.hlp: GUIDE.HLS\n");
}

}  // namespace
