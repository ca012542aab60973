// runview as a program: started headless from a key file, its screen dumps and standard output
// compared with what the command line and the slide show must give.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/golden.h"
#include "support/run_program.h"
#include "viewer/fixture.h"

namespace {

using fixture::TextPage;
using testsupport::ProgramRun;

class RunviewProgram : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testsupport::EnterTempDir(); }
  void TearDown() override { testsupport::LeaveTempDir(dir_); }

  // Runs runview with arguments in the temporary directory, headless from keys unless told not
  // to be.
  ProgramRun Start(const std::vector<std::string>& arguments, const std::string& keys,
                   bool headless = true) {
    std::vector<std::string> argv = {testsupport::BuiltProgram("runview")};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    testsupport::ProgramOptions options;
    options.directory = dir_.path;
    if (headless) options.keys = keys;
    return testsupport::RunProgram(argv, options);
  }

  void WriteHelp(const std::string& name, const fixture::File& file) {
    testsupport::WriteHostFile(dir_.path + "/" + name, fixture::Build(file));
  }

  testsupport::TempDir dir_;
};

const char usage[] =
    "Using Help files created with The Corvil.\n"
    "Correct usage: Add the following parameters to the command line...\n"
    "...... fn1[.hlp] [fn2[.shw]] [/c] [/x]\n"
    "\n"
    "fn1 = Help file name to use,\n"
    "fn2 = Optional data file (for the slide show only),\n"
    " /c = Clear screen on entry.\n"
    " /x = Esc behaves like BackSpace, and use Alt-X to exit.\n"
    "\n"
    "eg.  ....  demo1 /c              (to run demo1.hlp)\n"
    "or   ....  demo1 slides1 /c /x   (to run demo1.hlp as a slide show)\n"
    "\n";

TEST_F(RunviewProgram, UsageText) {
  const std::vector<std::string> commandLines[] = {
      {}, {"/?"}, {"demo", "/?"}, {"/?", "demo"}, {"/c", "/X"}};
  for (const std::vector<std::string>& arguments : commandLines) {
    SCOPED_TRACE(testsupport::Joined(arguments));
    ProgramRun run = Start(arguments, "", false);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, usage);
  }
}

// Two pages: the first links to the second.
fixture::File Demo() {
  return fixture::OneCategory(
      {TextPage("Demo", "{L 1 2}Second page{/L}\nFirst page text.", fixture::Window(5, 3, 60, 12)),
       TextPage("Second", "{L 1 1}Back{/L}", fixture::Window(5, 3, 60, 12))});
}

TEST_F(RunviewProgram, ArgumentsInAnyOrderAndCase) {
  WriteHelp("demo.hlp", Demo());
  testsupport::WriteHostFile(dir_.path + "/other.txt", fixture::Build(Demo()));
  struct Case {
    std::vector<std::string> arguments;
    const char* heading;  // on the dumped screen
  };
  const Case cases[] = {
      {{"demo"}, "Demo"},       {{"DEMO.HLP"}, "Demo"},
      {{"/x", "demo"}, "Demo"}, {{"/C", "demo", "/x"}, "Demo"},
      {{"other.txt"}, "Demo"},  // an extension is kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testsupport::Joined(c.arguments));
    ProgramRun run = Start(c.arguments, "<dump><Esc><A-x>");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.screen.find(c.heading), std::string::npos);
    EXPECT_NE(run.screen.find("First page text."), std::string::npos);
  }
  // Host paths: absolute, relative with a directory, with a UTF-8 letter.
  std::filesystem::create_directory(dir_.path + "/Docs");
  WriteHelp("Docs/café.hlp", Demo());
  for (std::string path : {dir_.path + "/demo.hlp", std::string("Docs/café"),
                           dir_.path + "/Docs/café.hlp", std::string("./demo")}) {
    SCOPED_TRACE(path);
    ProgramRun run = Start({path}, "<dump><Esc>");
    EXPECT_NE(run.screen.find("First page text."), std::string::npos);
  }
}

TEST_F(RunviewProgram, EscQuitsOrGoesBackAndTheScreenIsPutBack) {
  WriteHelp("demo.hlp", Demo());
  // Without /X: Enter to page 2, Esc quits; the final screen is the blank start screen.
  ProgramRun plain = Start({"demo"}, "<Enter><dump><Esc>");
  EXPECT_EQ(plain.status, 0);
  EXPECT_TRUE(testsupport::MatchesGolden("runview_esc_quits", plain.screen));
  // With /X: Esc goes back to page 1, a second Esc on the first page does nothing, Alt-X quits.
  ProgramRun back = Start({"demo", "/x"}, "<Enter><Esc><dump><Esc><dump><A-x>");
  EXPECT_EQ(back.status, 0);
  EXPECT_TRUE(testsupport::MatchesGolden("runview_esc_as_back", back.screen));
}

TEST_F(RunviewProgram, CtrlRRedrawsAndKeepsTheSelection) {
  WriteHelp("demo.hlp",
            fixture::OneCategory({TextPage("Two links", "{L 1 1}One{/L} {L 1 1}Two{/L}")}));
  ProgramRun run = Start({"demo"}, "<Right><dump><C-r><dump><Esc>");
  const std::size_t half = run.screen.find("==\n");
  ASSERT_NE(half, std::string::npos);
  EXPECT_EQ(run.screen.substr(0, half + 3), run.screen.substr(half + 3, half + 3));
}

TEST_F(RunviewProgram, MissingFilePromptAndCancel) {
  // The path prompt; Esc gives up: the screen is put back and the program ends with 1, as the
  // file it was asked to show could not be shown.
  ProgramRun run = Start({"nothere"}, "<dump><Esc>");
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(testsupport::MatchesGolden("runview_path_prompt", run.screen));
}

TEST_F(RunviewProgram, SlideShowRunsAndReportsAMissingScript) {
  WriteHelp("demo.hlp",
            fixture::OneCategory({TextPage("S1", "{L 1 2}Go{/L}"), TextPage("S2", "Slide two")}));
  // The show pages on and leaves the last page on the screen (action 15).
  testsupport::WriteHostFile(dir_.path + "/show.shw", "Title\r\n300 9\r\n100 15\r\n");
  ProgramRun shown = Start({"demo", "show"}, "");
  EXPECT_EQ(shown.status, 0);
  EXPECT_NE(shown.screen.find("Slide two"), std::string::npos);
  // A script with only its title line shows nothing.
  testsupport::WriteHostFile(dir_.path + "/empty.shw", "Title only\r\n");
  ProgramRun empty = Start({"DEMO", "EMPTY.SHW"}, "");
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.screen.find("S1"), std::string::npos);
  // A missing script ends the program with 1 before anything is drawn, named as it was given.
  ProgramRun missing = Start({"demo", "nothing"}, "");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.output, "Error with input file: nothing.shw\n");
  // A letter beyond ASCII passes; an escape byte is written as a visible escape, never as a
  // terminal control sequence.
  ProgramRun odd = Start({"demo", "caf\xC3\xA9\x1B[2J"}, "");
  EXPECT_EQ(odd.status, 1);
  EXPECT_EQ(odd.output, "Error with input file: caf\u00E9\\x1b[2J.shw\n");
}

TEST_F(RunviewProgram, SlideShowScriptsFromAPipeOrADeviceThatNeverEnds) {
  WriteHelp("demo.hlp",
            fixture::OneCategory({TextPage("S1", "{L 1 2}Go{/L}"), TextPage("S2", "Slide two")}));
  // A named pipe: what its writer has sent is read (a pipe is opened without waiting for a
  // writer, so this one holds its write end open while the show runs).
  ASSERT_EQ(::mkfifo((dir_.path + "/pipe.shw").c_str(), 0600), 0);
  const int pipe = ::open((dir_.path + "/pipe.shw").c_str(), O_RDWR);
  ASSERT_GE(pipe, 0);
  const std::string_view script = "Title\r\n300 9\r\n100 15\r\n";
  ASSERT_EQ(::write(pipe, script.data(), script.size()), static_cast<ssize_t>(script.size()));
  ProgramRun piped = Start({"demo", "pipe"}, "");
  ::close(pipe);
  EXPECT_EQ(piped.status, 0);
  EXPECT_NE(piped.screen.find("Slide two"), std::string::npos);
  // /dev/zero is one endless title line: skipped while the keyboard is polled, until Esc.
  ASSERT_EQ(::symlink("/dev/zero", (dir_.path + "/zero.shw").c_str()), 0);
  ProgramRun zero = Start({"demo", "zero"}, "<poll 20><Esc>");
  EXPECT_EQ(zero.status, 0);
  EXPECT_EQ(zero.screen.find("S1"), std::string::npos);
}

TEST_F(RunviewProgram, KeysTypedDuringASlideNeverAnswerTheRunQuestion) {
  // The first y cuts the slide's wait short; the second, typed with it, is dropped when the
  // question shows, so the command does not run and the show waits for an answer.
  WriteHelp("demo.hlp",
            fixture::OneCategory({TextPage("S1", "{L 255 249}[echo ran > ran.txt]Run it{/L}")}));
  testsupport::WriteHostFile(dir_.path + "/show.shw", "Title\r\n300 1\r\n100 15\r\n");
  ProgramRun ahead = Start({"demo", "show"}, "<wait 500>y<poll 1>y");
  EXPECT_EQ(ahead.status, 3) << "the script ran out at the question";
  EXPECT_NE(ahead.screen.find(" Run: echo ran > ran.txt (Y/N)? "), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir_.path + "/ran.txt"));
  // A y pressed while the question shows answers it.
  ProgramRun asked = Start({"demo", "show"}, "<wait 500>yy");
  EXPECT_EQ(asked.status, 0);
  EXPECT_TRUE(std::filesystem::exists(dir_.path + "/ran.txt"));
}

TEST_F(RunviewProgram, TopicAndPageOpenTheFileThere) {
  fixture::File file;
  file.categories = {
      {"MAIN", {TextPage("Main one", "m"), TextPage("Main two", "m")}},
      {"KEYS", {TextPage("Keys one", "k"), TextPage("Keys two", "k"), TextPage("Keys three", "k")}},
  };
  WriteHelp("demo.hlp", file);
  testsupport::WriteHostFile(dir_.path + "/show.shw", "Title\r\n100 14\r\n");
  struct Case {
    std::vector<std::string> arguments;
    const char* heading;  // on the first screen; empty when nothing is shown
    int status;
    std::string error;  // standard error
  };
  const std::string tryHelp = "Try 'runview --help' for more information.\n";
  const Case cases[] = {
      {{"demo", "--topic", "keys"}, "Keys one", 0, ""},
      {{"demo", "--topic=KEYS:3"}, "Keys three", 0, ""},
      {{"--topic", "Keys:2", "demo"}, "Keys two", 0, ""},
      {{"demo", "--page", "2"}, "Main two", 0, ""},
      {{"demo", "--PAGE=2", "--topic", "keys"}, "Keys two", 0, ""},
      {{"demo", "--topic", "nothing"},
       "Main one",
       0,
       "runview: no topic 'nothing' in the help file; the first category was shown\n"},
      {{"demo", "--topic", "special"},
       "Main one",
       0,
       "runview: no topic 'special' in the help file; the first category was shown\n"},
      {{"demo", "--topic", "keys:9"},
       "Keys one",
       0,
       "runview: 'keys' has no page 9; its first page was shown\n"},
      {{"demo", "--page", "3"},
       "Main one",
       0,
       "runview: the first category has no page 3; its first page was shown\n"},
      {{"demo", "--topic"}, "", 2, "runview: option '--topic' needs an argument\n" + tryHelp},
      {{"demo", "--page", "0"},
       "",
       2,
       "runview: invalid page number '0' for '--page' (1 to 2000)\n" + tryHelp},
      {{"demo", "--page=x"},
       "",
       2,
       "runview: invalid page number 'x' for '--page' (1 to 2000)\n" + tryHelp},
      {{"demo", "--topic", "keys:x"},
       "",
       2,
       "runview: invalid page number in '--topic keys:x'\n" + tryHelp},
      {{"demo", "show", "--topic", "keys"},
       "",
       2,
       "runview: --topic and --page cannot be used with a slide show\n" + tryHelp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testsupport::Joined(c.arguments));
    ProgramRun run = Start(c.arguments, "<dump><Esc>");
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.error, c.error);
    if (*c.heading != 0) {
      EXPECT_NE(run.screen.find(c.heading), std::string::npos);
    } else {
      EXPECT_EQ(run.screen, "");
    }
  }
  // The first screen of a topic.
  ProgramRun run = Start({"demo", "--topic", "keys:2"}, "<dump><Esc>");
  const std::size_t first = run.screen.find("==\n");
  ASSERT_NE(first, std::string::npos);
  EXPECT_TRUE(testsupport::MatchesGolden("runview_topic", run.screen.substr(0, first + 3)));
}

}  // namespace
