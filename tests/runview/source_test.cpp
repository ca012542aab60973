// runview on a help source: compiled in memory and shown as its compiled file is, with nothing
// written beside it; a source that does not compile is reported as corvilc reports it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/golden.h"
#include "support/run_program.h"

namespace {

using testsupport::ProgramRun;

// Runs runview on a help source and corvilc on the same source in one temporary directory, and
// holds their results against each other. Expected screens and messages are thus not spelled out
// here: they come from the compiled file or from corvilc's own standard error. The fixture enters
// a fresh directory for each test, so the files one test leaves cannot reach the next.
class RunviewSource : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testsupport::EnterTempDir(); }
  void TearDown() override { testsupport::LeaveTempDir(dir_); }

  ProgramRun Run(const std::string& program, const std::vector<std::string>& arguments,
                 const std::string& keys = "") {
    std::vector<std::string> argv = {testsupport::BuiltProgram(program)};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    testsupport::ProgramOptions options;
    options.directory = dir_.path;
    // Only runview gets keys, and it gets them even when the string is empty, as in the slide show
    // runs.
    if (program == "runview") options.keys = keys;
    return testsupport::RunProgram(argv, options);
  }

  // The names in the directory.
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path)) {
      names.push_back(entry.path().filename().string());
    }
    // A directory is iterated in no specified order; sorted, two listings can be compared
    // directly.
    std::sort(names.begin(), names.end());
    return names;
  }

  testsupport::TempDir dir_;
};

// Contents has a single page, so --page=2 falls back to it with a message, while keys:2 opens the
// page begun inside the include.
const char guide[] =
    "!CATEGORY=Contents \"  Guide  \"\n"
    "!WINDOW 5 3 75 20\n"
    "Read about ~(Keys)the keys~ or ~(Keys,2)more keys~.\n"
    "!CATEGORY=Keys \"  Keys  \"\n"
    "!INCLUDE keys.inc\n";
const char keysInclude[] =
    "Esc leaves.\n"
    "!PAGE 2 \"  More  \"\n"
    "~C(14)BackSpace~C(0) goes back, ~(Contents)contents~.\n";

TEST_F(RunviewSource, ShowsTheScreensOfItsCompiledFileAndWritesNothing) {
  testsupport::WriteHostFile(dir_.path + "/guide.hls", guide);
  testsupport::WriteHostFile(dir_.path + "/keys.inc", keysInclude);
  const std::vector<std::string> before = Listing();
  const std::string keys = "<dump><Tab><Enter><dump><PgDn><dump><F5><dump><Esc><Esc>";
  const struct {
    std::vector<std::string> arguments;
  } forms[] = {{{"guide.hls"}}, {{"--topic=keys:2", "guide.hls"}}, {{"guide.hls", "--page=2"}}};
  for (const auto& form : forms) {
    SCOPED_TRACE(testsupport::Joined(form.arguments));
    const ProgramRun fromSource = Run("runview", form.arguments, keys);
    EXPECT_EQ(fromSource.status, 0) << fromSource.error;
    // Checked before corvilc runs, since that writes guide.hlp into the same directory.
    EXPECT_EQ(Listing(), before);
    ASSERT_EQ(Run("corvilc", {"-q", "guide.hls"}).status, 0);
    std::vector<std::string> compiled = form.arguments;
    // Whole arguments are matched, so the file name is swapped wherever it stands and the options
    // stay as they are.
    std::replace(compiled.begin(), compiled.end(), std::string("guide.hls"),
                 std::string("guide.hlp"));
    const ProgramRun fromFile = Run("runview", compiled, keys);
    EXPECT_EQ(fromFile.status, 0);
    EXPECT_EQ(fromSource.error, fromFile.error);
    // The keys ask for four dumps; the fifth is the final screen. Without the count, two runs that
    // dumped nothing would pass as equal.
    ASSERT_EQ(fromSource.dumps.size(), 5u);
    EXPECT_EQ(fromSource.dumps, fromFile.dumps);
    // Removed so that the next form starts from the listing in before.
    std::filesystem::remove(dir_.path + "/guide.hlp");
  }
  // The slide show of a source: its last slide stays on the screen (action 15).
  testsupport::WriteHostFile(dir_.path + "/show.shw", "Title\r\n100 3\r\n100 15\r\n");
  const ProgramRun show = Run("runview", {"guide.hls", "show.shw"}, "");
  EXPECT_EQ(show.status, 0) << show.error;
  // The loop removed its compiled file, so the show needs a new one.
  ASSERT_EQ(Run("corvilc", {"-q", "guide.hls"}).status, 0);
  const ProgramRun showFile = Run("runview", {"guide.hlp", "show.shw"}, "");
  EXPECT_EQ(show.screen, showFile.screen);
  // Rules out two equal screens that both lack the page.
  EXPECT_NE(show.screen.find("Read about"), std::string::npos) << show.screen;
}

TEST_F(RunviewSource, ErrorsAndWarningsAsCorvilcPrintsThem) {
  struct Case {
    const char* name;
    const char* source;
    int status;
  };
  const Case cases[] = {
      {"a link to nothing", "!CATEGORY=A\n~(NOPE)x~\n", 1},
      {"an error in an include", "!CATEGORY=A\n!INCLUDE part.inc\n", 1},
      {"a warning only", "!CATEGORY=A\n!IF NEVER\nx\n", 0},
  };
  testsupport::WriteHostFile(dir_.path + "/part.inc", "text\n!PAGE x\n~(A\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::WriteHostFile(dir_.path + "/s.hls", c.source);
    const ProgramRun view = Run("runview", {"s.hls"}, "<Esc>");
    const ProgramRun check = Run("corvilc", {"--check", "-q", "s.hls"});
    EXPECT_EQ(view.status, c.status);
    EXPECT_EQ(view.error, check.error);
    // Each case must print something, or two silent programs would agree.
    EXPECT_NE(view.error, "");
    // A failed compile shows nothing.
    if (c.status != 0) {
      EXPECT_EQ(view.screen, "");
    }
    EXPECT_FALSE(std::filesystem::exists(dir_.path + "/s.hlp"));
  }
}

}  // namespace
