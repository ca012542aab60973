// The printer stream and child programs.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "platform/platform.h"
#include "support/golden.h"

namespace {

using platform::DosError;

// Sets an environment variable for the life of the object.
struct ScopedEnv {
  // A null value removes the variable for the life of the object. The old value is copied into a
  // string at once, since the pointer from getenv may not survive the change that follows.
  ScopedEnv(const char* variable, const char* value) : name(variable) {
    const char* old = getenv(variable);
    hadOld = old != nullptr;
    if (hadOld) oldValue = old;
    if (value != nullptr) {
      setenv(variable, value, 1);
    } else {
      unsetenv(variable);
    }
  }
  // A variable that was not set is removed again instead of being left empty, which is why hadOld
  // is kept apart from oldValue.
  ~ScopedEnv() {
    if (hadOld) {
      setenv(name.c_str(), oldValue.c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
  std::string name;
  std::string oldValue;
  bool hadOld = false;
};

class Devices : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::StartKeys("");
    dir = testsupport::EnterTempDir();
  }
  // The printer is closed first because a test may end with it open, as the one with the command
  // that exits does.
  void TearDown() override {
    platform::ClosePrinter();
    testsupport::LeaveTempDir(dir);
  }
  testsupport::TempDir dir;
};

TEST_F(Devices, PrinterAppendsToAFileOrPipesIntoACommand) {
  const std::string file = dir.path + "/lpt1.txt";
  const std::string piped = dir.path + "/piped.txt";
  testsupport::WriteHostFile(file, "old\n");
  struct Case {
    // A leading bar makes the rest a shell command that receives the bytes; otherwise the setting
    // is a file to append to, so "old\n" stays in front.
    std::string setting;
    std::string path;
    std::string expected;
  };
  // The literals are split after \x1B because a hex escape takes in every hex digit that follows,
  // and E and F are such digits.
  const Case cases[] = {
      {file, file,
       "old\npage\x1B"
       "E1\x1B"
       "F\r\n\f"},
      {"|cat > '" + piped + "'", piped,
       "page\x1B"
       "E1\x1B"
       "F\r\n\f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    ScopedEnv printer("CORVIL_PRINTER", c.setting.c_str());
    ASSERT_EQ(platform::OpenPrinter(), DosError::Ok);
    EXPECT_EQ(platform::PrintBytes("page\x1B"
                                   "E1"),
              DosError::Ok);
    EXPECT_EQ(platform::PrintBytes("\x1B"
                                   "F\r\n\f"),
              DosError::Ok);
    // The result is read after the close, since until then cat may not have written all it was
    // sent.
    platform::ClosePrinter();
    EXPECT_EQ(testsupport::ReadHostFile(c.path), c.expected);
  }
}

TEST_F(Devices, PrinterIsNotReadyWithoutAStreamOrWhenItsCommandEnds) {
  EXPECT_EQ(platform::PrintBytes("x"), DosError::NotReady) << "not opened";
  {
    ScopedEnv printer("CORVIL_PRINTER", nullptr);
    // PATH names just the empty temporary directory, so no print command can be found in place of
    // the missing setting.
    ScopedEnv path("PATH", dir.path.c_str());  // no lpr here
    EXPECT_EQ(platform::OpenPrinter(), DosError::NotReady);
  }
  {
    ScopedEnv printer("CORVIL_PRINTER", (dir.path + "/no/such/dir/file").c_str());
    EXPECT_EQ(platform::OpenPrinter(), DosError::NotReady);
  }
  // A command that stops reading must not take the program down with it.
  ScopedEnv printer("CORVIL_PRINTER", "|exit 0");
  ASSERT_EQ(platform::OpenPrinter(), DosError::Ok);
  const std::string block(64 * 1024, 'x');
  DosError error = DosError::Ok;
  // The first writes may succeed, as a pipe accepts bytes before the command has ended. The loop
  // offers up to 4 MiB and stops at the first error.
  for (int i = 0; i < 64 && error == DosError::Ok; ++i) error = platform::PrintBytes(block);
  EXPECT_EQ(error, DosError::NotReady);
}

TEST_F(Devices, ChildProgramsRunThroughTheHostShell) {
  // A command processor that reports the arguments it was started with.
  const std::string shell = dir.path + "/shell";
  // The script appends the number of its arguments and the arguments, then runs the second one if
  // the first is -c. For " /C exit 7" it records "2:-c exit 7" and ends with 7; without arguments
  // it ends with 0.
  testsupport::WriteHostFile(shell, "#!/bin/sh\necho \"$#:$*\" >> \"" + dir.path + "/args\"\n" +
                                        "[ \"$1\" = -c ] && exec /bin/sh -c \"$2\"\nexit 0\n");
  ::chmod(shell.c_str(), 0755);
  ScopedEnv comspec("COMSPEC", shell.c_str());
  EXPECT_EQ(platform::CommandProcessorPath(), platform::DosPath(shell));
  struct Case {
    const char* tail;
    uint16_t exitCode;
    const char* arguments;
  };
  // /C in either case becomes -c and the rest one single argument, without its leading blanks. A
  // blank tail passes no argument at all. A child ended by signal 9 reports 128 + 9 = 137.
  const Case cases[] = {
      {" /C exit 7", 7, "2:-c exit 7"},
      {" /c  echo hi > out.txt", 0, "2:-c echo hi > out.txt"},
      {"", 0, "0:"},
      {"   ", 0, "0:"},
      {" /C kill -9 $$", 137, "2:-c kill -9 $$"},
      {" /C echo \x82t\xE9", 0, "2:-c echo \xC3\xA9t\xCE\x98"},  // code page 437 as UTF-8
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    // The script appends, so the record of the previous row has to go.
    testsupport::WriteHostFile(dir.path + "/args", "");
    // A start value that no row expects shows that the code is stored even when it is 0.
    uint16_t exitCode = 999;
    EXPECT_EQ(platform::RunProgram(platform::CommandProcessorPath(), c.tail, exitCode),
              DosError::Ok);
    EXPECT_EQ(exitCode, c.exitCode);
    EXPECT_EQ(testsupport::ReadHostFile(dir.path + "/args"), std::string(c.arguments) + "\n");
  }
  // The second row wrote this by a relative name, so the child ran in the current directory.
  EXPECT_EQ(testsupport::ReadHostFile(dir.path + "/out.txt"), "hi\n");
}

TEST_F(Devices, AMissingCommandProcessorIsFileNotFound) {
  {
    ScopedEnv comspec("COMSPEC", nullptr);
    // Without COMSPEC the host's /bin/sh is used, given in DOS form.
    EXPECT_EQ(platform::CommandProcessorPath(), "C:\\BIN\\SH");
    uint16_t exitCode = 0;
    EXPECT_EQ(platform::RunProgram(platform::CommandProcessorPath(), " /C exit 3", exitCode),
              DosError::Ok);
    EXPECT_EQ(exitCode, 3);
  }
  ScopedEnv comspec("COMSPEC", (dir.path + "/missing-shell").c_str());
  uint16_t exitCode = 5;
  EXPECT_EQ(platform::RunProgram(platform::CommandProcessorPath(), " /C exit 0", exitCode),
            DosError::FileNotFound);
  // The earlier 5 is overwritten even though no program ran.
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(platform::RunProgram("D:\\SHELL", "", exitCode), DosError::FileNotFound);
}

TEST_F(Devices, StandardOutputIsWrittenAtOnceUnderAScript) {
  ::testing::internal::CaptureStdout();
  // The capture redirects the descriptor itself, so it catches the text whether it goes through
  // stdio or straight to the descriptor.
  platform::WriteStandardOutput("to stdout\n");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "to stdout\n");
  ::testing::internal::CaptureStderr();
  platform::WriteStandardError("to stderr\n");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "to stderr\n");
}

}  // namespace
