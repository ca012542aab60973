// hlp2hls end to end: the built program on compiled files in a temporary directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/version.h"
#include "tests/support/golden.h"
#include "tests/support/run_program.h"

namespace {

using testsupport::ProgramRun;

// Fixture whose tests run the built programs on files they write into a temporary directory of
// their own, then compare exit status, output and error text exactly.
class Hlp2hlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp, so the test body doesn't run and dir_ is never assigned.
    if (!std::filesystem::exists(testsupport::BuiltProgram("hlp2hls"))) {
      GTEST_SKIP() << "hlp2hls not built";
    }
    dir_ = testsupport::EnterTempDir();
  }
  void TearDown() override {
    // TearDown runs after a skip too; an empty path then means there is no directory to leave.
    if (!dir_.path.empty()) testsupport::LeaveTempDir(dir_);
  }
  void Write(const std::string& name, std::string_view text) {
    testsupport::WriteHostFile(dir_.path + "/" + name, text);
  }
  std::string Read(const std::string& name) {
    return testsupport::ReadHostFile(dir_.path + "/" + name);
  }
  // Runs a program of the build with args in the temporary directory.
  ProgramRun Run(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {testsupport::BuiltProgram(program)};
    argv.insert(argv.end(), args.begin(), args.end());
    return testsupport::RunProgram(argv);
  }
  testsupport::TempDir dir_;
};

TEST_F(Hlp2hlsTest, WritesASourceThatCompilesBack) {
  // A tilde in the text comes through a text memory, in the source written back too.
  Write("guide.hls",
        "!!T=\"~\"\r\n!CATEGORY=Guide \"Title\"\r\n~(More,1)more~ and a !!(T)\r\n"
        "!CATEGORY=More\r\n");
  ASSERT_EQ(Run("corvilc", {"-q", "guide.hls"}).status, 0);
  ProgramRun r = Run("hlp2hls", {"guide.hlp"});
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.output,
            "!!TILDE=\"~\"\n"
            "!CATEGORY=GUIDE \"Title\"\n"
            "~(MORE,1)more~ and a !!(TILDE)\n"
            "!CATEGORY=MORE\n");
  // -o writes the same into a new file, and never over one that exists.
  const std::string written = r.output;
  r = Run("hlp2hls", {"-o", "back.hls", "guide.hlp"});
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(Read("back.hls"), written);
  ASSERT_EQ(Run("corvilc", {"-q", "back.hls"}).status, 0);
  EXPECT_EQ(Read("back.hlp"), Read("guide.hlp"));
  Write("kept.hls", "mine");
  r = Run("hlp2hls", {"--output=kept.hls", "guide.hlp"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.error, "hlp2hls: error: kept.hls: the file exists\n");
  EXPECT_EQ(Read("kept.hls"), "mine");
}

TEST_F(Hlp2hlsTest, WhatNoSourceGivesFailsNamingThePage) {
  Write("d.hls", "!CATEGORY=A\r\nab\r\n!DELAY 100\r\n!CATEGORY=B\r\n~(A)x~\r\n");
  ASSERT_EQ(Run("corvilc", {"-q", "-w", "d.hls"}).status, 0);
  std::string bytes = Read("d.hlp");
  // The last page's final StageEnd gets a delay of 1, which no !DELAY gives.
  const auto table = static_cast<std::size_t>(static_cast<uint8_t>(bytes[10]));
  bytes[table - 14] = '\x01';
  Write("d.hlp", bytes);
  ProgramRun r = Run("hlp2hls", {"d.hlp"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.error,
            "hlp2hls: d.hlp: category B, page 2: a stage delay of 1 (below 2): the source "
            "language cannot express it\n");
  // Despite status 1 the source is still written, with a !REM carrying the page and reason.
  EXPECT_NE(r.output.find("!REM hlp2hls: page 2: a stage delay of 1 (below 2)\r\n"),
            std::string::npos);
}

// The source is UTF-8 with LF line ends, which the compiler reads back as the same bytes; with
// --encoding=cp437 it is code page 437 with CR LF, marked so that it does not read as UTF-8.
TEST_F(Hlp2hlsTest, TheSourceIsUtf8UnlessCodePage437IsAsked) {
  Write("box.hls", "!CATEGORY=A \"\xC9\xCD\xBB\"\r\n\xB0\xB1\xB2 caf\x82\r\n");
  ASSERT_EQ(Run("corvilc", {"-q", "-w", "box.hls"}).status, 0);
  ProgramRun r = Run("hlp2hls", {"-o", "utf8.hls", "box.hlp"});
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(Read("utf8.hls"), "!CATEGORY=A \"\u2554\u2550\u2557\"\n\u2591\u2592\u2593 caf\u00e9\n");
  ASSERT_EQ(Run("corvilc", {"-q", "-w", "utf8.hls"}).status, 0);
  EXPECT_EQ(Read("utf8.hlp"), Read("box.hlp"));

  r = Run("hlp2hls", {"--encoding=cp437", "-o", "cp437.hls", "box.hlp"});
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(Read("cp437.hls"),
            "!. Code page 437 text: \xB0\xB1\xB2\r\n!CATEGORY=A \"\xC9\xCD\xBB\"\r\n"
            "\xB0\xB1\xB2 caf\x82\r\n");
  ASSERT_EQ(Run("corvilc", {"-q", "-w", "cp437.hls"}).status, 0);
  EXPECT_EQ(Read("cp437.hlp"), Read("box.hlp"));
}

// A damaged file with a problem on every page says each kind of problem once, with a count.
TEST_F(Hlp2hlsTest, RepeatedProblemsAreSaidOncePerKind) {
  const std::string file = std::string(CORVIL_SOURCE_DIR) +
                           "/fuzz/helpfile/corpus/ab7970a05efae6518d081ca8bc874c34e7998281";
  ProgramRun r = Run("hlp2hls", {file});
  EXPECT_EQ(r.status, 1);
  const auto lines = std::count(r.error.begin(), r.error.end(), '\n');
  EXPECT_GE(lines, 1);
  EXPECT_LE(lines, 17) << r.error;
  EXPECT_NE(r.error.find(": a record outside the file: the source language cannot express it "
                         "(and 30 more like it)\n"),
            std::string::npos)
      << r.error;
}

// A file that cannot be read says why, as the host tells it. Root reads every file, so as root
// the program runs as nobody.
TEST_F(Hlp2hlsTest, AnUnreadableFileSaysPermissionDenied) {
  std::vector<std::string> argv = {testsupport::BuiltProgram("hlp2hls"), "locked.hlp"};
  if (::geteuid() == 0) {
    if (!std::filesystem::exists("/usr/bin/setpriv")) GTEST_SKIP() << "no setpriv to drop root";
    argv.insert(argv.begin(),
                {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    ASSERT_EQ(::chmod(dir_.path.c_str(), 0755), 0);
  }
  Write("locked.hlp", "HH1");
  ASSERT_EQ(::chmod((dir_.path + "/locked.hlp").c_str(), 0), 0);
  const ProgramRun r = testsupport::RunProgram(argv);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.error, "hlp2hls: error: locked.hlp: Permission denied\n");
}

TEST_F(Hlp2hlsTest, CommandLine) {
  Write("not.hlp", "HH2 this is no help file");
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* err;
  };
  const Case cases[] = {
      {{}, 2, "hlp2hls: no help file given\nTry 'hlp2hls --help' for more information.\n"},
      {{"a.hlp", "b.hlp"},
       2,
       "hlp2hls: only one help file can be given\nTry 'hlp2hls --help' for more information.\n"},
      {{"--bogus", "a.hlp"},
       2,
       "hlp2hls: unknown option '--bogus'\nTry 'hlp2hls --help' for more information.\n"},
      {{"-o"},
       2,
       "hlp2hls: option '-o' needs an argument\nTry 'hlp2hls --help' for more "
       "information.\n"},
      {{"--output=", "a.hlp"},
       2,
       "hlp2hls: option '--output' needs a file name\nTry 'hlp2hls --help' for more "
       "information.\n"},
      {{"-o", "", "a.hlp"},
       2,
       "hlp2hls: option '-o' needs a file name\nTry 'hlp2hls --help' for more information.\n"},
      {{"--encoding=latin1", "a.hlp"},
       2,
       "hlp2hls: unknown encoding 'latin1' (utf-8 or cp437)\nTry 'hlp2hls --help' for more "
       "information.\n"},
      {{"missing.hlp"}, 1, "hlp2hls: error: missing.hlp: No such file or directory\n"},
      {{"nodir/missing.hlp"}, 1, "hlp2hls: error: nodir/missing.hlp: No such file or directory\n"},
      {{"."}, 1, "hlp2hls: error: .: Is a directory\n"},
      {{"not.hlp"}, 1, "hlp2hls: error: not.hlp: not a help file\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testsupport::Joined(c.args));
    ProgramRun r = Run("hlp2hls", c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.error, c.err);
  }
  ProgramRun help = Run("hlp2hls", {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.output.substr(0, help.output.find('\n')),
            "Usage: hlp2hls [-o OUTPUT] [--encoding=utf-8|cp437] FILE.hlp");
  ProgramRun version = Run("hlp2hls", {"--version"});
  EXPECT_EQ(version.output.substr(0, version.output.find('\n') + 1),
            "hlp2hls (corvil) " + std::string(platform::corvilVersion) + "\n");
}

}  // namespace
