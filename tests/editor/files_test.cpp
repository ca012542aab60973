// Loading and saving texts: the load results, the ^Z rule, and saves that never lose the
// previous version of a file, with faults injected at every file call.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/platform.h"
#include "support/golden.h"
#include "tests/editor/editor_fixture.h"

namespace {

using editortest::EditorFixture;
using testsupport::ReadHostFile;
using testsupport::WriteHostFile;

class EditorFiles : public EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    dir = testsupport::EnterTempDir();
  }
  void TearDown() override {
    platform::SetFileFault({});
    testsupport::LeaveTempDir(dir);
    EditorFixture::TearDown();
  }
  std::string Host(const std::string& name) const { return dir.path + "/" + name; }
  bool Exists(const std::string& name) const { return std::filesystem::exists(Host(name)); }
  // Puts text into the component as the editor leaves it after a run: ^Z behind, modified.
  void SetText(const std::string& text) {
    Load(text);
    control.textStart[control.textLength] = 0x1A;
    control.changeFlags = editor::changeModified;
  }

  testsupport::TempDir dir;
};

TEST_F(EditorFiles, LoadResults) {
  WriteHostFile(Host("notes.hls"), "one\r\ntwo\r\n\x1A");
  EXPECT_EQ(editor::LoadText(control, "notes"), editor::LoadResult::Ok);
  EXPECT_EQ(Text(), "one\r\ntwo\r\n");
  EXPECT_EQ(control.textStart[control.textLength], 0);
  EXPECT_EQ(editor::EditorFileName(control), platform::DosPath(dir.path) + "\\NOTES.HLS");

  // A ^Z before the last 512 bytes is text; the first one among them ends it.
  const std::string early = "a\x1A" + std::string(600, 'b') + "c\x1A" + "junk";
  WriteHostFile(Host("z.txt"), early);
  EXPECT_EQ(editor::LoadText(control, "z.txt"), editor::LoadResult::Ok);
  EXPECT_EQ(Text(), early.substr(0, early.size() - 5));

  // Too long: the text stays; missing: the text is emptied.
  WriteHostFile(Host("big.hls"), std::string(control.capacity + 1u, 'x'));
  EXPECT_EQ(editor::LoadText(control, "big"), editor::LoadResult::TooBig);
  EXPECT_EQ(Text(), early.substr(0, early.size() - 5));
  WriteHostFile(Host("full.hls"), std::string(control.capacity, 'x'));
  EXPECT_EQ(editor::LoadText(control, "full"), editor::LoadResult::Ok);
  EXPECT_EQ(control.textLength, control.capacity);
  EXPECT_EQ(editor::LoadText(control, "missing"), editor::LoadResult::CannotOpen);
  EXPECT_EQ(control.textLength, 0);
  EXPECT_EQ(platform::OpenFileCount(), 0);
}

TEST_F(EditorFiles, AFullTextCanBeEditedAndSaved) {
  std::string full;
  while (full.size() < control.capacity) full += std::string(78, 'x') + "\r\n";
  full.resize(control.capacity);
  WriteHostFile(Host("full.hls"), full);
  ASSERT_EQ(editor::LoadText(control, "full"), editor::LoadResult::Ok);
  editor::ResetEditor(control);
  Run("<C-q><C-c><BS>");
  EXPECT_EQ(control.textLength, control.capacity - 1u);
  EXPECT_EQ(editor::SaveText(control, true), editor::SaveResult::Ok);
  full.pop_back();
  EXPECT_TRUE(ReadHostFile(Host("full.hls")) == full);
}

TEST_F(EditorFiles, SaveWritesTheTextAndCtrlZAndKeepsTheBackup) {
  WriteHostFile(Host("notes.hls"), "old\x1A");
  WriteHostFile(Host("notes.bak"), "older");
  ASSERT_EQ(editor::LoadText(control, "NOTES"), editor::LoadResult::Ok);
  editor::ResetEditor(control);
  Run("<C-q><C-c>!");
  ASSERT_TRUE(editor::TextModified(control));
  EXPECT_EQ(editor::SaveText(control, true), editor::SaveResult::Ok);
  EXPECT_FALSE(editor::TextModified(control));
  EXPECT_EQ(ReadHostFile(Host("notes.hls")), "old!\x1A");
  EXPECT_EQ(ReadHostFile(Host("notes.bak")), "old\x1A");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path),
                          std::filesystem::directory_iterator()),
            2);  // no temporary file left

  // Without a backup the previous version is not kept, and the backup there stays as it was.
  SetText("new");
  EXPECT_EQ(editor::SaveText(control, false), editor::SaveResult::Ok);
  EXPECT_EQ(ReadHostFile(Host("notes.hls")), "new\x1A");
  EXPECT_EQ(ReadHostFile(Host("notes.bak")), "old\x1A");

  // A new file saved for the first time, straight after loading, ends with one ^Z.
  ASSERT_EQ(editor::LoadText(control, "fresh"), editor::LoadResult::CannotOpen);
  EXPECT_EQ(editor::SaveText(control, true), editor::SaveResult::Ok);
  EXPECT_EQ(ReadHostFile(Host("fresh.hls")), "\x1A");
}

// A save writes only the file that was loaded: one written, replaced or removed on disk since
// (or one that appeared where none was loaded) is left as it is and the save says Changed, until
// the caller asks for the overwrite. Then the next save is the plain one again.
TEST_F(EditorFiles, ASaveLeavesAFileChangedOnDiskSinceItWasLoaded) {
  const struct {
    const char* name;
    bool loadedExists;
    void (*change)(const std::string& path);
  } cases[] = {
      {"written by another program", true,
       [](const std::string& path) { WriteHostFile(path, "theirs\x1A"); }},
      {"same size, written later", true,
       [](const std::string& path) {
         WriteHostFile(path, "OLD\x1A");
         struct timespec times[2] = {{0, UTIME_OMIT}, {1700000000, 0}};
         ::utimensat(AT_FDCWD, path.c_str(), times, 0);
       }},
      {"replaced by a rename", true,
       [](const std::string& path) {
         WriteHostFile(path + ".new", "old\x1A");
         std::filesystem::rename(path + ".new", path);
       }},
      {"removed", true, [](const std::string& path) { std::filesystem::remove(path); }},
      {"made where none was", false,
       [](const std::string& path) { WriteHostFile(path, "theirs\x1A"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* name : {"notes.hls", "notes.bak"}) std::filesystem::remove(Host(name));
    if (c.loadedExists) WriteHostFile(Host("notes.hls"), "old\x1A");
    ASSERT_EQ(editor::LoadText(control, "NOTES"),
              c.loadedExists ? editor::LoadResult::Ok : editor::LoadResult::CannotOpen);
    editor::ResetEditor(control);
    Run("<C-q><C-c>!");
    c.change(Host("notes.hls"));
    const std::string there = Exists("notes.hls") ? ReadHostFile(Host("notes.hls")) : "(none)";
    EXPECT_EQ(editor::SaveText(control, true), editor::SaveResult::Changed);
    EXPECT_EQ(Exists("notes.hls") ? ReadHostFile(Host("notes.hls")) : "(none)", there);
    EXPECT_FALSE(Exists("notes.bak"));
    EXPECT_TRUE(editor::TextModified(control));
    EXPECT_EQ(editor::SaveText(control, true, true), editor::SaveResult::Ok);
    EXPECT_EQ(ReadHostFile(Host("notes.hls")), c.loadedExists ? "old!\x1A" : "!\x1A");
    SetText("again");
    EXPECT_EQ(editor::SaveText(control, true), editor::SaveResult::Ok);
    EXPECT_EQ(ReadHostFile(Host("notes.hls")), "again\x1A");
  }
}

// What the block-write test does to the directory while the overwrite question is on screen.
struct WhileAsked {
  std::string path;     // the host file to write
  std::string content;  // what to write there
  bool done = false;
};
WhileAsked whileAsked;

void ChangeWhileAsked(uint8_t, uint8_t) {
  if (whileAsked.done || whileAsked.path.empty()) return;
  for (int row = 1; row <= 25; ++row) {
    if (testsupport::ScreenRowText(row).find("Overwrite old") != std::string::npos) {
      WriteHostFile(whileAsked.path, whileAsked.content);
      whileAsked.done = true;
      return;
    }
  }
}

// The block write replaces the file the user agreed to overwrite. A file that appears while the
// question is asked and that a fresh listing would give the alias to does not take the block;
// the agreed file written by another program meanwhile is asked about again, and an N keeps it.
TEST_F(EditorFiles, ABlockWriteReplacesOnlyTheFileItAskedAbout) {
  const struct {
    const char* name;
    const char* changed;  // the file written while the question is shown
    const char* answers;  // after the "Overwrite old" question's y
    const char* mine;     // "my file.hls" afterwards
    bool asked;           // the changed-on-disk question came
  } cases[] = {
      {"a new name before it", "my file 0.hls", "", "block", false},
      {"the file itself", "my file.hls", "n", "theirs", true},
      {"the file itself, overwritten", "my file.hls", "y", "block", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& e : std::filesystem::directory_iterator(dir.path)) {
      std::filesystem::remove(e.path());
    }
    WriteHostFile(Host("my file.hls"), "mine");
    whileAsked = {Host(c.changed), c.changed == std::string("my file.hls") ? "theirs" : "other"};
    control.idleCallback = ChangeWhileAsked;
    Load("[block]|");
    control.fileFormat.endMark = false;
    dumps.clear();
    Run("<C-k><C-w>MYFILE~1.HLS<Enter>y<dump>" + std::string(c.answers) + "<Esc>");
    control.idleCallback = nullptr;
    EXPECT_TRUE(whileAsked.done);
    EXPECT_EQ(ReadHostFile(Host("my file.hls")), c.mine);
    if (std::string(c.changed) != "my file.hls") {
      EXPECT_EQ(ReadHostFile(Host(c.changed)), "other");
    }
    ASSERT_FALSE(dumps.empty());
    EXPECT_EQ(dumps.back().find(" File changed on disk since it was loaded. Overwrite (Y/N)? ") !=
                  std::string::npos,
              c.asked);
  }
  whileAsked = {};
}

TEST_F(EditorFiles, BackupNames) {
  const struct {
    const char* name;
    const char* backup;
  } cases[] = {
      {"C:\\DOCS\\NOTES.HLS", "C:\\DOCS\\NOTES.BAK"},
      {"C:\\DOCS\\NOTES", "C:\\DOCS\\NOTES.BAK"},
      {"C:\\DO.CS\\NOTES", "C:\\DO.CS\\NOTES.BAK"},
      {"C:NOTES.X.Y", "C:NOTES.BAK"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(editor::BackupName(c.name), c.backup);
  }
  WriteHostFile(Host("a.hls"), "A");
  WriteHostFile(Host("a.bak"), "old backup");
  editor::MakeBackup("A.HLS");
  EXPECT_FALSE(Exists("a.hls"));
  EXPECT_EQ(ReadHostFile(Host("a.bak")), "A");
  editor::MakeBackup("NONE.HLS");  // no file: nothing happens
  EXPECT_FALSE(Exists("none.bak"));
}

// Every file call of a save, once and from there on, with every kind of fault: the previous
// content is on disk under the name or the .BAK name, the text is unchanged and still modified;
// a save that reports success has written the new text.
TEST_F(EditorFiles, SaveNeverLosesThePreviousVersion) {
  const std::string previous = "previous\r\nversion\x1A";
  const std::string next = "the new\r\ntext";
  struct Target {
    const char* name;                                         // what the save writes to
    bool exists;                                              // a previous version is there
  } targets[] = {{"NOTES.HLS", true}, {"OTHER.HLS", false}};  // save, and save as a new name
  for (const Target& target : targets) {
    // Count the calls of a clean save.
    WriteHostFile(Host("notes.hls"), previous);
    SetText(next);
    std::string full = platform::DosPath(dir.path) + "\\" + target.name;
    std::snprintf(control.fileName, editor::fileNameBytes, "%s", full.c_str());
    ASSERT_EQ(platform::StampFile(full, control.loaded), platform::DosError::Ok);  // as loaded
    platform::SetFileFault({platform::FaultKind::None, 0, false});
    const uint32_t before = platform::FileCallCount();
    ASSERT_EQ(editor::SaveText(control, true), editor::SaveResult::Ok);
    const uint32_t calls = platform::FileCallCount() - before;
    ASSERT_GE(calls, 6u);
    for (const platform::FaultKind kind :
         {platform::FaultKind::DiskFull, platform::FaultKind::AccessDenied,
          platform::FaultKind::ShortWrite}) {
      for (const bool fromThereOn : {false, true}) {
        for (uint32_t call = 1; call <= calls; ++call) {
          SCOPED_TRACE(std::string(target.name) + " kind " + std::to_string(int(kind)) +
                       (fromThereOn ? " from call " : " at call ") + std::to_string(call));
          std::filesystem::remove(Host("notes.hls"));
          std::filesystem::remove(Host("notes.bak"));
          std::filesystem::remove(Host("other.hls"));
          std::filesystem::remove(Host("other.bak"));
          WriteHostFile(Host("notes.hls"), previous);
          if (!target.exists) std::filesystem::remove(Host("notes.hls"));
          if (target.exists) WriteHostFile(Host("notes.bak"), "older");
          SetText(next);
          std::snprintf(control.fileName, editor::fileNameBytes, "%s", full.c_str());
          ASSERT_EQ(platform::StampFile(full, control.loaded), platform::DosError::Ok);
          platform::SetFileFault({kind, call, fromThereOn});
          const editor::SaveResult r = editor::SaveText(control, true);
          platform::SetFileFault({});
          const std::string lower = target.exists ? "notes" : "other";
          const std::string onName =
              Exists(lower + ".hls") ? ReadHostFile(Host(lower + ".hls")) : "(none)";
          const std::string onBackup =
              Exists(lower + ".bak") ? ReadHostFile(Host(lower + ".bak")) : "(none)";
          EXPECT_EQ(platform::OpenFileCount(), 0);
          EXPECT_EQ(Text(), next);
          if (r == editor::SaveResult::Ok) {
            EXPECT_EQ(onName, next + "\x1A");
            EXPECT_FALSE(editor::TextModified(control));
            if (target.exists) {
              EXPECT_EQ(onBackup, previous);
            }
          } else {
            EXPECT_TRUE(editor::TextModified(control));
            if (target.exists) {
              EXPECT_TRUE(onName == previous || onBackup == previous)
                  << "name: " << onName << " backup: " << onBackup;
            }
          }
        }
      }
    }
  }
}

TEST_F(EditorFiles, SaveResultsNameTheFailingStep) {
  SetText("x");
  std::snprintf(control.fileName, editor::fileNameBytes, "%s",
                (platform::DosPath(dir.path) + "\\R.HLS").c_str());
  // Call order of a save to a new name: create the temporary file, write, write ^Z, flush,
  // close, rename, flush the directory.
  const struct {
    uint32_t call;
    editor::SaveResult result;
    bool written;  // the new text is under the name
  } cases[] = {
      {1, editor::SaveResult::CreateFailed, false},
      {2, editor::SaveResult::WriteFailed, false},
      {3, editor::SaveResult::WriteFailed, false},
      {4, editor::SaveResult::WriteFailed,
       false},  // the flush: a save counts only once on the disk
      {5, editor::SaveResult::CloseFailed, false},
      {6, editor::SaveResult::CreateFailed, false},
      {7, editor::SaveResult::WriteFailed, true},  // in place, but not known to be on the disk
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    std::filesystem::remove(Host("r.hls"));
    platform::SetFileFault({platform::FaultKind::DiskFull, c.call, false});
    EXPECT_EQ(editor::SaveText(control, true), c.result);
    EXPECT_EQ(Exists("r.hls"), c.written);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path),
                            std::filesystem::directory_iterator()),
              c.written ? 1 : 0);  // no temporary file left
  }
  platform::SetFileFault({});
}

TEST_F(EditorFiles, AProtectedFileIsNotReplaced) {
  WriteHostFile(Host("ro.hls"), "keep");
  std::filesystem::permissions(
      Host("ro.hls"), std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  SetText("new");
  std::snprintf(control.fileName, editor::fileNameBytes, "%s",
                (platform::DosPath(dir.path) + "\\RO.HLS").c_str());
  const editor::SaveResult r = editor::SaveText(control, true);
  if (::geteuid() != 0) {  // root may write anything
    EXPECT_EQ(r, editor::SaveResult::CreateFailed);
    EXPECT_EQ(ReadHostFile(Host("ro.hls")), "keep");
  }
  std::filesystem::permissions(Host("ro.hls"), std::filesystem::perms::owner_all);
}

}  // namespace

// One save in the directory named by CORVIL_KILL_SAVE_DIR, for tests/e2e/editor_kill_save.sh,
// which kills this process at every system call of it in turn, and for
// tests/e2e/editor_save_listing.sh, which counts the directory listings between the two marks
// (failing writes to no file that strace shows). Skipped otherwise.
class EditorKillSave : public EditorFixture {};

TEST_F(EditorKillSave, SaveOnce) {
  const char* where = std::getenv("CORVIL_KILL_SAVE_DIR");
  if (where == nullptr || *where == '\0') GTEST_SKIP() << "run by tests/e2e/editor_kill_save.sh";
  std::filesystem::current_path(where);
  ASSERT_EQ(editor::LoadText(control, "NOTES"), editor::LoadResult::Ok);
  editor::ResetEditor(control);
  Run("<C-q><C-c> and the new text");
  (void)!::write(-1, "save begins", 11);
  EXPECT_EQ(editor::SaveText(control, true), editor::SaveResult::Ok);
  (void)!::write(-1, "save ends", 9);
}

// Saves on a small full file system mounted at CORVIL_FULL_DISK_DIR (by
// tests/e2e/editor_full_disk.sh): a new text that just fits is saved, one that just does not fit
// fails with the previous version untouched and nothing left behind. Skipped otherwise.
class EditorFullDisk : public EditorFixture {};

TEST_F(EditorFullDisk, JustFittingAndJustNotFitting) {
  const char* where = std::getenv("CORVIL_FULL_DISK_DIR");
  if (where == nullptr || *where == '\0') GTEST_SKIP() << "run by tests/e2e/editor_full_disk.sh";
  const std::string dir = where;
  std::filesystem::current_path(dir);
  const std::string previous = editortest::ShortLines(9000, 'p') + "\x1A";  // saved with a ^Z
  const std::string next = editortest::ShortLines(20000, 'n');
  for (const bool fits : {true, false}) {
    SCOPED_TRACE(fits ? "just fitting" : "just not fitting");
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      std::filesystem::remove(entry.path());
    }
    WriteHostFile(dir + "/notes.hls", previous);
    // Fill the file system so that the blocks left hold the new file (text and ^Z), or one
    // block less.
    struct statvfs info {};
    ASSERT_EQ(::statvfs(dir.c_str(), &info), 0);
    const uint64_t block = info.f_bsize;
    const uint64_t needed = (next.size() + 1 + block - 1) / block;
    const uint64_t leave = fits ? needed : needed - 1;
    ASSERT_GT(info.f_bavail, leave);
    WriteHostFile(dir + "/filler", std::string((info.f_bavail - leave) * block, 'f'));
    ASSERT_EQ(::statvfs(dir.c_str(), &info), 0);
    ASSERT_EQ(info.f_bavail, leave);

    ASSERT_EQ(editor::LoadText(control, "NOTES"), editor::LoadResult::Ok);
    editor::ResetEditor(control);
    std::memcpy(control.textStart, next.data(), next.size());
    control.textLength = static_cast<uint16_t>(next.size());
    control.textStart[control.textLength] = 0x1A;
    control.changeFlags = editor::changeModified;
    const editor::SaveResult r = editor::SaveText(control, true);
    if (fits) {
      EXPECT_EQ(r, editor::SaveResult::Ok);
      EXPECT_TRUE(ReadHostFile(dir + "/notes.hls") == next + "\x1A");
      EXPECT_TRUE(ReadHostFile(dir + "/notes.bak") == previous);
    } else {
      EXPECT_EQ(r, editor::SaveResult::WriteFailed);
      EXPECT_TRUE(ReadHostFile(dir + "/notes.hls") == previous);
      EXPECT_FALSE(std::filesystem::exists(dir + "/notes.$$$"));
      EXPECT_TRUE(editor::TextModified(control));
    }
    EXPECT_EQ(platform::OpenFileCount(), 0);
  }
}
