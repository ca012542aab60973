// The editor shell in process: its exit keys and the codes it returns, the start-up failures,
// and saving and loading when the disk fails.
#include "editor/editor_shell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "console/path_names.h"
#include "console/screen.h"
#include "editor/directive_help.h"
#include "platform/platform.h"
#include "support/golden.h"

namespace editor {
namespace {

class EditorShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::StartKeys("");
    console::ResetConsole();
    ResetShell();
    dir_ = testsupport::EnterTempDir();
  }
  void TearDown() override {
    platform::SetFileFault({});
    ResetShell();
    testsupport::LeaveTempDir(dir_);
  }
  // Starts the shell on a file (with keys for any message box of the start).
  void Start(const std::string& file, const std::string& keys = "") {
    testsupport::StartKeys(keys);
    StartEditorShell(file);
  }
  std::string Host(const std::string& name) { return dir_.path + "/" + name; }
  std::string Screen() {
    std::string text;
    for (int row = 1; row <= 25; ++row) text += testsupport::ScreenRowText(row) + "\n";
    return text;
  }
  testsupport::TempDir dir_;
};

TEST_F(EditorShellTest, ExitKeyTableHoldsFortyNineKeys) {
  std::vector<std::string> entries;
  for (std::size_t i = 0; exitKeyTable[i] != 0; i += exitKeyTable[i] + 1u) {
    entries.emplace_back(reinterpret_cast<const char*>(&exitKeyTable[i + 1]), exitKeyTable[i]);
  }
  ASSERT_EQ(entries.size(), 49u);
  struct Case {
    int entry;
    std::string keys;
  };
  const Case cases[] = {
      {0, "\x0B\x11"},
      {1, "\x0B\x13"},
      {2, std::string("\0\x3B", 2)},
      {11, std::string("\0\x44", 2)},
      {12, std::string("\0\x68", 2)},
      {21, std::string("\0\x71", 2)},
      {22, std::string("\0\x1E", 2)},
      {25, std::string("\0\x20", 2)},
      {26, std::string("\0\x12", 2)},
      {37, std::string("\0\x19", 2)},
      {39, std::string("\0\x13", 2)},
      {40, std::string("\0\x1F", 2)},
      {42, std::string("\0\x16", 2)},
      {45, std::string("\0\x2D", 2)},
      {47, std::string("\0\x2C", 2)},
      {48, "\x1B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(entries[static_cast<std::size_t>(c.entry)], c.keys);
  }
}

TEST_F(EditorShellTest, RunEditorReturnsTheKeysItDoesNotHandle) {
  struct Case {
    const char* keys;
    int code;
  };
  const Case cases[] = {
      {"<C-k><C-q>", -1},
      {"<C-k><C-d>", -2},
      {"<F1>", 2},
      {"<F5>", 6},
      {"<A-F1>", 12},
      {"<A-F2><Esc>", 13},
      {"<A-a>", 22},
      {"<A-d>", 25},
      {"<A-e>", 26},
      {"<A-p>", 37},
      {"<A-r>", 39},
      {"<A-s>", 40},
      {"<A-u>", 42},
      {"<A-x>", 45},
      {"<A-z>", 47},
      {"<A-F4>", 15},
      {"<A-F10>", 21},
      {"<F10><F10><A-r>", 39},
      {"<F6><Esc><F7>x<A-r>", 39},
  };
  Start("t.hls");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    testsupport::StartKeys(c.keys);
    EXPECT_EQ(RunEditor("", " T "), c.code);
  }
}

TEST_F(EditorShellTest, FunctionKeysAndTheirEffects) {
  Start("t.hls");
  // F10 switches the bar shown on row 25.
  testsupport::StartKeys("<F10><dump><A-r>");
  EXPECT_EQ(RunEditor("", " T "), 39);
  EXPECT_EQ(Shell().barSelector, 1);
  EXPECT_NE(platform::TakeScriptDumps().at(0).find("AltF1-Menu  F4-Include"), std::string::npos);
  // F6 without a compile error.
  testsupport::StartKeys("<F6><dump><Esc><A-r>");
  EXPECT_EQ(RunEditor("", " T "), 39);
  EXPECT_NE(platform::TakeScriptDumps().at(0).find(" No errors found.    <Esc>"),
            std::string::npos);
  // F9 sets the main file as a full path and asks for a compile.
  Shell().compileNeeded = false;
  testsupport::StartKeys("<F9>main<Enter><A-r>");
  EXPECT_EQ(RunEditor("", " T "), 39);
  EXPECT_EQ(Shell().mainFileName, console::ExpandPath("MAIN.HLS"));
  EXPECT_TRUE(Shell().compileNeeded);
  // Esc interrupts: the editor shows the interruption on its status row until Esc.
  testsupport::StartKeys("<Esc><dump><Esc><A-r>");
  EXPECT_EQ(RunEditor("", " T "), 39);
  EXPECT_NE(platform::TakeScriptDumps().at(0).find("*** INTERRUPTED. Press <ESC>"),
            std::string::npos);
  // Save as writes a copy and keeps editing the old name.
  testsupport::StartKeys("abc<A-F2>copy<Enter><A-r>");
  EXPECT_EQ(RunEditor("", " T "), 39);
  EXPECT_EQ(testsupport::ReadHostFile(Host("copy.hls")), "abc\x1a");
  EXPECT_EQ(EditorFileName(Shell().control), console::ExpandPath("T.HLS"));
  EXPECT_FALSE(TextModified(Shell().control));
  // A change that only changed-since-save remembers (a compile took the modified mark off) is
  // still unsaved in T.HLS after the copy: quitting asks.
  Shell().changedSinceSave = true;
  testsupport::StartKeys("<A-F2>copy2<Enter><A-r>");
  EXPECT_EQ(RunEditor("", " T "), 39);
  EXPECT_EQ(testsupport::ReadHostFile(Host("copy2.hls")), "abc\x1a");
  EXPECT_TRUE(Shell().changedSinceSave);
  testsupport::StartKeys("<dump><Esc>");
  EXPECT_EQ(QuitCheck(), 0);
  EXPECT_NE(platform::TakeScriptDumps().at(0).find("File modified. Save before Quit?"),
            std::string::npos);
}

// F4 hands the name to the editor's read-block prompt, which keeps 64 characters: a full path
// longer than that is given relative to the current directory, and one that cannot be made to
// fit is refused, never cut into another name.
TEST_F(EditorShellTest, IncludeOfALongPath) {
  const std::string sub(30, 'b');
  std::filesystem::create_directory(Host(sub));
  std::filesystem::create_directory(Host("here"));
  testsupport::WriteHostFile(Host(sub + "/chapter.hls"), "INCLUDED\r\n");
  const std::string full = console::ExpandPath(sub + "\\CHAPTER.HLS");
  ASSERT_GT(full.size(), 64u);
  Start("t.hls");
  // The keys after the first Alt-R end the edit run even when a message is in the way, so that a
  // fault shows as a failure rather than an endless run on the script's Esc.
  testsupport::StartKeys("<F4>" + sub + "\\chapter<Enter><A-r><Esc><A-r>");
  EXPECT_EQ(RunEditor("", " T "), 39);
  EXPECT_EQ(EditorText(Shell().control), "INCLUDED\r\n");
  // From a sibling directory the name stays a full path, too long for the prompt.
  std::filesystem::current_path(Host("here"));
  Shell().control.textLength = 0;
  ResetEditor(Shell().control);
  testsupport::StartKeys("<F4>" + full + "<Enter><dump><Esc><A-r><Esc><A-r>");
  EXPECT_EQ(RunEditor("", " T "), 39);
  // The message shortens the path at its left, so that the file's own name stays in view.
  EXPECT_NE(platform::TakeScriptDumps().at(0).find("\\CHAPTER.HLS   <Esc>"), std::string::npos);
  EXPECT_EQ(EditorText(Shell().control), "");
  std::filesystem::current_path(dir_.path);
}

// In a directory deeper than the screen's texts hold, the editor's names are whole: NONAME.HLS
// is edited and saved there, Save as writes beside it, and only what the screen shows is cut.
TEST_F(EditorShellTest, ADeepDirectoryKeepsWholeNames) {
  std::string sub;
  while (sub.size() < 200) sub += std::string(sub.empty() ? "" : "/") + std::string(19, 'd');
  std::filesystem::create_directories(Host(sub));
  std::filesystem::current_path(Host(sub));
  const std::string noname = console::ExpandPath("NONAME.HLS");
  ASSERT_GT(noname.size(), 200u);
  testsupport::StartKeys("");
  StartEditorShell("");
  EXPECT_EQ(Shell().currentFileName, noname);
  EXPECT_EQ(EditorFileName(Shell().control), noname);
  testsupport::StartKeys("hello<F2><A-F2>copy<Enter><A-r>");
  EXPECT_EQ(RunEditor("", " T "), 39);
  EXPECT_EQ(testsupport::ReadHostFile(Host(sub + "/noname.hls")), "hello\x1a");
  EXPECT_EQ(testsupport::ReadHostFile(Host(sub + "/copy.hls")), "hello\x1a");
  std::filesystem::current_path(dir_.path);
}

TEST_F(EditorShellTest, NotEnoughMemoryEndsWithStatusOne) {
  EXPECT_EXIT(
      {
        testsupport::StartKeys("<Esc>");
        platform::SetMemoryLimit(60000);
        StartEditorShell("t.hls");
      },
      ::testing::ExitedWithCode(1), "");
}

// A fault at any file call while the shell starts on an existing file never changes that file:
// it is loaded, or the author is told and edits NONAME.HLS.
TEST_F(EditorShellTest, StartFaultsNeverTouchTheFile) {
  const std::string original = "precious\r\ntext\r\n";
  bool sawReadError = false;
  for (uint32_t call = 1; call <= 12; ++call) {
    for (bool fromThereOn : {false, true}) {
      SCOPED_TRACE(std::to_string(call) + (fromThereOn ? " on" : " once"));
      ResetShell();
      testsupport::WriteHostFile(Host("keep.hls"), original);
      testsupport::StartKeys("<dump><Esc>");
      platform::SetFileFault({platform::FaultKind::AccessDenied, call, fromThereOn});
      StartEditorShell("keep.hls");
      platform::SetFileFault({});
      EXPECT_EQ(testsupport::ReadHostFile(Host("keep.hls")), original);
      const std::string name = EditorFileName(Shell().control);
      const auto dumps = platform::TakeScriptDumps();
      if (name == console::ExpandPath("KEEP.HLS")) {
        EXPECT_EQ(EditorText(Shell().control), original);
      } else {
        EXPECT_EQ(name, console::ExpandPath("NONAME.HLS"));
        ASSERT_FALSE(dumps.empty());
        if (dumps[0].find(" Unknown read error") != std::string::npos) sawReadError = true;
      }
      EXPECT_EQ(platform::OpenFileCount(), 0);
    }
  }
  EXPECT_TRUE(sawReadError);
}

TEST_F(EditorShellTest, FailedSaveKeepsTheNeedToSave) {
  testsupport::WriteHostFile(Host("t.hls"), "old\r\n");
  Start("t.hls");
  // A compile has cleared the modified mark; only changed-since-save remembers the change.
  testsupport::StartKeys("x<F2><dump><Esc><A-r>");
  platform::SetFileFault({platform::FaultKind::DiskFull, 1, true});
  EXPECT_EQ(RunEditor("", " T "), 39);
  platform::SetFileFault({});
  const std::string dump = platform::TakeScriptDumps().at(0);
  EXPECT_NE(dump.find(" Unable to create output file "), std::string::npos);
  EXPECT_TRUE(TextModified(Shell().control));
  EXPECT_EQ(testsupport::ReadHostFile(Host("t.hls")), "old\r\n");

  Shell().control.changeFlags = 0;
  Shell().changedSinceSave = true;
  testsupport::StartKeys("<F2><Esc><A-r>");
  platform::SetFileFault({platform::FaultKind::DiskFull, 1, true});
  EXPECT_EQ(RunEditor("", " T "), 39);
  platform::SetFileFault({});
  EXPECT_TRUE(Shell().changedSinceSave);
  // Quitting with a save that fails stays in the tool.
  testsupport::StartKeys("y<Esc>");
  platform::SetFileFault({platform::FaultKind::DiskFull, 1, true});
  EXPECT_EQ(QuitCheck(), 0);
  platform::SetFileFault({});
  testsupport::StartKeys("y");
  EXPECT_EQ(QuitCheck(), -1);
  EXPECT_EQ(testsupport::ReadHostFile(Host("t.hls")), "xold\r\n");
  EXPECT_EQ(testsupport::ReadHostFile(Host("t.bak")), "old\r\n");
}

// F2 over a file that another program changed since it was loaded asks first: N (or Esc)
// leaves the file on disk and the text in the editor as they are, Y overwrites.
TEST_F(EditorShellTest, SavingOverAFileChangedOnDiskAsksFirst) {
  const struct {
    const char* answer;
    const char* onDisk;
    bool modified;
  } cases[] = {
      {"n", "theirs\r\n", true},
      {"<Esc>", "theirs\r\n", true},
      {"y", "xold\r\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    ResetShell();
    testsupport::WriteHostFile(Host("t.hls"), "old\r\n");
    std::filesystem::remove(Host("t.bak"));
    Start("t.hls");
    testsupport::StartKeys("x<A-r>");
    EXPECT_EQ(RunEditor("", " T "), 39);
    testsupport::WriteHostFile(Host("t.hls"), "theirs\r\n");
    testsupport::StartKeys(std::string("<F2><dump>") + c.answer + "<A-r>");
    EXPECT_EQ(RunEditor("", " T "), 39);
    const std::string dump = platform::TakeScriptDumps().at(0);
    EXPECT_NE(dump.find(" File changed on disk since it was loaded. Overwrite (Y/N)? "),
              std::string::npos);
    EXPECT_EQ(testsupport::ReadHostFile(Host("t.hls")), c.onDisk);
    EXPECT_EQ(TextModified(Shell().control), c.modified);
    EXPECT_EQ(EditorText(Shell().control), "xold\r\n");
  }
}

TEST_F(EditorShellTest, LoadingAnotherFileAsksAboutAChangedText) {
  testsupport::WriteHostFile(Host("a.hls"), "first\r\n");
  testsupport::WriteHostFile(Host("b.hls"), "second\r\n");
  struct Case {
    const char* name;
    const char* answer;
    bool failSave;
    std::string fileAfter;  // the file being edited afterwards
    std::string aOnDisk;
  };
  const Case cases[] = {
      {"esc stays", "<Esc>", false, "A.HLS", "first\r\n"},
      {"ctrl-u stays", "<C-u>", false, "A.HLS", "first\r\n"},
      {"no loads without saving", "n", false, "B.HLS", "first\r\n"},
      {"yes saves, then loads", "y", false, "B.HLS", "Zfirst\r\n"},
      {"a failed save stays", "y<Esc>", true, "A.HLS", "first\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetShell();
    testsupport::WriteHostFile(Host("a.hls"), "first\r\n");
    Start("a.hls");
    testsupport::StartKeys(std::string("Z<A-r>"));
    EXPECT_EQ(RunEditor("", " T "), 39);
    testsupport::StartKeys(c.answer);
    if (c.failSave) platform::SetFileFault({platform::FaultKind::DiskFull, 1, true});
    LoadOtherFile("b.hls");
    platform::SetFileFault({});
    EXPECT_EQ(Shell().currentFileName, console::ExpandPath(c.fileAfter));
    EXPECT_EQ(testsupport::ReadHostFile(Host("a.hls")), c.aOnDisk);
  }
}

TEST_F(EditorShellTest, LoadFallsBackToThePreviousFile) {
  testsupport::WriteHostFile(Host("a.hls"), "first\r\nsecond\r\n");
  std::string over;
  while (over.size() <= 58222) over += "0123456789012345678901234567890123456789\r\n";
  testsupport::WriteHostFile(Host("over.hls"), over.substr(0, 58300));
  Start("a.hls");
  Shell().control.cursorOffset = 7;
  testsupport::StartKeys("<dump><Esc>");
  LoadOtherFile("over.hls");
  EXPECT_NE(platform::TakeScriptDumps().at(0).find(" Insufficient text buffer size"),
            std::string::npos);
  EXPECT_EQ(Shell().currentFileName, console::ExpandPath("A.HLS"));
  EXPECT_EQ(EditorText(Shell().control), "first\r\nsecond\r\n");
  EXPECT_EQ(Shell().control.cursorOffset, 7);
  // An illegal name: reported, and the previous file again.
  testsupport::StartKeys("<dump><Esc>");
  LoadOtherFile("C:\\CORVIL-NO-DIR\\X.HLS");
  EXPECT_NE(platform::TakeScriptDumps().at(0).find(" Illegal file name C:\\CORVIL-NO-DIR\\X.HLS"),
            std::string::npos);
  EXPECT_EQ(Shell().currentFileName, console::ExpandPath("A.HLS"));
  // A path longer than the editor keeps (the host's limit) is refused, not cut.
  const std::string deep = "C:\\TMP\\" + std::string(fileNameBytes, 'D') + "\\LONGNAME.HLS";
  testsupport::StartKeys("<dump><Esc>");
  LoadOtherFile(deep);
  EXPECT_NE(platform::TakeScriptDumps().at(0).find(" Illegal file name ...DDD"), std::string::npos);
  EXPECT_EQ(Shell().currentFileName, console::ExpandPath("A.HLS"));
  // A new name that can be created is edited as a new file; nothing is left on the disk.
  LoadOtherFile("fresh.hls");
  EXPECT_EQ(Shell().currentFileName, console::ExpandPath("FRESH.HLS"));
  EXPECT_EQ(Shell().control.textLength, 0);
  EXPECT_FALSE(std::filesystem::exists(Host("fresh.hls")));
  EXPECT_EQ(Shell().recentFiles.names[1], console::ExpandPath("A.HLS"));
  EXPECT_EQ(Shell().recentFiles.values[1], 7);
}

}  // namespace
}  // namespace editor
