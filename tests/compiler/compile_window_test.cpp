// The compile window as the author sees it, and compiled files as the viewer shows them.
#include "compiler/compile_window.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "compiler/compile.h"
#include "compiler/compiler.h"
#include "console/screen.h"
#include "platform/platform.h"
#include "tests/support/golden.h"
#include "tests/support/round_trip.h"
#include "viewer/viewer.h"

namespace compiler {
namespace {

std::string Lines(std::initializer_list<std::string_view> lines) {
  std::string out;
  for (std::string_view line : lines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

class CompileWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testsupport::EnterTempDir(); }
  void TearDown() override { testsupport::LeaveTempDir(dir_); }
  void Start(std::string_view keys) {
    testsupport::StartKeys(keys);
    console::ResetConsole();
    viewer::ResetViewer();
    interactive_ = true;
  }
  void Write(const std::string& name, std::string_view text) {
    testsupport::WriteHostFile(dir_.path + "/" + name, text);
  }
  // Compiles the source of that DOS name with the compile window (unless interactive_ is off).
  uint8_t Compile(std::string_view name, bool checkOnly) {
    CompileRequest request;
    if (platform::HostPath(name, true, request.mainSource) != platform::DosError::Ok) {
      request.mainSource = std::string(name);
    }
    request.mainSourceName = std::string(name);
    request.output = checkOnly ? OutputKind::None : OutputKind::File;
    CompileWindow window;
    if (interactive_) request.progress = &window;
    result_ = compiler::Compile(request);
    const uint8_t code = result_.ok ? 0 : result_.error.code;
    if (code == 0 && !checkOnly) testsupport::ExpectHelpFilesCompileBack(dir_.path);
    return code;
  }
  testsupport::TempDir dir_;
  bool interactive_ = true;
  CompileResult result_;
};

std::string FortyLines() {
  std::string out = Lines({"!CATEGORY=Intro \"Intro\"", "!AUTOPAGE"});
  for (int i = 1; i <= 40; ++i) out += "Line " + std::to_string(i) + "\r\n";
  return out + Lines({"!CATEGORY=More", "!CATEGORY=Last", "text"});
}

TEST_F(CompileWindowTest, CheckOnlyEndsWithSyntaxOk) {
  Start("");
  Write("guide.hls", FortyLines());
  EXPECT_EQ(Compile("GUIDE.HLS", true), 0);
  EXPECT_TRUE(testsupport::MatchesGolden("compiler_window_check", testsupport::ScreenNow()));
  EXPECT_FALSE(std::filesystem::exists(dir_.path + "/guide.hlp"));
}

TEST_F(CompileWindowTest, CompileShowsCountersAndDone) {
  Start("");
  Write("guide.hls", FortyLines());
  EXPECT_EQ(Compile("GUIDE.HLS", false), 0);
  EXPECT_TRUE(testsupport::MatchesGolden("compiler_window_done", testsupport::ScreenNow()));
  EXPECT_TRUE(std::filesystem::exists(dir_.path + "/guide.hlp"));
}

TEST_F(CompileWindowTest, ErrorInAnIncludeShowsTheIncludeStatus) {
  Start("<dump><Esc>");
  Write("guide.hls", Lines({"!CATEGORY=A", "first", "!INCLUDE part", "after"}));
  Write("part.hls", Lines({"one", "two", "~(NOPE)x~"}));
  EXPECT_EQ(Compile("GUIDE.HLS", false), 1);
  EXPECT_TRUE(testsupport::MatchesGolden("compiler_window_include_error",
                                         platform::TakeScriptDumps().front()));
  EXPECT_EQ(result_.windowText, "File: PART.HLS\r\n Line 3. Category NOPE not found");
}

TEST_F(CompileWindowTest, ACharacterWithoutACodePage437FormStopsTheCompile) {
  Start("<dump><Esc>");
  Write("guide.hls", Lines({"!CATEGORY=A", "caf\x82", "!INCLUDE part"}));
  Write("part.hls", Lines({"caf\xC3\xA9", "5 \xE2\x82\xAC"}));
  EXPECT_EQ(Compile("GUIDE.HLS", false), 1);
  EXPECT_TRUE(testsupport::MatchesGolden("compiler_window_utf8_error",
                                         platform::TakeScriptDumps().front()));
  EXPECT_EQ(result_.windowText,
            "File: PART.HLS\r\n Line 2. character U+20AC has no code-page-437 form");
}

TEST_F(CompileWindowTest, AKeyInterruptsAndEscAborts) {
  // The key arrives at the second key-waiting test (line 16 of pass 1); Esc at the prompt
  // aborts, and the message box waits for its own Esc.
  Start("<poll 2>x<dump><Esc><dump><Esc>");
  Write("guide.hls", FortyLines());
  EXPECT_EQ(Compile("GUIDE.HLS", false), 255);
  std::vector<std::string> dumps = platform::TakeScriptDumps();
  ASSERT_GE(dumps.size(), 2u);
  EXPECT_TRUE(testsupport::MatchesGolden("compiler_window_interrupt", dumps[0] + dumps[1]));
  EXPECT_EQ(result_.windowText, "File: GUIDE.HLS\r\n Line 16. Aborted.");
  EXPECT_TRUE(result_.interrupted);
  EXPECT_FALSE(std::filesystem::exists(dir_.path + "/guide.hlp"));
}

TEST_F(CompileWindowTest, EscWhileTheFileIsWrittenLeavesTheOldOneAndNothingElse) {
  // Three key-waiting tests in the scanning pass, the fifth at line 16 of the compiling pass,
  // when the new file is being written beside the old one.
  Start("<poll 5>x<Esc><Esc>");
  Write("guide.hls", FortyLines());
  Write("guide.hlp", "old");
  EXPECT_EQ(Compile("GUIDE.HLS", false), 255);
  EXPECT_EQ(result_.windowText, "File: GUIDE.HLS\r\n Line 16. Aborted.");
  EXPECT_EQ(testsupport::ReadHostFile(dir_.path + "/guide.hlp"), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path),
                          std::filesystem::directory_iterator()),
            2);  // guide.hls and guide.hlp: no temporary file
}

TEST_F(CompileWindowTest, AnotherKeyAtThePromptGoesOn) {
  Start("<poll 2>x<dump>y");
  Write("guide.hls", FortyLines());
  EXPECT_EQ(Compile("GUIDE.HLS", false), 0);
  EXPECT_TRUE(testsupport::ScreenRowText(16).find("Done. Any key..") != std::string::npos);
}

TEST_F(CompileWindowTest, EscStopsTheCompileInsideAnEndlessLine) {
  // The rest of an over-long line is skipped a block at a time, and the keyboard is polled at
  // every block: the key comes while the first line of the include is still being read.
  Start("<poll 3><Esc><Esc>");
  Write("guide.hls", Lines({"!CATEGORY=A", "!INCLUDE long"}));
  Write("long.hls", std::string(2 << 20, 'x'));
  EXPECT_EQ(Compile("GUIDE.HLS", false), 255);
  EXPECT_EQ(result_.windowText, "File: LONG.HLS\r\n Line 1. Aborted.");
  EXPECT_EQ(result_.summary.linesRead, 2u);
}

// Compiled files opened by the viewer engine and drawn.
class RoundTripTest : public CompileWindowTest {
 protected:
  // Compiles name, opens the result and draws the page `page` of category `category`.
  void CompileAndOpen(std::string_view name) {
    Start("");
    interactive_ = false;
    ASSERT_EQ(Compile(name, false), 0) << result_.windowText;
    std::string hlp = result_.outputDosName;
    viewer::OpenHelpFile(hlp);
    ASSERT_TRUE(viewer::Engine().helpFileOpen);
    console::SaveScreen();  // the background each page is drawn over, as the viewer's host keeps
  }
  std::string Show(uint8_t category, uint16_t page) {
    viewer::ViewerEngine& engine = viewer::Engine();
    engine.navigation.currentCategory = category;
    engine.navigation.categoryPage[category] = page;
    viewer::RunViewer(255, {});
    return testsupport::ScreenNow();
  }
};

TEST_F(RoundTripTest, SmallSourceDrawsAsWritten) {
  Write("small.hls",
        Lines({"!!NAME=\"Round trip\"", "!WINDOW 10 4 60 14", "!BORDER 1",
               "!CATEGORY=First \"!!(NAME)\"", "~C(14)Yellow~C(0) and ~(SECOND)a link~ and plain.",
               "     five spaces, then a rule:", "==========", "~(SPECIAL,246)[echo hi]Run it~",
               "!CATEGORY=Second \"Two\"", "!WINDOW 30 10 50 15", "!BORDER 0", "Small"}));
  CompileAndOpen("SMALL.HLS");
  EXPECT_TRUE(testsupport::MatchesGolden("compiler_roundtrip_small", Show(1, 1) + Show(2, 2)));
}

TEST_F(RoundTripTest, DemoPagesDrawInTheViewer) {
  for (const char* name : {"demo.hls", "demo_ref.hls"}) {
    std::filesystem::copy_file(std::string(CORVIL_SOURCE_DIR) + "/examples/" + name,
                               dir_.path + "/" + name);
  }
  CompileAndOpen("DEMO.HLS");
  const viewer::ViewerEngine& engine = viewer::Engine();
  ASSERT_EQ(engine.categoryCount, 8);
  auto pageOf = [&](int category, int n) {
    return static_cast<uint16_t>(engine.firstPage[static_cast<std::size_t>(category)] + n - 1);
  };
  std::string screens = Show(1, pageOf(1, 1)) + Show(3, pageOf(3, 1)) + Show(4, pageOf(4, 1)) +
                        Show(5, pageOf(5, 7)) + Show(7, pageOf(7, 2));
  EXPECT_TRUE(testsupport::MatchesGolden("compiler_roundtrip_demo", screens));
  // Every page fetches without a read error.
  for (uint16_t p = 1; p <= engine.pageCount; ++p) {
    uint32_t length = 0;
    viewer::FetchPage(p, length);
    ASSERT_FALSE(engine.readError) << "page " << p;
  }
}

}  // namespace
}  // namespace compiler
