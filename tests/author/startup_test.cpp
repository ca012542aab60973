// Start-up of the authoring tool: the base colour set, the options in force, the colours handed
// to each subsystem, the file to edit as a full path and the help file's default place.
#include "author/startup.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "author/main_menu.h"
#include "author/viewer_host.h"
#include "compiler/compiler.h"
#include "console/file_picker.h"
#include "console/path_names.h"
#include "console/screen.h"
#include "editor/editor_shell.h"
#include "platform/platform.h"
#include "support/golden.h"
#include "support/run_program.h"

namespace author {
namespace {

// Runs StartAuthor and checks what it leaves in the state the subsystems share: the colours of
// shell, console, menu and dialogs, and the viewer's file name. StartKeys has to come before
// StartAuthor, because it sets up the scripted keys and the kind of adapter. The fixture gives
// each test a temporary current directory and resets the shell and the viewer afterwards, so that
// one test's settings do not reach the next. DefaultHelpFileName and DirectoryFrom are called
// directly, and names that cannot be edited are tried on the built program itself.
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testsupport::EnterTempDir(); }
  void TearDown() override {
    editor::ResetShell();
    viewer::ResetViewer();
    testsupport::LeaveTempDir(dir_);
  }
  testsupport::TempDir dir_;
};

TEST_F(StartupTest, BaseSetFollowsTheDisplayAndTheOptions) {
  struct Case {
    const char* name;
    bool monochromeAdapter;
    std::vector<std::string> parameters;
    uint8_t border;  // colour 5 as distributed
    bool colourDisplay;
  };
  // Either a mono adapter or /m selects the mono set. A /c value then changes one colour of that
  // set but does not make the display a colour one: the last case has border 4 and still expects
  // false.
  const Case cases[] = {
      {"colour adapter", false, {}, 0x03, true},
      {"mono adapter", true, {}, 0x07, false},
      {"mono adapter with /m", true, {"/m"}, 0x07, false},
      {"/m on a colour adapter", false, {"/m"}, 0x07, false},
      {"/c on a mono adapter", true, {"/c0:0:0:0:4"}, 0x04, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The adapter is set again for each case before StartAuthor picks the base set by it;
    // otherwise the adapter of the case before would still count.
    testsupport::StartKeys("", c.monochromeAdapter);
    const Options options = StartAuthor(c.parameters, "");
    EXPECT_EQ(editor::Shell().colours.border, c.border);
    EXPECT_EQ(console::IsColourDisplay(), c.colourDisplay);
    // Only the option sets forceMono, so a mono adapter without /m expects false even though its
    // colours are mono.
    EXPECT_EQ(options.forceMono, !c.parameters.empty() && c.parameters[0] == "/m");
  }
}

// The fourteen values all differ, so a colour handed to the wrong place shows up. Colour 6 goes to
// two places, the console's messages and the menu items.
TEST_F(StartupTest, ColoursReachEverySubsystem) {
  testsupport::StartKeys("");
  (void)StartAuthor({"/c1:2:3:4:5:6:7:8:9:10:11:12:13:14"}, "");
  const editor::ShellColours& shell = editor::Shell().colours;
  EXPECT_EQ(shell.text, 1);
  EXPECT_EQ(shell.header, 2);
  EXPECT_EQ(shell.block, 3);
  EXPECT_EQ(shell.highlight, 4);
  EXPECT_EQ(shell.border, 5);
  EXPECT_EQ(console::Console().messageColour, 6);
  EXPECT_EQ(Menu().itemColour, 6);
  EXPECT_EQ(Menu().compileWindowColour, 7);
  EXPECT_EQ(console::Console().statusAttr, 8);
  EXPECT_EQ(Menu().highlightColour, 9);
  EXPECT_EQ(shell.commandHelp, 10);
  const console::ListColours& files = console::Dialogs().fileColours;
  EXPECT_EQ(files.frame, 11);
  EXPECT_EQ(files.entries, 12);
  EXPECT_EQ(files.header, 13);
  EXPECT_EQ(files.selected, 14);
  // The editor's monochrome and colour tables get colours 1 to 4; black-and-white keeps its own.
  editor::StartEditorShell("");
  const auto& tables = editor::Shell().control.settings->screenSettings.attributes;
  EXPECT_EQ(tables[0], (std::array<uint8_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(tables[1], (std::array<uint8_t, 4>{0x0F, 0x07, 0x07, 0x70}));
  EXPECT_EQ(tables[2], (std::array<uint8_t, 4>{1, 2, 3, 4}));
  // Started without a name, the editor has *.HLS as its load name and works on NONAME.HLS, held as
  // a full path.
  EXPECT_EQ(editor::Shell().loadName, "*.HLS");
  EXPECT_EQ(editor::EditorFileName(editor::Shell().control), console::ExpandPath("NONAME.HLS"));
}

TEST_F(StartupTest, FileToEditAndHelpFile) {
  testsupport::StartKeys("");
  Options options = StartAuthor({"notes.hls"}, "");
  // ParseOptions keeps the name as typed; it is StartAuthor that turns notes.hls into a full path
  // in capitals.
  EXPECT_EQ(options.fileToEdit, platform::CurrentDirectory() + "\\NOTES.HLS");
  EXPECT_EQ(Host().viewerFileName, "CORVIL.HLP");
  // A name given with /h is used as it is, even though neither that file nor the directory passed
  // along exists here.
  options = StartAuthor({"/hmyhelp"}, "C:\\NOWHERE");
  EXPECT_EQ(Host().viewerFileName, "MYHELP.HLP");
  // Beside the program when it is not in the current directory; the current one wins.
  std::filesystem::create_directories(dir_.path + "/prog");
  testsupport::WriteHostFile(dir_.path + "/prog/corvil.hlp", "x");
  const std::string program = platform::CurrentDirectory() + "\\PROG";
  // A directory without the file is passed over and the next one is tried, so the result is the
  // full path under PROG. When no directory has it, as in the next check, the plain name comes
  // back.
  EXPECT_EQ(DefaultHelpFileName({"C:\\CORVIL-NOWHERE", program}), program + "\\CORVIL.HLP");
  EXPECT_EQ(DefaultHelpFileName({"C:\\CORVIL-NOWHERE"}), "CORVIL.HLP");
  // From here both places have the file. The current directory wins, and the result is the plain
  // name without a path.
  testsupport::WriteHostFile(dir_.path + "/corvil.hlp", "x");
  EXPECT_EQ(DefaultHelpFileName({program}), "CORVIL.HLP");
  (void)StartAuthor({"/h..\\other"}, program);
  EXPECT_EQ(Host().viewerFileName, "..\\OTHER");
}

// The installed help is found from the program's directory: bin/../share/corvil.
TEST(StartupPaths, DirectoryFrom) {
  struct Case {
    const char* directory;
    const char* relative;
    const char* want;
  };
  const Case cases[] = {
      {"C:\\OPT\\CORVIL\\BIN", "../share/corvil", "C:\\OPT\\CORVIL\\SHARE\\CORVIL"},
      {"C:\\BIN", "../share/corvil", "C:\\SHARE\\CORVIL"},
      {"C:\\", "../share/corvil", "C:\\SHARE\\CORVIL"},
      {"C:\\USR\\LOCAL\\BIN", "../../share/./corvil/", "C:\\USR\\SHARE\\CORVIL"},
      {"C:\\USR\\BIN", "corvil", "C:\\USR\\BIN\\CORVIL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.directory) + " + " + c.relative);
    EXPECT_EQ(DirectoryFrom(c.directory, c.relative), c.want);
  }
}

TEST_F(StartupTest, UsageEndsTheProgramWithZero) {
  // StartAuthor ends the process here, so the statement runs in a child process and the test
  // program itself goes on. StartKeys is inside the block so that the child sets up its own keys.
  EXPECT_EXIT(
      {
        testsupport::StartKeys("");
        (void)StartAuthor({"/?x"}, "");
      },
      ::testing::ExitedWithCode(0), "");
}

// A name corvil cannot edit never becomes another file: a directory, or a file in a directory
// that does not exist, stops the program with a message naming what is wrong and status 2, and
// nothing is written (the keys would save NONAME.HLS here).
TEST_F(StartupTest, ANameThatCannotBeEditedStopsTheProgram) {
  const std::string corvil = testsupport::BuiltProgram("corvil");
  if (!std::filesystem::exists(corvil)) GTEST_SKIP() << "corvil not built";
  std::filesystem::create_directory("docs");
  // The message repeats the argument as typed. For a missing directory it names the whole path in
  // front of the file, as in 'docs/no', although docs itself exists.
  const struct {
    const char* argument;
    const char* error;
  } cases[] = {
      {"nodir/guide.hls",
       "corvil: cannot edit 'nodir/guide.hls': the directory 'nodir' does not exist\n"},
      {"docs/no/guide.hls",
       "corvil: cannot edit 'docs/no/guide.hls': the directory 'docs/no' does not exist\n"},
      {"/nodir-corvil/guide.hls",
       "corvil: cannot edit '/nodir-corvil/guide.hls': the directory '/nodir-corvil' does not "
       "exist\n"},
      {"/tmp", "corvil: cannot edit '/tmp': it is a directory\n"},
      {"docs", "corvil: cannot edit 'docs': it is a directory\n"},
      {"docs/", "corvil: cannot edit 'docs/': it is a directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    testsupport::ProgramOptions options;
    options.keys = "Text<F2><A-x>";
    // The outcome must be the same with and without "--". This matters most for names such as
    // /tmp, which begin with a slash as the options do and must still be taken as files.
    for (const bool afterDashes : {false, true}) {
      std::vector<std::string> argv = {corvil};
      if (afterDashes) argv.push_back("--");
      argv.push_back(c.argument);
      const testsupport::ProgramRun r = testsupport::RunProgram(argv, options);
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.error, c.error);
      // The temporary directory starts empty, so one entry means that the run left no file under
      // any name.
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);  // docs only
    }
  }
}

}  // namespace
}  // namespace author
