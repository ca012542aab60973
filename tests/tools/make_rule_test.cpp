// The make rule of corvilc -MD: names escaped for their place in the rule, checked with the real
// GNU make on a source directory named with each character make treats specially; names make
// cannot express are refused with no rule written.
#include "make_rule.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/golden.h"
#include "tests/support/run_program.h"

namespace {

using testsupport::ProgramRun;

// The escapes that differ between a target and a prerequisite, and backslashes before them.
TEST(MakeRule, WordsDependOnTheirPlace) {
  const struct {
    const char* name;
    const char* target;
    const char* prerequisite;
  } cases[] = {
      {"a b#c:d", "a\\ b\\#c\\:d", "a\\ b\\#c\\:d"},
      {"a%b", "a\\%b", "a%b"},
      {"a|b", "a|b", "a\\|b"},
      {"a=b$c", "a$(if ,,=)b$$c", "a$(if ,,=)b$$c"},
      {"a*b?c[d]", "a\\*b\\?c\\[d]", "a\\*b\\?c\\[d]"},
      {"a\\b", "a\\b", "a\\b"},
      {"a\\ b", "a\\\\\\ b", "a\\\\\\ b"},
      {"a\\\\#b", "a\\\\\\\\\\#b", "a\\\\\\\\\\#b"},
      {"~/a", "[~]/a", "[~]/a"},
      {"a~/b(c).hls", "a~/b(c).hls", "a~/b(c).hls"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string word;
    ASSERT_TRUE(makerule::Word(c.name, makerule::Place::Target, word));
    EXPECT_EQ(word, c.target);
    ASSERT_TRUE(makerule::Word(c.name, makerule::Place::Prerequisite, word));
    EXPECT_EQ(word, c.prerequisite);
  }
  for (const char* name : {"a\nb", "a\rb", "a;b", "ab\\", "lib(member)", ""}) {
    SCOPED_TRACE(name);
    std::string word = "x";
    EXPECT_FALSE(makerule::Word(name, makerule::Place::Prerequisite, word));
    EXPECT_EQ(word, "");
  }
  std::string word;
  EXPECT_FALSE(makerule::Word("a\tb", makerule::Place::Target, word));
  EXPECT_TRUE(makerule::Word("a\tb", makerule::Place::Prerequisite, word));
  EXPECT_EQ(word, "a\\\tb");
}

class MakeRuleWithMake : public ::testing::Test {
 protected:
  void SetUp() override {
    corvilc = testsupport::BuiltProgram("corvilc");
    if (!std::filesystem::exists(corvilc)) GTEST_SKIP() << "corvilc not built";
    if (testsupport::RunProgram({"/bin/sh", "-c", "make --version | grep -q 'GNU Make'"}).status !=
        0) {
      GTEST_SKIP() << "GNU make missing";
    }
    dir = testsupport::EnterTempDir();
  }
  void TearDown() override {
    if (!dir.path.empty()) testsupport::LeaveTempDir(dir);
  }
  // make in the temporary directory, free of the make this test may run under.
  static ProgramRun Make(const std::vector<std::string>& goals) {
    testsupport::ProgramOptions options;
    options.unset = {"MAKEFLAGS", "MFLAGS", "MAKELEVEL"};
    options.errorIntoOutput = true;
    std::vector<std::string> argv = {"make", "-s", "-B", "--no-print-directory"};
    argv.insert(argv.end(), goals.begin(), goals.end());
    return testsupport::RunProgram(argv, options);
  }
  std::string corvilc;
  testsupport::TempDir dir;
};

// A source in a directory named with each special character, with an include beside it: make
// reads the rule back with the very target and prerequisites (a pattern rule prints them), and
// finds each file. A name make cannot express gets an error naming it, status 1, no rule, and
// nothing of the name runs.
TEST_F(MakeRuleWithMake, MakeReadsTheNamesAsWritten) {
  testsupport::WriteHostFile("Makefile", "include deps.d\n%.hlp: ; $(info [$@] [$^])\n");
  const std::string specials[] = {":", "=", "%", "#", "$", " ",  "\\", "*", "?", "[",
                                  "]", "|", "(", ")", "'", "\"", "&",  "!", ",", "{",
                                  "}", "^", "`", "@", "<", ">",  "+",  "-", "~", "$(x)"};
  int number = 0;
  for (const std::string& special : specials) {
    SCOPED_TRACE("[" + special + "]");
    const std::string sub = "d" + std::to_string(++number) + special + "x";
    std::filesystem::create_directory(sub);
    testsupport::WriteHostFile(sub + "/main.hls", "!CATEGORY=Main\r\n!INCLUDE part\r\n");
    testsupport::WriteHostFile(sub + "/part.hls", "Part.\r\n");
    std::filesystem::remove("deps.d");
    const ProgramRun r =
        testsupport::RunProgram({corvilc, "-q", "-MF", "deps.d", sub + "/main.hls"});
    ASSERT_EQ(r.status, 0) << r.error;
    // A target holding "%" is no default goal for make: it is named.
    const ProgramRun made = Make(special == "%" ? std::vector<std::string>{sub + "/main.hlp"}
                                                : std::vector<std::string>{});
    EXPECT_EQ(made.status, 0) << made.output << testsupport::ReadHostFile("deps.d");
    EXPECT_EQ(made.output, "[" + sub + "/main.hlp] [" + sub + "/main.hls " + sub + "/part.hls]\n")
        << testsupport::ReadHostFile("deps.d");
  }
  // A leading "~" directory is this one, not the home directory.
  std::filesystem::create_directory("~");
  testsupport::WriteHostFile("~/main.hls", "!CATEGORY=Home\r\n");
  ASSERT_EQ(testsupport::RunProgram({corvilc, "-q", "-MF", "deps.d", "~/main.hls"}).status, 0);
  EXPECT_EQ(Make({}).output, "[~/main.hlp] [~/main.hls]\n") << testsupport::ReadHostFile("deps.d");

  const struct {
    const char* name;
    std::string source;
    std::string shown;  // as the message names it: the target, the first name in the rule
  } refused[] = {
      {"a recipe after a line feed", "\nall:;touch${IFS}PWNED.hls",
       "\\x0aall:;touch${IFS}PWNED.hlp"},
      {"a carriage return", "a\rb.hls", "a\\x0db.hlp"},
      {"a semicolon", "a;b.hls", "a;b.hlp"},
      {"a tab in the target", "a\tb.hls", "a\\x09b.hlp"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    testsupport::WriteHostFile(c.source, "!CATEGORY=Main\r\n");
    testsupport::WriteHostFile("deps.d", "old rule\n");
    const ProgramRun r = testsupport::RunProgram({corvilc, "-q", "-MF", "deps.d", c.source});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.error, "corvilc: error: " + c.shown +
                           ": make cannot read this name in a rule; no rule written to deps.d\n");
    EXPECT_EQ(testsupport::ReadHostFile("deps.d"), "old rule\n");
    std::filesystem::remove("deps.d");
    EXPECT_FALSE(std::filesystem::exists("PWNED.hls"));
  }
}

// Names as given: -o README.hlp writes README.hlp; the compiled file of a source whose name is not
// UTF-8 has the source's bytes with the extension changed, as the rule names it; a failed create
// says the host's reason; names in messages show line feeds and bidirectional controls escaped.
TEST_F(MakeRuleWithMake, CorvilcUsesNamesAsGiven) {
  testsupport::WriteHostFile("a.hls", "!CATEGORY=A\r\n");
  testsupport::WriteHostFile("\xFF.hls", "!CATEGORY=A\r\n");
  testsupport::WriteHostFile("doc.hls", "!CATEGORY=A\r\n");
  ProgramRun r = testsupport::RunProgram({corvilc, "-o", "README.hlp", "a.hls"});
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_EQ(r.output, "README.hlp: 1 category, 1 page, 70 bytes written\n");
  EXPECT_TRUE(std::filesystem::exists("README.hlp"));
  EXPECT_FALSE(std::filesystem::exists("readme.hlp"));

  r = testsupport::RunProgram({corvilc, "-q", "-MD", "\xFF.hls"});
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_TRUE(std::filesystem::exists("\xFF.hlp"));
  EXPECT_FALSE(std::filesystem::exists("\xC2\xA0.hlp"));
  EXPECT_EQ(testsupport::ReadHostFile("\xFF.hlp.d"), "\xFF.hlp: \xFF.hls\n");

  r = testsupport::RunProgram({corvilc, "-o", "doc.hls/x.hlp", "a.hls"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.error, "corvilc: error: Unable to create file doc.hls/x.hlp: Not a directory\n");

  r = testsupport::RunProgram({corvilc, "no\nsuch\xE2\x80\xAEslh.hls"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.error,
            "corvilc: error: no\\x0asuch\\xe2\\x80\\xaeslh.hls: the name holds a "
            "character that code page 437 does not have\n");
  testsupport::WriteHostFile("new\nline.hls", "!CATEGORY=A\r\n");
  r = testsupport::RunProgram({corvilc, "new\nline.hls"});
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_EQ(r.output, "new\\x0aline.hlp: 1 category, 1 page, 70 bytes written\n");
}

}  // namespace
