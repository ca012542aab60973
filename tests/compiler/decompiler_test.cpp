// The decompiler: compiled files back into sources that compile to the same bytes, over sources
// that use every construct, the bundled help files and the fuzz corpus; and what it reports for
// what no source can give.
#include "compiler/decompiler.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>

#include "compiler/compiler.h"
#include "console/screen.h"
#include "tests/support/golden.h"
#include "viewer/viewer.h"

namespace compiler {
namespace {

class DecompilerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::StartKeys("");
    dir_ = testsupport::EnterTempDir();
  }
  void TearDown() override {
    ResetCompiler();
    testsupport::LeaveTempDir(dir_);
  }
  void Write(const std::string& name, std::string_view text) {
    testsupport::WriteHostFile(dir_.path + "/" + name, text);
  }
  // Compiles NAME.HLS into NAME.HLP; the compiled bytes, or empty after an error.
  std::string Compile(const std::string& name) {
    // Compiling leaves state in the viewer and the compiler, and a test compiles many times.
    // Starting clean each time keeps the second compile of a round trip from depending on the
    // first.
    console::ResetConsole();
    viewer::ResetViewer();
    ResetCompiler();
    SetInteractive(false);
    std::string text;
    uint8_t code = 0;
    CompileHelpSource(name + ".HLS", text, code, false);
    if (code != 0) return {};
    std::string host = name;
    // The compiler is given an upper-case name, but its output is found on the host in lower case.
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return testsupport::ReadHostFile(dir_.path + "/" + host + ".hlp");
  }
  // Decompiles bytes, compiles the source again and expects the same bytes and no problem.
  void ExpectRoundTrip(const std::string& bytes) {
    DecompileResult result = DecompileHelpFile(bytes);
    ASSERT_TRUE(result.helpFile) << result.error;
    // A problem is reported as a failure without stopping, so the byte comparison still runs and
    // shows its effect.
    for (const DecompileProblem& p : result.problems) ADD_FAILURE() << p.page << ": " << p.what;
    Write("back.hls", result.source);
    const std::string again = Compile("BACK");
    ASSERT_FALSE(again.empty()) << Compiler().report.message << " at line "
                                << Compiler().report.line << "\n"
                                << result.source;
    EXPECT_EQ(again, bytes) << result.source;
  }
  testsupport::TempDir dir_;
};

TEST_F(DecompilerTest, EveryConstructComesBack) {
  struct Case {
    const char* name;
    const char* source;
  };
  const Case cases[] = {
      {"pages, titles and effects",
       "!CATEGORY=One \"  First  \" DISPLAY=C\r\nText\r\n!PAGE 2\r\nSame title\r\n"
       "!PAGE 3 \"Other\"\r\n!CATEGORY=Two DISPLAY=F\r\n!CATEGORY=Three\r\n"},
      {"windows, colours and borders per page, the first in the header",
       "!WINDOW 5 3 60 20\r\n!COLORS 31 30 27 78 7 7 15 112\r\n!BORDER 1\r\n!CATEGORY=A\r\n"
       "in the window\r\n!PAGE 2\r\n!WINDOW 1 1 80 25\r\n!BORDER 0\r\nfull\r\n"},
      {"a window changed in the middle of a page",
       "!CATEGORY=A\r\n~C(14)yellow line padded to 78\r\n!WINDOW 10 5 40 15\r\nshort\r\n"},
      {"overlays and delays",
       "!CATEGORY=A\r\none\r\n!DELAY 100\r\n!OVERLAY\r\ntwo\r\n!OVERLAY\r\n!OVERLAY\r\n"
       "!DELAY 60000\r\n!PAGE 2\r\n!DELAY 9\r\nlast\r\n"},
      {"links of every kind",
       "!CATEGORY=A\r\n~(B)remembered~ ~(B,2)second~ ~(B+)kept~ ~(B,2+)both~\r\n"
       "~(SPECIAL,246)[dir /w]Directory~ ~(SPECIAL,0)Back~ ~(SPECIAL,252)[x]no argument~\r\n"
       "~(A)open at the end\r\n!CATEGORY=B\r\n!PAGE 2\r\n"},
      {"repeats and padding",
       "!CATEGORY=A\r\n----------------------------------------\r\n     \r\n    \r\naaaab\r\n"
       "~C(30,112)coloured~C(0)      \r\n~(A)link with spaces      ~\r\n"},
      {"characters a line holds only through text memories",
       "!!T=\"~\"\r\n!!B=\"!\"\r\n!!CC=\"C\"\r\n!!BB=\"!!(B)!(\"\r\n!CATEGORY=A \"Title "
       "!!(BB)x)\"\r\n"
       "a !!(T) tilde and !!(BB)NAME) in text\r\n~(A)Click~!!(CC)ancel\r\n"},
      {"autopage",
       "!WINDOW 1 1 80 5\r\n!CATEGORY=A \"T\"\r\n!AUTOPAGE\r\n1\r\n2\r\n3\r\n4\r\n5\r\n"},
      {"autopage turned on in a full stage, then pages it ends, a !PAGE and a category",
       "!CATEGORY=A \"T\"\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n"
       "12\r\n13\r\n14\r\n15\r\n16\r\n17\r\n18\r\n19\r\n20\r\n21\r\n22\r\n23\r\n"
       "!DELAY 400\r\n!AUTOPAGE\r\n24 ends page 1\r\n"
       "!OVERLAY\r\n!WINDOW 1 1 80 5\r\na\r\nb\r\nc ends page 2\r\nd\r\n"
       "!PAGE 4\r\n!CATEGORY=B\r\n!AUTOPAGE\r\n1\r\n2\r\n3\r\n4\r\n"},
      {"a tall stage in a page with a low window at its end",
       "!CATEGORY=A\r\n1\r\n2\r\n3\r\n4\r\n5\r\n!WINDOW 1 1 80 6\r\n"},
      {"code page 437 bytes", "!CATEGORY=A \"\xC9\xCD\xBB\"\r\n\xB0\xB1\xB2 \xE1 \xFF\x7F\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("t.hls", c.source);
    const std::string bytes = Compile("T");
    ASSERT_FALSE(bytes.empty()) << Compiler().report.message;
    ExpectRoundTrip(bytes);
  }
}

TEST_F(DecompilerTest, BundledHelpFilesComeBack) {
  const std::string binary = CORVIL_BINARY_DIR;
  for (const std::string& file : {binary + "/examples/demo.hlp", binary + "/corvil.hlp"}) {
    SCOPED_TRACE(file);
    // GTEST_SKIP leaves the whole test, so one file that isn't built also skips those after it.
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "build the examples target";
    ExpectRoundTrip(testsupport::ReadHostFile(file));
  }
}

// Every fuzz-corpus input that compiles (a flag byte, the main source and, after 0x1E, the
// include file INC.HLS) comes back.
TEST_F(DecompilerTest, FuzzCorpusSourcesComeBack) {
  int compiled = 0;
  const std::filesystem::path corpus = std::string(CORVIL_SOURCE_DIR) + "/fuzz/compiler/corpus";
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    const std::string input = testsupport::ReadHostFile(entry.path().string());
    if (input.empty()) continue;
    // The flag byte means nothing to this test and is dropped.
    const std::string rest = input.substr(1);
    const std::size_t split = rest.find('\x1e');
    Write("f.hls", rest.substr(0, split));
    // Written even when there is no separator, so that an include left by an earlier input can't
    // slip into this one.
    Write("inc.hls", split == std::string::npos ? "" : rest.substr(split + 1));
    const std::string bytes = Compile("F");
    if (bytes.empty()) continue;
    SCOPED_TRACE(entry.path().filename().string());
    ++compiled;
    ExpectRoundTrip(bytes);
    // An ASSERT inside ExpectRoundTrip returns only from that function. Without this check the
    // loop would go on through the rest of the corpus after a failure.
    if (HasFailure()) return;
  }
  // Without this, a corpus in which nothing compiles would pass unnoticed.
  EXPECT_GT(compiled, 0);
}

TEST_F(DecompilerTest, WhatNoSourceGivesIsReportedWithItsPage) {
  Write("t.hls", "!CATEGORY=A\r\nab\r\n!DELAY 100\r\n!PAGE 2\r\n");
  std::string bytes = Compile("T");
  ASSERT_FALSE(bytes.empty());
  // A stage delay of 1, which no !DELAY gives: the last page's final StageEnd.
  const std::size_t tableOffset =
      viewer::GetU32(reinterpret_cast<const uint8_t*>(bytes.data()) + 10);
  // The attributes are the last thing in a page, and the byte before them is the delay that closes
  // its last stage. !DELAY 100 made it 10, and page 2 took that over.
  bytes[tableOffset - viewer::attributesSize - 1] = '\x01';
  DecompileResult result = DecompileHelpFile(bytes);
  ASSERT_TRUE(result.helpFile);
  ASSERT_EQ(result.problems.size(), 1u);
  EXPECT_EQ(result.problems[0], (DecompileProblem{2, "A", "page 2: a stage delay of 1 (below 2)"}));
  // The problem is also written into the source as a comment, so whoever opens the source sees it.
  EXPECT_NE(result.source.find("!REM hlp2hls: page 2: a stage delay of 1 (below 2)\r\n"),
            std::string::npos);
  // Compiled files start with HH1; any other start has to be refused as a whole, not reported as a
  // problem of a page.
  EXPECT_FALSE(DecompileHelpFile("HH2 not a help file").helpFile);
}

}  // namespace
}  // namespace compiler
