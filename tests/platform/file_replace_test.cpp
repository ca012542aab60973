// Replacing files whole, in a temporary directory: host names and their case, backups, modes,
// extended attributes, hard links, symbolic links, temporary files that never follow a link,
// files changed under a save, and files that are one file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/platform.h"
#include "support/golden.h"

namespace {

using platform::DosError;
using platform::FaultKind;
using testsupport::ReadHostFile;
using testsupport::WriteHostFile;

class FileReplaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::StartKeys("");
    dir = testsupport::EnterTempDir();
  }
  void TearDown() override {
    platform::SetFileFault({});
    EXPECT_EQ(platform::OpenFileCount(), 0) << "a file was left open";
    testsupport::LeaveTempDir(dir);
  }
  std::string Host(const std::string& name) const { return dir.path + "/" + name; }
  // The names in the directory, sorted.
  std::vector<std::string> Names(const std::string& sub = {}) const {
    std::vector<std::string> names;
    for (const auto& entry :
         std::filesystem::directory_iterator(sub.empty() ? dir.path : Host(sub))) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // A replacement as the editor makes it with inPlace (a file with other links is overwritten in
  // place), else as generated files are made.
  static DosError Replace(std::string_view name, std::string_view bytes, bool backup,
                          bool inPlace = false) {
    platform::FileReplace replace;
    if (DosError e = platform::BeginReplace(name, backup, replace); e != DosError::Ok) return e;
    replace.inPlace = inPlace && replace.otherLinks;
    uint32_t written = 0;
    if (DosError e = platform::WriteFile(replace.handle, bytes.data(),
                                         static_cast<uint32_t>(bytes.size()), written);
        e != DosError::Ok) {
      platform::AbandonReplace(replace);
      return e;
    }
    return platform::FinishReplace(replace);
  }
  static mode_t Mode(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
  }
  testsupport::TempDir dir;
};

// An existing file is written under its exact host name and its backup follows its case; only a
// new name is made in lower case. An older backup under another case is the one replaced.
TEST_F(FileReplaceTest, ExistingNamesKeepTheirCaseAndTheBackupFollowsIt) {
  const struct {
    const char* existing;  // host files there before ("" for none)
    const char* dosName;
    std::vector<std::string> after;
    const char* backup;  // the host name holding "old" afterwards ("" for none)
  } cases[] = {
      {"GUIDE.HLS", "guide.hls", {"GUIDE.BAK", "GUIDE.HLS"}, "GUIDE.BAK"},
      {"Guide.hls", "GUIDE.HLS", {"Guide.bak", "Guide.hls"}, "Guide.bak"},
      {"guide.HLS", "Guide.Hls", {"guide.BAK", "guide.HLS"}, "guide.BAK"},
      {"README", "readme", {"README", "README.BAK"}, "README.BAK"},
      {"Makefile", "MAKEFILE", {"Makefile", "Makefile.bak"}, "Makefile.bak"},
      {"notes.v2.txt", "NOTES.V2.TXT", {"notes.bak", "notes.v2.txt"}, "notes.bak"},
      {"notes", "NOTES.", {"notes", "notes.bak"}, "notes.bak"},  // a final dot: no extension
      {"", "NEW.TXT", {"new.txt"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dosName);
    for (const std::string& name : Names()) std::filesystem::remove(Host(name));
    if (*c.existing != '\0') WriteHostFile(Host(c.existing), "old");
    ASSERT_EQ(Replace(c.dosName, "new", true), DosError::Ok);
    EXPECT_EQ(Names(), c.after);
    if (*c.backup != '\0') {
      EXPECT_EQ(ReadHostFile(Host(c.backup)), "old");
    }
  }
  // An older backup that differs in case keeps its host name and takes the old version.
  for (const std::string& name : Names()) std::filesystem::remove(Host(name));
  WriteHostFile(Host("GUIDE.HLS"), "old");
  WriteHostFile(Host("guide.Bak"), "older");
  ASSERT_EQ(Replace("GUIDE.HLS", "new", true), DosError::Ok);
  EXPECT_EQ(Names(), (std::vector<std::string>{"GUIDE.HLS", "guide.Bak"}));
  EXPECT_EQ(ReadHostFile(Host("guide.Bak")), "old");
  // Without a backup, one that is there stays as it was.
  ASSERT_EQ(Replace("GUIDE.HLS", "newer", false), DosError::Ok);
  EXPECT_EQ(ReadHostFile(Host("guide.Bak")), "old");
  EXPECT_EQ(ReadHostFile(Host("GUIDE.HLS")), "newer");
}

// Before, the backup of a file named like its own backup was that file: it was deleted first
// and the save then failed, losing the only copy.
TEST_F(FileReplaceTest, AFileNamedLikeItsBackupKeepsItsContent) {
  WriteHostFile(Host("notes.bak"), "old");
  ASSERT_EQ(Replace("NOTES.BAK", "new", true), DosError::Ok);
  EXPECT_EQ(Names(), std::vector<std::string>{"notes.bak"});
  EXPECT_EQ(ReadHostFile(Host("notes.bak")), "new");
}

TEST_F(FileReplaceTest, TheModeOwnerAndGroupStayAndTheBackupKeepsTheOldMode) {
  WriteHostFile(Host("secret.txt"), "old");
  ASSERT_EQ(::chmod(Host("secret.txt").c_str(), 0600), 0);
  WriteHostFile(Host("script.sh"), "old");
  ASSERT_EQ(::chmod(Host("script.sh").c_str(), 0751), 0);
  struct stat before {};
  ASSERT_EQ(::stat(Host("secret.txt").c_str(), &before), 0);
  ASSERT_EQ(Replace("SECRET.TXT", "new", true), DosError::Ok);
  ASSERT_EQ(Replace("SCRIPT.SH", "new", false), DosError::Ok);
  EXPECT_EQ(Mode(Host("secret.txt")), 0600u);
  EXPECT_EQ(Mode(Host("secret.bak")), 0600u);
  EXPECT_EQ(Mode(Host("script.sh")), 0751u);
  struct stat after {};
  ASSERT_EQ(::stat(Host("secret.txt").c_str(), &after), 0);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_NE(after.st_ino, before.st_ino);  // a new file took the name

  // A new file gets the mode the umask leaves.
  const mode_t mask = ::umask(022);
  ASSERT_EQ(Replace("FRESH.TXT", "new", true), DosError::Ok);
  ::umask(mask);
  EXPECT_EQ(Mode(Host("fresh.txt")), 0644u);
}

// A file with a second hard link is saved in place, so that both names see the new text; its
// backup is a copy of its own (a link would be overwritten too). With or without a backup, the
// inode stays and no temporary file is left. Without inPlace (a generated file) the name is
// replaced by a rename and the other link keeps the file it had.
TEST_F(FileReplaceTest, AHardLinkedFileIsSavedInPlaceSoEveryNameSeesIt) {
  for (const bool backup : {false, true}) {
    SCOPED_TRACE(backup ? "backup" : "no backup");
    for (const std::string& name : Names()) std::filesystem::remove_all(Host(name));
    std::filesystem::create_directory(Host("other"));
    WriteHostFile(Host("doc.hls"), "the old text, longer than the new");
    const bool root = ::geteuid() == 0;  // only root may give a file away
    if (root) {
      ASSERT_EQ(::chown(Host("doc.hls").c_str(), 12345, 54321), 0);
    }
    std::filesystem::create_hard_link(Host("doc.hls"), Host("other/doc.hls"));
    struct stat before {};
    ASSERT_EQ(::stat(Host("doc.hls").c_str(), &before), 0);
    ASSERT_EQ(Replace("DOC.HLS", "new", backup, true), DosError::Ok);
    struct stat after {};
    ASSERT_EQ(::stat(Host("doc.hls").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(ReadHostFile(Host("doc.hls")), "new");
    EXPECT_EQ(ReadHostFile(Host("other/doc.hls")), "new");
    if (backup) {
      EXPECT_EQ(Names(), (std::vector<std::string>{"doc.bak", "doc.hls", "other"}));
      EXPECT_EQ(ReadHostFile(Host("doc.bak")), "the old text, longer than the new");
      struct stat copy {};
      ASSERT_EQ(::stat(Host("doc.bak").c_str(), &copy), 0);
      EXPECT_NE(copy.st_ino, before.st_ino);
      EXPECT_EQ(copy.st_uid, before.st_uid);  // the copy keeps the old file's owner and group
      EXPECT_EQ(copy.st_gid, before.st_gid);
      if (root) {
        EXPECT_EQ(copy.st_uid, 12345u);
      }
    } else {
      EXPECT_EQ(Names(), (std::vector<std::string>{"doc.hls", "other"}));
    }
  }
  ASSERT_EQ(Replace("DOC.HLS", "generated", false), DosError::Ok);
  EXPECT_EQ(ReadHostFile(Host("doc.hls")), "generated");
  EXPECT_EQ(ReadHostFile(Host("other/doc.hls")), "new");
}

// The new file keeps the previous one's extended attributes; one that the directory gave the
// temporary file and the previous file lacked does not stay. Skipped where the file system
// keeps no user attributes.
TEST_F(FileReplaceTest, ExtendedAttributesStayWithTheFile) {
  WriteHostFile(Host("doc.hls"), "old");
  const std::string value = "blue\n\x01";
  if (::setxattr(Host("doc.hls").c_str(), "user.colour", value.data(), value.size(), 0) != 0) {
    GTEST_SKIP() << "no user extended attributes here";
  }
  for (const bool backup : {true, false}) {
    ASSERT_EQ(Replace("DOC.HLS", "new", backup), DosError::Ok);
    std::string got(64, '\0');
    const ssize_t n = ::getxattr(Host("doc.hls").c_str(), "user.colour", got.data(), got.size());
    ASSERT_GE(n, 0);
    got.resize(static_cast<std::size_t>(n));
    EXPECT_EQ(got, value);
  }
  // The backup made as a copy (a hard-linked file) keeps them too.
  std::filesystem::create_hard_link(Host("doc.hls"), Host("twin.hls"));
  ASSERT_EQ(Replace("DOC.HLS", "newer", true, true), DosError::Ok);
  std::string got(64, '\0');
  const ssize_t n = ::getxattr(Host("doc.bak").c_str(), "user.colour", got.data(), got.size());
  ASSERT_GE(n, 0);
  EXPECT_EQ(got.substr(0, static_cast<std::size_t>(n)), value);
}

// With checkUnchanged a replacement whose target was replaced or written since BeginReplace
// found it fails with Changed and touches nothing; the stamp of what was written comes back.
TEST_F(FileReplaceTest, AFileChangedUnderTheSaveIsLeftAlone) {
  const struct {
    const char* name;
    void (*change)(const std::string& path);
  } cases[] = {
      {"written", [](const std::string& path) { WriteHostFile(path, "theirs, longer"); }},
      {"replaced",
       [](const std::string& path) {
         WriteHostFile(path + ".x", "old");
         std::filesystem::rename(path + ".x", path);
       }},
      {"removed", [](const std::string& path) { std::filesystem::remove(path); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& name : Names()) std::filesystem::remove_all(Host(name));
    WriteHostFile(Host("doc.hls"), "old");
    platform::FileStamp loaded;
    ASSERT_EQ(platform::StampFile("DOC.HLS", loaded), DosError::Ok);
    platform::FileReplace replace;
    ASSERT_EQ(platform::BeginReplace("DOC.HLS", true, replace), DosError::Ok);
    EXPECT_EQ(replace.previous, loaded);
    replace.checkUnchanged = true;
    uint32_t written = 0;
    ASSERT_EQ(platform::WriteFile(replace.handle, "new", 3, written), DosError::Ok);
    c.change(Host("doc.hls"));
    std::vector<std::string> names = Names();
    const std::string temporary = std::filesystem::path(replace.temporaryPath).filename();
    names.erase(std::find(names.begin(), names.end(), temporary));
    const std::string there =
        std::filesystem::exists(Host("doc.hls")) ? ReadHostFile(Host("doc.hls")) : "";
    EXPECT_NE(platform::FinishReplace(replace), DosError::Ok);
    EXPECT_EQ(replace.failedAt, platform::ReplaceStep::Changed);
    EXPECT_EQ(Names(), names);
    if (!there.empty()) {
      EXPECT_EQ(ReadHostFile(Host("doc.hls")), there);
    }
  }
  WriteHostFile(Host("doc.hls"), "old");
  platform::FileReplace replace;
  ASSERT_EQ(platform::BeginReplace("DOC.HLS", false, replace), DosError::Ok);
  replace.checkUnchanged = true;
  ASSERT_EQ(platform::FinishReplace(replace), DosError::Ok);
  platform::FileStamp now;
  ASSERT_EQ(platform::StampFile("DOC.HLS", now), DosError::Ok);
  EXPECT_EQ(replace.written, now);
  EXPECT_EQ(now.size, 0u);
}

// Where the name is a symbolic link, the file it points to is replaced and the link stays; the
// backup sits beside the name.
TEST_F(FileReplaceTest, ASymbolicLinkStaysAndItsFileIsReplaced) {
  std::filesystem::create_directory(Host("real"));
  WriteHostFile(Host("real/doc.hls"), "old");
  std::filesystem::create_symlink("real/doc.hls", Host("doc.hls"));
  ASSERT_EQ(Replace("DOC.HLS", "new", true), DosError::Ok);
  EXPECT_TRUE(std::filesystem::is_symlink(Host("doc.hls")));
  EXPECT_EQ(ReadHostFile(Host("real/doc.hls")), "new");
  EXPECT_EQ(ReadHostFile(Host("doc.bak")), "old");
  EXPECT_EQ(Names("real"), std::vector<std::string>{"doc.hls"});

  // A dangling link: the file it names is created, the link stays.
  std::filesystem::create_symlink("real/later.hls", Host("later.hls"));
  ASSERT_EQ(Replace("LATER.HLS", "made", true), DosError::Ok);
  EXPECT_TRUE(std::filesystem::is_symlink(Host("later.hls")));
  EXPECT_EQ(ReadHostFile(Host("real/later.hls")), "made");
}

// The old fixed temporary names: a user's file of that name is not touched, and a link there
// leads nowhere.
TEST_F(FileReplaceTest, TemporaryFilesNeverMeetAUsersFileOrFollowALink) {
  WriteHostFile(Host("doc.hls"), "old");
  WriteHostFile(Host("doc.$$$"), "the user's own");
  std::filesystem::create_symlink(Host("victim"), Host("doc.$$0"));
  std::filesystem::create_symlink(Host("victim"), Host(".doc.hls.tmp"));
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Replace("DOC.HLS", "new", true), DosError::Ok);
  EXPECT_EQ(ReadHostFile(Host("doc.$$$")), "the user's own");
  EXPECT_FALSE(std::filesystem::exists(Host("victim")));
  EXPECT_EQ(Names(),
            (std::vector<std::string>{".doc.hls.tmp", "doc.$$$", "doc.$$0", "doc.bak", "doc.hls"}));

  // While it is written the temporary file is a new file of its own, beside the target.
  platform::FileReplace replace;
  ASSERT_EQ(platform::BeginReplace("DOC.HLS", true, replace), DosError::Ok);
  EXPECT_EQ(std::filesystem::path(replace.temporaryPath).parent_path(), dir.path);
  EXPECT_EQ(ReadHostFile(replace.temporaryPath), "");
  platform::AbandonReplace(replace);
  EXPECT_EQ(Names().size(), 5u);
  EXPECT_EQ(ReadHostFile(Host("doc.hls")), "new");
}

TEST_F(FileReplaceTest, WhatCannotBeReplacedIsRefused) {
  std::filesystem::create_directory(Host("sub"));
  ASSERT_EQ(::mkfifo(Host("pipe").c_str(), 0600), 0);
  const struct {
    const char* name;
    DosError error;
  } cases[] = {
      {"SUB", DosError::AccessDenied},
      {"PIPE", DosError::AccessDenied},
      {"NOWHERE\\X.TXT", DosError::PathNotFound},
      {"D:\\X.TXT", DosError::PathNotFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::FileReplace replace;
    EXPECT_EQ(platform::BeginReplace(c.name, true, replace), c.error);
    EXPECT_EQ(replace.handle, platform::noFile);
  }
  EXPECT_EQ(Names(), (std::vector<std::string>{"pipe", "sub"}));
  if (::geteuid() != 0) {  // root may write anything
    WriteHostFile(Host("ro.txt"), "keep");
    ::chmod(Host("ro.txt").c_str(), 0444);
    EXPECT_EQ(Replace("RO.TXT", "new", true), DosError::AccessDenied);
    EXPECT_EQ(platform::LastErrorText(), "Permission denied");
    EXPECT_EQ(ReadHostFile(Host("ro.txt")), "keep");
  }
}

// Every counted call of a replacement failing in turn, once and from there on: the name holds
// the old or the new content, whole, no temporary file is left, and a success is true.
TEST_F(FileReplaceTest, EveryFailingCallLeavesTheOldOrTheNewFileAndNoTemporary) {
  for (const bool backup : {false, true}) {
    WriteHostFile(Host("doc.hls"), "old");
    platform::SetFileFault({});
    ASSERT_EQ(Replace("DOC.HLS", "new", backup), DosError::Ok);
    const uint32_t calls = platform::FileCallCount();
    EXPECT_EQ(calls, backup ? 7u : 6u);  // create, write, flush, close, [backup,] rename, dir
    for (const bool fromThereOn : {false, true}) {
      for (uint32_t call = 1; call <= calls; ++call) {
        SCOPED_TRACE(std::to_string(call) + (fromThereOn ? " on" : " once") +
                     (backup ? " backup" : ""));
        for (const std::string& name : Names()) std::filesystem::remove(Host(name));
        WriteHostFile(Host("doc.hls"), "old");
        platform::SetFileFault({platform::FaultKind::DiskFull, call, fromThereOn});
        const DosError e = Replace("DOC.HLS", "new", backup);
        platform::SetFileFault({});
        const std::string now = ReadHostFile(Host("doc.hls"));
        if (e == DosError::Ok || call == calls) {
          EXPECT_EQ(now, "new");  // the last call is the directory's flush, after the rename
        } else {
          EXPECT_EQ(now, "old");
        }
        std::vector<std::string> expected = {"doc.hls"};
        if (backup && call >= 6) expected.insert(expected.begin(), "doc.bak");
        EXPECT_EQ(Names(), expected);
      }
    }
  }
}

// A host path is taken as it is: its case stays even for a new file. Every counted call failing
// in turn leaves the old or the new content whole and no temporary file.
TEST_F(FileReplaceTest, AHostPathKeepsItsCaseAndAFailureLeavesTheOldFile) {
  ASSERT_EQ(platform::ReplaceHostFile(Host("Deps.MK"), "new"), DosError::Ok);
  EXPECT_EQ(Names(), std::vector<std::string>{"Deps.MK"});
  EXPECT_EQ(platform::ReplaceHostFile(Host("missing/deps.mk"), "new"), DosError::FileNotFound);
  const uint32_t calls = 6;  // start, write, flush, close, rename, directory flush
  for (uint32_t call = 1; call <= calls; ++call) {
    SCOPED_TRACE(call);
    WriteHostFile(Host("Deps.MK"), "old");
    platform::SetFileFault({platform::FaultKind::DiskFull, call, false});
    const DosError e = platform::ReplaceHostFile(Host("Deps.MK"), "new");
    platform::SetFileFault({});
    EXPECT_EQ(e, DosError::DiskFull);
    EXPECT_EQ(ReadHostFile(Host("Deps.MK")), call == calls ? "new" : "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"Deps.MK"});
  }
}

// A host path can be refused where it is a symbolic link (a dangling one too), leaving the link
// and what it points to alone; without flushes the content is the same.
TEST_F(FileReplaceTest, AHostPathThatIsALinkCanBeRefused) {
  WriteHostFile(Host("victim"), "theirs");
  std::filesystem::create_symlink(Host("victim"), Host("page.html"));
  std::filesystem::create_symlink(Host("nowhere"), Host("index.html"));
  const platform::HostReplaceOptions noLinks{false, false};
  for (const char* name : {"page.html", "index.html"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(platform::ReplaceHostFile(Host(name), "site", noLinks), DosError::AccessDenied);
    EXPECT_TRUE(std::filesystem::is_symlink(Host(name)));
  }
  EXPECT_EQ(ReadHostFile(Host("victim")), "theirs");
  EXPECT_FALSE(std::filesystem::exists(Host("nowhere")));
  ASSERT_EQ(platform::ReplaceHostFile(Host("plain.html"), "site", noLinks), DosError::Ok);
  EXPECT_EQ(ReadHostFile(Host("plain.html")), "site");
  EXPECT_EQ(Names(), (std::vector<std::string>{"index.html", "page.html", "plain.html", "victim"}));
  EXPECT_EQ(platform::FlushHostFileSystem(dir.path), DosError::Ok);
}

// A new file is made only where nothing has the name, and one not written whole does not stay.
TEST_F(FileReplaceTest, ANewHostFileNeverTakesANameThatIsThere) {
  using platform::NewFileResult;
  const struct {
    const char* name;
    const char* existing;  // content of a file there before, nullptr for none
    const char* link;      // a symbolic link of the name to this, nullptr for none
    FaultKind fault;
    NewFileResult result;
    std::vector<std::string> after;
  } cases[] = {
      {"new.hls", nullptr, nullptr, FaultKind::None, NewFileResult::Ok, {"new.hls"}},
      {"kept.hls", "mine", nullptr, FaultKind::None, NewFileResult::Exists, {"kept.hls"}},
      {"link.hls", nullptr, "target.hls", FaultKind::None, NewFileResult::Exists, {"link.hls"}},
      {"no/new.hls", nullptr, nullptr, FaultKind::None, NewFileResult::NotCreated, {}},
      {"full.hls", nullptr, nullptr, FaultKind::DiskFull, NewFileResult::NotWritten, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& name : Names()) std::filesystem::remove(Host(name));
    if (c.existing != nullptr) WriteHostFile(Host(c.name), c.existing);
    if (c.link != nullptr) {
      ASSERT_EQ(::symlink(c.link, Host(c.name).c_str()), 0);
    }
    // The fault hits the write, the second counted call.
    if (c.fault != FaultKind::None) platform::SetFileFault({c.fault, 2, false});
    EXPECT_EQ(platform::CreateNewHostFile(Host(c.name), "new"), c.result);
    platform::SetFileFault({});
    EXPECT_EQ(Names(), c.after);
    if (c.existing != nullptr) {
      EXPECT_EQ(ReadHostFile(Host(c.name)), c.existing);
    }
    if (c.result == NewFileResult::Ok) {
      EXPECT_EQ(ReadHostFile(Host(c.name)), "new");
    }
  }
}

// A signal that ends the program while a replacement is under way removes its temporary file.
TEST_F(FileReplaceTest, AnEndingSignalRemovesTheTemporaryFile) {
  WriteHostFile(Host("doc.hls"), "old");
  for (const int sig : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(sig);
    EXPECT_EXIT(
        {
          platform::FileReplace replace;
          if (platform::BeginReplace("DOC.HLS", false, replace) != DosError::Ok) std::_Exit(1);
          ::raise(sig);
          std::_Exit(2);
        },
        ::testing::KilledBySignal(sig), "");
    EXPECT_EQ(Names(), std::vector<std::string>{"doc.hls"});
    EXPECT_EQ(ReadHostFile(Host("doc.hls")), "old");
  }
}

TEST_F(FileReplaceTest, IdentitiesTellOneFileFromAnother) {
  WriteHostFile(Host("a.hls"), "a");
  WriteHostFile(Host("b.hls"), "b");
  std::filesystem::create_directory(Host("sub"));
  std::filesystem::create_hard_link(Host("a.hls"), Host("sub/hard.hls"));
  std::filesystem::create_symlink("../b.hls", Host("sub/soft.hls"));
  const struct {
    const char* one;
    const char* other;
    bool same;
  } cases[] = {
      {"A.HLS", "a.hls", true},         {"A.HLS", "SUB\\..\\A.HLS", true},
      {"A.HLS", "SUB\\HARD.HLS", true}, {"B.HLS", "SUB\\SOFT.HLS", true},
      {"A.HLS", "B.HLS", false},        {"NEW.HLP", "SUB\\..\\new.hlp", true},
      {"NEW.HLP", "A.HLS", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.one) + " " + c.other);
    platform::FileIdentity one, other;
    ASSERT_EQ(platform::IdentifyFile(c.one, one), DosError::Ok);
    ASSERT_EQ(platform::IdentifyFile(c.other, other), DosError::Ok);
    EXPECT_EQ(platform::SameFile(one, other), c.same);
  }
}

}  // namespace
