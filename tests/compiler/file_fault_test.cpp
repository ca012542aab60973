// Every file call of a compile failing in turn: once, and from that call on, with each kind of
// fault. Each run either succeeds with the same file as a clean run or ends with the message and
// code of that failure, leaving no file under the output name (or the old one), no temporary
// file and no open handle. Only the directory's flush comes after the rename: when it fails, the
// new file is in place, whole, and the failure is still reported.
#include <gtest/gtest.h>

#include <filesystem>

#include "compiler/compile.h"
#include "compiler/compile_window.h"
#include "compiler/compiler.h"
#include "console/screen.h"
#include "platform/platform.h"
#include "tests/support/golden.h"
#include "tests/support/round_trip.h"
#include "viewer/viewer.h"

namespace compiler {
namespace {

struct Outcome {
  uint8_t code = 0;
  std::string message;
};

class FileFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::StartKeys("");
    console::ResetConsole();
    viewer::ResetViewer();
    dir_ = testsupport::EnterTempDir();
    // A main source with an include that includes another, large enough for several reads
    // and writes.
    std::string main = "!CATEGORY=Main \"Main\"\r\n!AUTOPAGE\r\n";
    for (int i = 0; i < 700; ++i) {
      main += "Line " + std::to_string(i) + " of the main source with ~(PART)a link~ in it\r\n";
      if (i == 350) main += "!INCLUDE part\r\n";
    }
    Write("t.hls", main);
    std::string part = "!CATEGORY=Part\r\n!AUTOPAGE\r\n";
    for (int i = 0; i < 300; ++i) part += "Part line ~C(14)" + std::to_string(i) + "\r\n";
    part += "!INCLUDE deep\r\nafter deep\r\n";
    Write("part.hls", part);
    Write("deep.hls", "!CATEGORY=Deep\r\nThe deepest source.\r\n");
  }
  void TearDown() override {
    platform::SetFileFault({});
    testsupport::LeaveTempDir(dir_);
  }
  void Write(const std::string& name, std::string_view text) {
    testsupport::WriteHostFile(dir_.path + "/" + name, text);
  }
  Outcome Run(bool interactive) {
    CompileRequest request;
    request.mainSource = "t.hls";
    request.mainSourceName = "T.HLS";
    CompileWindow window;
    if (interactive) request.progress = &window;
    last_ = compiler::Compile(request);
    Outcome out;
    out.code = last_.ok ? 0 : last_.error.code;
    out.message = last_.error.message;
    if (out.code == 0) testsupport::ExpectHelpFilesCompileBack(dir_.path);
    return out;
  }
  std::string OutputPath() const { return dir_.path + "/t.hlp"; }
  // The files in the directory besides the sources.
  std::vector<std::string> Others() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path)) {
      const std::string name = entry.path().filename().string();
      if (name != "t.hls" && name != "part.hls" && name != "deep.hls") names.push_back(name);
    }
    return names;
  }
  testsupport::TempDir dir_;
  CompileResult last_;
};

// The code that goes with a failure message, or -1 for a message no file fault can cause.
int CodeFor(const std::string& message, platform::FaultKind kind) {
  struct Expected {
    const char* prefix;
    int code;
  };
  const int writeCode = kind == platform::FaultKind::AccessDenied ? 5 : 101;
  const Expected table[] = {
      {"Error reading ", 255},
      {"File not found: T.HLS", 1},  // the main source
      {"File not found: ", 255},     // an include
      {"Unable to open file ", 255},
      {"Unable to create file T.HLP", 1},
      {kind == platform::FaultKind::AccessDenied ? "Error writing T.HLP"
                                                 : "Disk full writing T.HLP",
       writeCode},
  };
  for (const Expected& e : table) {
    if (message.rfind(e.prefix, 0) == 0) return e.code;
  }
  return -1;
}

TEST_F(FileFaultTest, EveryCallFailingEndsCleanly) {
  platform::SetFileFault({});
  Outcome clean = Run(false);
  ASSERT_EQ(clean.code, 0) << clean.message;
  const uint32_t calls = platform::FileCallCount();
  const std::string good = testsupport::ReadHostFile(OutputPath());
  ASSERT_GT(calls, 10u);
  std::filesystem::remove(OutputPath());

  const platform::FaultKind kinds[] = {platform::FaultKind::DiskFull,
                                       platform::FaultKind::AccessDenied,
                                       platform::FaultKind::ShortWrite};
  int failures = 0;
  for (platform::FaultKind kind : kinds) {
    for (bool fromThereOn : {false, true}) {
      for (uint32_t k = 1; k <= calls; ++k) {
        SCOPED_TRACE("kind " + std::to_string(static_cast<int>(kind)) + " call " +
                     std::to_string(k) + (fromThereOn ? " on" : " once"));
        platform::SetFileFault({kind, k, fromThereOn});
        Outcome out = Run(false);
        platform::SetFileFault({});
        EXPECT_EQ(platform::OpenFileCount(), 0);
        const bool renamed = out.code == 0 || k == calls;
        if (renamed) {
          EXPECT_EQ(testsupport::ReadHostFile(OutputPath()) == good, true);
          EXPECT_EQ(Others(), std::vector<std::string>{"t.hlp"});
        } else {
          EXPECT_TRUE(Others().empty());
        }
        if (out.code != 0) {
          ++failures;
          EXPECT_EQ(CodeFor(out.message, kind), out.code) << out.message;
          EXPECT_EQ(last_.outputPath, "");
        }
        std::error_code ec;
        std::filesystem::remove(OutputPath(), ec);
      }
    }
  }
  EXPECT_GT(failures, 0);
  // The same with the compile window and its message boxes on the screen.
  for (uint32_t k = 1; k <= calls; ++k) {
    SCOPED_TRACE("window, call " + std::to_string(k));
    testsupport::StartKeys("");
    console::ResetConsole();
    platform::SetFileFault({platform::FaultKind::AccessDenied, k, true});
    Outcome out = Run(true);
    platform::SetFileFault({});
    EXPECT_EQ(platform::OpenFileCount(), 0);
    if (out.code != 0) {
      EXPECT_EQ(CodeFor(out.message, platform::FaultKind::AccessDenied), out.code) << out.message;
    }
    EXPECT_EQ(Others().size(), k == calls ? 1u : 0u);
    std::error_code ec;
    std::filesystem::remove(OutputPath(), ec);
  }
}

TEST_F(FileFaultTest, AnOldOutputSurvivesEveryFailure) {
  // With an old file under the output name, a failing run leaves it as it was: the new file
  // replaces it in one rename, and only the directory's flush comes after that.
  Write("t.hlp", "old file");
  platform::SetFileFault({});
  ASSERT_EQ(Run(false).code, 0);
  const uint32_t calls = platform::FileCallCount();
  const std::string good = testsupport::ReadHostFile(OutputPath());
  for (bool fromThereOn : {false, true}) {
    for (uint32_t k = 1; k <= calls; ++k) {
      SCOPED_TRACE("call " + std::to_string(k) + (fromThereOn ? " on" : " once"));
      Write("t.hlp", "old file");
      platform::SetFileFault({platform::FaultKind::AccessDenied, k, fromThereOn});
      Outcome out = Run(false);
      platform::SetFileFault({});
      EXPECT_EQ(platform::OpenFileCount(), 0);
      if (out.code == 0 || k == calls) {
        EXPECT_EQ(testsupport::ReadHostFile(OutputPath()), good);
      } else {
        EXPECT_EQ(testsupport::ReadHostFile(OutputPath()), "old file") << out.message;
      }
      EXPECT_EQ(Others(), std::vector<std::string>{"t.hlp"});  // no temporary file, even then
    }
  }
}

TEST_F(FileFaultTest, WriteErrorsShowTheirMessageBox) {
  // A full disk at the first write of the output: the box names the output file.
  platform::SetFileFault({});
  ASSERT_EQ(Run(false).code, 0);
  const uint32_t calls = platform::FileCallCount();
  for (uint32_t k = calls; k >= 1; --k) {
    testsupport::StartKeys("<dump><Esc>");
    console::ResetConsole();
    platform::SetFileFault({platform::FaultKind::ShortWrite, k, true});
    Outcome out = Run(true);
    platform::SetFileFault({});
    if (out.code == 101) {
      EXPECT_EQ(out.message, "Disk full writing T.HLP");
      EXPECT_EQ(last_.windowText, "");
      EXPECT_TRUE(testsupport::MatchesGolden("compiler_window_disk_full",
                                             platform::TakeScriptDumps().front()));
      return;
    }
  }
  FAIL() << "no write failed";
}

}  // namespace
}  // namespace compiler
