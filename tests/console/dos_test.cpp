// DOS commands: running a command line through the real host shell with its exit code, the
// echoed command, the prompt for a missing command processor, start errors and their texts, and
// the shell loop ended by EXIT in any case.
#include "console/dos.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "console/input.h"
#include "console/screen.h"
#include "platform/platform.h"
#include "support/golden.h"

namespace {

class Dos : public ::testing::Test {
 protected:
  void Start(std::string_view keys) {
    testsupport::StartKeys(keys);
    console::ResetConsole();
  }
  void SetUp() override {
    unsetenv("COMSPEC");
    dir = testsupport::EnterTempDir();
    here = platform::DosPath(dir.path);
    Start("");
  }
  void TearDown() override {
    unsetenv("COMSPEC");
    testsupport::LeaveTempDir(dir);
  }
  bool HostFileExists(const std::string& name) {
    struct stat info {};
    return ::stat((dir.path + "/" + name).c_str(), &info) == 0;
  }
  testsupport::TempDir dir;
  std::string here;  // the temporary directory in DOS form
};

TEST(DosErrors, Texts) {
  struct Case {
    uint8_t code;
    const char* shown;
  };
  const Case cases[] = {
      {2, "Dos error 2.  File not found"},
      {8, "Dos error 8.  Not enough memory"},
      {10, "Dos error 10.  Invalid environment"},
      {11, "Dos error 11.  Invalid format"},
      {5, "Dos error 5.  "},
      {0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    testsupport::StartKeys("");
    console::ResetConsole();
    console::GotoXY(1, 1);
    console::ShowDosError(c.code);
    EXPECT_EQ(console::ReadScreenRow(1), console::PadRight(c.shown, 80));
  }
}

TEST_F(Dos, RunCommandEchoesAndReturnsTheExitCode) {
  console::DrawWindow("page", 1, 2, 0x1F, 10, 5, 30, 5, 0, 0);
  const uint8_t result = console::RunCommand("echo ran > out.txt; exit 3");
  EXPECT_EQ(result, 3);
  EXPECT_EQ(testsupport::ReadHostFile(dir.path + "/out.txt"), "ran\n");
  // The screen was cleared in the start attribute; the echo line sits on row 24, and the cursor
  // below it, where the command's output would follow.
  EXPECT_EQ(console::ReadScreenRow(24),
            console::PadRight(here + " >echo ran > out.txt; exit 3", 80));
  EXPECT_EQ(console::WhereX(), 1);
  EXPECT_EQ(console::WhereY(), 25);
  EXPECT_EQ(console::ReadScreenRow(10), std::string(80, ' '));
  EXPECT_EQ(testsupport::ScreenAttr(20, 5), console::Console().startAttr);
  EXPECT_EQ(console::Console().textWindow, console::TextWindow{});

  EXPECT_EQ(console::ExecCommand("true"), 0);
  EXPECT_EQ(console::ExecCommand("exit 255"), 255);
  EXPECT_EQ(console::ExecCommand(""), 1);  // nothing to run
}

TEST_F(Dos, MissingCommandProcessorAsksForItsPath) {
  setenv("COMSPEC", (dir.path + "/missing/sh").c_str(), 1);
  Start("<dump><Esc>C:\\BIN\\SH<Enter>");
  console::GotoXY(1, 1);
  // Esc at the prompt: nothing runs.
  EXPECT_EQ(console::ExecCommand("echo x > never.txt"), 1);
  EXPECT_FALSE(HostFileExists("never.txt"));
  // A valid path typed at the prompt runs the command and stays for later commands.
  EXPECT_EQ(console::ExecCommand("echo x > once.txt"), 0);
  EXPECT_TRUE(HostFileExists("once.txt"));
  EXPECT_EQ(console::Console().commandProcessor.View(), "C:\\BIN\\SH");
  EXPECT_EQ(console::ExecCommand("exit 4"), 4);  // no further prompt: the script has no keys
  EXPECT_FALSE(platform::InputEnded());

  const std::vector<std::string> dumps = platform::TakeScriptDumps();
  ASSERT_EQ(dumps.size(), 1u);
  const std::string prompt = "Enter full pathname for COMMAND.COM, or <Esc> to cancel:";
  EXPECT_EQ(dumps[0].substr(0, prompt.size()), prompt);
  // The offered path is the missing one, in capitals, in the row below.
  const std::string offered = console::UpperCase(platform::DosPath(dir.path)) + "\\MISSING\\SH";
  EXPECT_EQ(console::ReadScreenRow(2).substr(0, offered.size()), offered);
}

TEST_F(Dos, KeysTypedAheadNeverAnswerTheCommandProcessorPrompt) {
  // An Esc typed before the prompt showed is dropped, so it cancels nothing; the path typed at
  // the prompt is the one that runs the command.
  setenv("COMSPEC", (dir.path + "/missing/sh").c_str(), 1);
  Start("<poll 1><Esc>C:\\BIN\\SH<Enter>");
  console::GotoXY(1, 1);
  EXPECT_EQ(console::ExecCommand("echo x > once.txt"), 0);
  EXPECT_TRUE(HostFileExists("once.txt"));
  EXPECT_EQ(console::Console().commandProcessor.View(), "C:\\BIN\\SH");
}

TEST_F(Dos, ProcessorThatCannotStartShowsTheDosError) {
  testsupport::WriteHostFile(dir.path + "/noexec", "#!/bin/sh\n");
  ::chmod((dir.path + "/noexec").c_str(), 0644);
  console::Console().commandProcessor.Assign(here + "\\NOEXEC");
  console::GotoXY(1, 3);
  EXPECT_EQ(console::ExecCommand("true"), 5);
  EXPECT_EQ(console::ReadScreenRow(3), console::PadRight("Dos error 5.  ", 80));
  EXPECT_EQ(console::WhereY(), 4);
}

TEST_F(Dos, ShellRunsCommandsUntilExitInSmallLetters) {
  // Empty line: the shell. Esc at its prompt only starts a new prompt line; "exit" ends it.
  Start("<Enter>touch a.txt<Enter><Esc>touch b.txt<Enter>exit<Enter>");
  console::WriteText("DOS command, or <Enter> for shell >");
  console::DosShell();
  EXPECT_TRUE(HostFileExists("a.txt"));
  EXPECT_TRUE(HostFileExists("b.txt"));
  EXPECT_FALSE(platform::InputEnded());
  // The non-empty rows from the top: the banner, then the prompt lines.
  const std::string prompt = here + " >";
  const std::vector<std::string> want = {"DOS shell - type EXIT to return", prompt + "touch a.txt",
                                         prompt, prompt + "touch b.txt", prompt + "exit"};
  std::vector<std::string> shown;
  for (int row = 1; row <= 25; ++row) {
    std::string text = console::ReadScreenRow(row);
    console::TrimRight(text);
    if (!text.empty()) shown.push_back(text);
  }
  EXPECT_EQ(shown, want);
}

TEST_F(Dos, ShellScreens) {
  // At the root, so that the prompts are the same on every machine; commands without effects.
  ASSERT_EQ(platform::ChangeDirectory("C:\\"), platform::DosError::Ok);
  Start(
      "<Enter>true<Enter><Esc><dump>EXIT<Enter>"
      "exit 2<Enter><dump>q");
  console::WriteText("Shell >");
  console::DosShell();
  // A command typed at the first prompt runs once and waits for a key.
  console::ClearFullScreen(0x07);
  console::WriteText("Shell >");
  console::DosShell();
  EXPECT_FALSE(platform::InputEnded());
  const std::vector<std::string> dumps = platform::TakeScriptDumps();
  ASSERT_EQ(dumps.size(), 2u);
  EXPECT_TRUE(testsupport::MatchesGolden("console_dos_shell", dumps[0] + dumps[1]));
}

}  // namespace
