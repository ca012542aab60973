// The corvil program run headless from key scripts: its screens as golden files, the author's
// everyday flows from start to exit, and what typing and saving leave on the disk.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "program.h"
#include "support/golden.h"

namespace {

using authortest::DumpText;
using authortest::RunCorvil;
using testsupport::FreshDirectory;

// Puts a CR before each LF, so the sources below can be written with plain \n: "a\nb" becomes
// "a\r\nb". The input must not hold CR LF already, since that would come out as CR CR LF.
std::string Crlf(const std::string& lines) {
  std::string out;
  for (char c : lines) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// One line for each of the three cursor positions that the layouts test dumps into its first
// golden file.
const std::string directiveSource = Crlf(
    "!INCLUDE other\n"
    "~(Index,2)[x]See the index~ now\n"
    "!XYZ\n");

// The SPECIAL link has to stay the last one on the first page: the compile test presses End and
// then Enter to reach it.
const std::string goodSource = Crlf(
    "!CATEGORY=Contents \"Welcome\"\n"
    "This is my first page. See ~(More)the next topic~.\n"
    "~(SPECIAL,5)Function five~\n"
    "!CATEGORY=More \"More\"\n"
    "Press BackSpace to go back.\n");

// Searches the text form of the dump, not the raw dump that the golden files are matched with.
bool Shows(const std::string& dump, const std::string& text) {
  return DumpText(dump).find(text) != std::string::npos;
}

TEST(CorvilScreens, StartScreenWithoutAFile) {
  const std::string dir = FreshDirectory("corvil-screens");
  const auto run = RunCorvil(dir, {}, "<dump>");
  // A run adds a final screen after the dumps its keys ask for, so the count is a lower bound. The
  // assertion also stops the test before an index into a list that is too short.
  ASSERT_GE(run.dumps.size(), 1u) << run.output;
  EXPECT_TRUE(testsupport::MatchesGolden("author_start_screen", run.dumps[0]));
}

TEST(CorvilScreens, EditorLayoutsBarsAndDirectiveHelp) {
  const std::string dir = FreshDirectory("corvil-screens");
  testsupport::WriteHostFile(dir + "/d.hls", directiveSource);
  // The help rows follow the cursor's line once the editor has been quiet for a moment.
  const auto run = RunCorvil(dir, {"d.hls"},
                             "<dump><Down><wait 200><Right><dump><Down><wait 200><Left><dump>"
                             "<F10><dump><F10><F5><dump><Esc>");
  ASSERT_GE(run.dumps.size(), 5u) << run.output;
  EXPECT_TRUE(testsupport::MatchesGolden("editor_shell_framed_help",
                                         run.dumps[0] + run.dumps[1] + run.dumps[2]));
  EXPECT_TRUE(testsupport::MatchesGolden("editor_shell_second_bar", run.dumps[3]));
  EXPECT_TRUE(testsupport::MatchesGolden("editor_shell_full_screen", run.dumps[4]));
}

TEST(CorvilScreens, InformationWindow) {
  const std::string dir = FreshDirectory("corvil-screens");
  testsupport::WriteHostFile(dir + "/d.hls", directiveSource);
  // The x changes the text before the window is opened. The second dump follows Esc, when the
  // window's text must be gone.
  const auto run = RunCorvil(dir, {"d.hls"}, "x<F9>d.hls<Enter><F7><dump><Esc><dump>");
  ASSERT_GE(run.dumps.size(), 2u) << run.output;
  EXPECT_TRUE(testsupport::MatchesGolden("editor_shell_info", run.dumps[0]));
  // The frame and the rows outside the editor window come back.
  EXPECT_FALSE(Shows(run.dumps[1], "Maximum available"));
}

TEST(CorvilScreens, CompileWindowPreviewAndRunFile) {
  const std::string dir = FreshDirectory("corvil-screens");
  testsupport::WriteHostFile(dir + "/good.hls", goodSource);
  // Alt-D goes first, while the fresh directory holds nothing but the source; after Alt-R there
  // would be a compiled file to run.
  const auto run = RunCorvil(dir, {"good.hls"},
                             "<A-d><dump><Esc><A-r><dump><Esc><Esc><A-p><dump><Esc>"
                             "<A-r><End><Enter><dump><Esc><Esc>");
  ASSERT_GE(run.dumps.size(), 4u) << run.output;
  EXPECT_TRUE(testsupport::MatchesGolden("author_run_file_not_available", run.dumps[0]));
  EXPECT_TRUE(testsupport::MatchesGolden("author_compile_window", run.dumps[1]));
  EXPECT_TRUE(testsupport::MatchesGolden("author_preview", run.dumps[2]));
  EXPECT_TRUE(testsupport::MatchesGolden("author_user_function", run.dumps[3]));
}

TEST(CorvilScreens, OnlineHelpAndTheMonoSet) {
  // The help screens need the built help file, so the test stops here with a message instead of
  // failing on a golden mismatch.
  ASSERT_TRUE(authortest::HelpFileBuilt()) << authortest::helpFileMissing;
  const std::string dir = FreshDirectory("corvil-screens");
  testsupport::WriteHostFile(dir + "/d.hls", directiveSource);
  auto run = RunCorvil(dir, {"d.hls"}, "<F1><dump><Esc>");
  ASSERT_GE(run.dumps.size(), 1u) << run.output;
  EXPECT_TRUE(testsupport::MatchesGolden("author_online_help", run.dumps[0]));
  // A monochrome display: the mono set everywhere, help pages in their mono colours.
  run = RunCorvil(dir, {"d.hls"}, "<dump><F1><dump><Esc>", {"CORVIL_MONO=1"});
  ASSERT_GE(run.dumps.size(), 2u) << run.output;
  // Editor screen first, then the help page, in one golden text.
  EXPECT_TRUE(testsupport::MatchesGolden("author_mono_set", run.dumps[0] + run.dumps[1]));
}

}  // namespace
