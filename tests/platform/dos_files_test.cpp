// DOS files over host files, in a temporary directory: name mapping, error numbers, handles,
// directory search and fault injection.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>

#include "platform/platform.h"
#include "support/golden.h"

namespace {

using platform::DosError;
using platform::FileHandle;
using platform::OpenMode;

class DosFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::StartKeys("");
    dir = testsupport::EnterTempDir();
    // Kept as a baseline instead of assuming zero, so that only handles opened by the test itself
    // count as left open.
    openBefore = platform::OpenFileCount();
  }
  void TearDown() override {
    EXPECT_EQ(platform::OpenFileCount(), openBefore) << "a file was left open";
    ::chmod((dir.path + "/locked").c_str(), 0755);
    testsupport::LeaveTempDir(dir);
  }
  std::string Host(const std::string& relative) const { return dir.path + "/" + relative; }
  void MakeDir(const std::string& relative) const {
    std::filesystem::create_directories(Host(relative));
  }
  testsupport::TempDir dir;
  int openBefore = 0;
};

TEST_F(DosFiles, ResolvesNamesWithoutRegardToCasePreferringAnExactMatch) {
  MakeDir("Docs/Sub");
  testsupport::WriteHostFile(Host("Docs/Sub/Read.Me"), "x");
  testsupport::WriteHostFile(Host("Docs/both"), "lower");
  testsupport::WriteHostFile(Host("Docs/BOTH"), "upper");
  testsupport::WriteHostFile(Host("Docs/MiXed"), "a");
  testsupport::WriteHostFile(Host("Docs/mIxed"), "b");
  struct Case {
    std::string dosName;
    // Allows the last part of the name to be missing. The directories before it must exist either
    // way.
    bool forCreate;
    DosError error;
    std::string host;  // relative to the temp dir
  };
  const std::string root = platform::DosPath(dir.path);
  // Each part of a path is looked up by exact name, then in lower case, then as the first match in
  // name order. Both has no exact match and takes both; MIXED has neither and takes MiXed, as M
  // sorts before m. A name to be created keeps the directory's own spelling and gets a lower-case
  // last part: DOCS\NEW.TXT gives Docs/new.txt. A file used as a directory is a missing path, and
  // so is any drive but C in these rows.
  const Case cases[] = {
      {"DOCS\\SUB\\READ.ME", false, DosError::Ok, "Docs/Sub/Read.Me"},
      {"docs/sub/read.me", false, DosError::Ok, "Docs/Sub/Read.Me"},
      {root + "\\DOCS\\SUB\\READ.ME", false, DosError::Ok, "Docs/Sub/Read.Me"},
      {"c:" + root.substr(2) + "\\docs\\sub", false, DosError::Ok, "Docs/Sub"},
      {"Docs\\BOTH", false, DosError::Ok, "Docs/BOTH"},
      {"Docs\\both", false, DosError::Ok, "Docs/both"},
      {"Docs\\Both", false, DosError::Ok, "Docs/both"},    // the lower-case form next
      {"Docs\\MIXED", false, DosError::Ok, "Docs/MiXed"},  // else the first in name order
      {"DOCS\\NEW.TXT", true, DosError::Ok, "Docs/new.txt"},
      {"DOCS\\NEW.TXT", false, DosError::FileNotFound, ""},
      {"NOPE\\NEW.TXT", true, DosError::PathNotFound, ""},
      {"DOCS\\SUB\\READ.ME\\X", false, DosError::PathNotFound, ""},
      {"D:\\DOCS", false, DosError::PathNotFound, ""},
      {"", false, DosError::FileNotFound, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dosName);
    std::string host;
    EXPECT_EQ(platform::HostPath(c.dosName, c.forCreate, host), c.error);
    // The host name is compared only on success; after an error nothing is expected of it.
    if (c.error == DosError::Ok) {
      EXPECT_EQ(host, Host(c.host));
    }
  }
  EXPECT_EQ(platform::CurrentDrive(), 'C');
  EXPECT_EQ(platform::CurrentDirectory(), root);
  EXPECT_EQ(platform::DosPath("/home/ann/docs"), "C:\\HOME\\ANN\\DOCS");
  EXPECT_EQ(platform::DosPath("/"), "C:\\");
}

TEST_F(DosFiles, CreatesInLowerCaseAndReadsBackBinaryBytes) {
  FileHandle file = platform::noFile;
  ASSERT_EQ(platform::CreateFile("OUT.HLP", file), DosError::Ok);
  // The length is given because the string holds a zero byte, which would otherwise end it. With
  // the line end and the 1A byte it shows that nothing is translated and that ^Z does not end the
  // data.
  const std::string bytes("A\r\n\0\x1A\xFF", 6);
  uint32_t written = 0;
  EXPECT_EQ(platform::WriteFile(file, bytes.data(), 6, written), DosError::Ok);
  EXPECT_EQ(written, 6u);
  EXPECT_EQ(platform::FlushFile(file), DosError::Ok);
  EXPECT_EQ(platform::CloseFile(file), DosError::Ok);
  EXPECT_EQ(testsupport::ReadHostFile(Host("out.hlp")), bytes);
  // Creating it again by another case truncates the same file.
  ASSERT_EQ(platform::CreateFile("Out.Hlp", file), DosError::Ok);
  EXPECT_EQ(platform::CloseFile(file), DosError::Ok);
  EXPECT_EQ(testsupport::ReadHostFile(Host("out.hlp")), "");
  // On a file system that ignores case both names exist but are one file, so only two different
  // files count as a failure.
  EXPECT_FALSE(std::filesystem::exists(Host("Out.Hlp")) &&
               !std::filesystem::equivalent(Host("Out.Hlp"), Host("out.hlp")));

  testsupport::WriteHostFile(Host("data.bin"), "0123456789");
  ASSERT_EQ(platform::OpenFile("DATA.BIN", OpenMode::Read, file), DosError::Ok);
  uint32_t size = 0;
  EXPECT_EQ(platform::FileSize(file, size), DosError::Ok);
  EXPECT_EQ(size, 10u);
  // From offset 7 of 10 bytes a request for 8 gets the last 3, with Ok as the result.
  EXPECT_EQ(platform::SeekFile(file, 7), DosError::Ok);
  char buffer[8] = {};
  uint32_t got = 0;
  EXPECT_EQ(platform::ReadFile(file, buffer, 8, got), DosError::Ok);
  EXPECT_EQ(got, 3u) << "short only at the end";
  EXPECT_EQ(std::string(buffer, got), "789");
  EXPECT_EQ(platform::CloseFile(file), DosError::Ok);
  // The first close has released the handle, so the same number is refused now.
  EXPECT_EQ(platform::CloseFile(file), DosError::InvalidHandle);
}

TEST_F(DosFiles, AFifoReadsWhatWasSentInsteadOfHanging) {
  ASSERT_EQ(::mkfifo(Host("pipe.hlp").c_str(), 0600), 0);
  FileHandle file = platform::noFile;
  // An ordinary open of a pipe for reading waits until a writer appears. This one must return at
  // once, and the read then gives 0 bytes without an error.
  ASSERT_EQ(platform::OpenFile("PIPE.HLP", platform::OpenMode::Read, file), DosError::Ok);
  char buffer[16];
  uint32_t got = 99;
  EXPECT_EQ(platform::ReadFile(file, buffer, sizeof buffer, got), DosError::Ok);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(platform::CloseFile(file), DosError::Ok);
  // With a writer that has sent less than asked for: what it sent, then the end for now.
  const int writer = ::open(Host("pipe.hlp").c_str(), O_RDWR);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::write(writer, "abc", 3), 3);
  ASSERT_EQ(platform::OpenFile("PIPE.HLP", platform::OpenMode::Read, file), DosError::Ok);
  EXPECT_EQ(platform::ReadFile(file, buffer, sizeof buffer, got), DosError::Ok);
  EXPECT_EQ(std::string_view(buffer, got), "abc");
  // The writer is still open, so a plain blocking read would wait here for more.
  EXPECT_EQ(platform::ReadFile(file, buffer, sizeof buffer, got), DosError::Ok);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(platform::CloseFile(file), DosError::Ok);
  ::close(writer);
}

TEST_F(DosFiles, GivesTheDosErrorNumbers) {
  MakeDir("sub");
  MakeDir("locked");
  testsupport::WriteHostFile(Host("readonly.txt"), "r");
  ::chmod(Host("readonly.txt").c_str(), 0444);
  ::chmod(Host("locked").c_str(), 0555);
  const bool root = ::geteuid() == 0;  // root passes every permission check
  FileHandle file = platform::noFile;
  EXPECT_EQ(platform::OpenFile("MISSING.TXT", OpenMode::Read, file), DosError::FileNotFound);
  // A failed open leaves no usable handle in the variable.
  EXPECT_EQ(file, platform::noFile);
  EXPECT_EQ(platform::OpenFile("NODIR\\A.TXT", OpenMode::Read, file), DosError::PathNotFound);
  EXPECT_EQ(platform::OpenFile("E:\\A.TXT", OpenMode::Read, file), DosError::PathNotFound);
  EXPECT_EQ(platform::OpenFile("SUB", OpenMode::ReadWrite, file), DosError::AccessDenied);
  EXPECT_EQ(platform::OpenFile("SUB", OpenMode::Read, file), DosError::AccessDenied);
  EXPECT_EQ(platform::DeleteFile("SUB"), DosError::AccessDenied);
  EXPECT_EQ(platform::DeleteFile("MISSING.TXT"), DosError::FileNotFound);
  if (!root) {
    // These two depend on permission bits, which do not hold back root, so root gets another check
    // below.
    EXPECT_EQ(platform::OpenFile("READONLY.TXT", OpenMode::Write, file), DosError::AccessDenied);
    EXPECT_EQ(platform::CreateFile("LOCKED\\NEW.TXT", file), DosError::AccessDenied);
  } else if (std::filesystem::exists("/sys/kernel/notes")) {
    // Even root may not write this one.
    EXPECT_EQ(platform::OpenFile("C:\\SYS\\KERNEL\\NOTES", OpenMode::Write, file),
              DosError::AccessDenied);
  }
  // Rename never replaces a file.
  testsupport::WriteHostFile(Host("a.txt"), "a");
  // The target exists, so the rename is refused and A.TXT stays for the next call, which moves it
  // into another directory.
  EXPECT_EQ(platform::RenameFile("A.TXT", "READONLY.TXT"), DosError::AccessDenied);
  EXPECT_EQ(platform::RenameFile("A.TXT", "SUB\\B.TXT"), DosError::Ok);
  EXPECT_EQ(testsupport::ReadHostFile(Host("sub/b.txt")), "a");
  EXPECT_EQ(platform::RenameFile("A.TXT", "C.TXT"), DosError::FileNotFound);

  // 101: a full device.
  ASSERT_EQ(platform::OpenFile("C:\\DEV\\FULL", OpenMode::Write, file), DosError::Ok);
  uint32_t written = 99;
  EXPECT_EQ(platform::WriteFile(file, "abc", 3, written), DosError::DiskFull);
  // The count is set to 0 on failure and does not keep the earlier 99.
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(platform::CloseFile(file), DosError::Ok);

  // 4: more open files than DOS allows; every handle is distinct and all come back.
  std::vector<FileHandle> handles;
  DosError error = DosError::Ok;
  // Each round first tries the missing name A and then opens a real file. If failed opens used up
  // handles, fewer than 15 would be reached. At the limit the missing name must still give
  // FileNotFound, so that the second open reports the lack of handles.
  for (int i = 0; i < 100 && error == DosError::Ok; ++i) {
    FileHandle handle = platform::noFile;
    error = platform::OpenFile("A", OpenMode::Read, handle) == DosError::FileNotFound
                ? platform::OpenFile("SUB\\B.TXT", OpenMode::Read, handle)
                : DosError::FileNotFound;
    if (error == DosError::Ok) handles.push_back(handle);
  }
  EXPECT_EQ(error, DosError::TooManyOpenFiles);
  EXPECT_EQ(handles.size(), 15u);
  // Two equal handles would show up here, since the second close of the same number fails.
  for (const FileHandle handle : handles) EXPECT_EQ(platform::CloseFile(handle), DosError::Ok);
  EXPECT_EQ(platform::ReadFile(12345, nullptr, 0, written), DosError::InvalidHandle);
}

TEST_F(DosFiles, SearchGivesNameSizeDateTimeAndDirectoryAttribute) {
  MakeDir("Sub");
  testsupport::WriteHostFile(Host("help.hls"), "12345");
  testsupport::WriteHostFile(Host("Other.HLS"), "");
  testsupport::WriteHostFile(Host("notes.txt"), "n");
  testsupport::WriteHostFile(Host(".hidden.hls"), "h");
  struct tm stamp {};
  // tm counts years from 1900 and months from 0, so this is 15 March 2024. The -1 lets mktime work
  // out daylight saving time for the local zone.
  stamp.tm_year = 2024 - 1900, stamp.tm_mon = 2, stamp.tm_mday = 15;
  stamp.tm_hour = 13, stamp.tm_min = 45, stamp.tm_sec = 31, stamp.tm_isdst = -1;
  const time_t when = ::mktime(&stamp);
  // The pair holds the access time and the modification time.
  const struct timeval times[2] = {{when, 0}, {when, 0}};
  ::utimes(Host("help.hls").c_str(), times);

  // Collects the names from FindFirst and then FindNext until a call does not return Ok. Only the
  // result of the first call is handed back, which tells an empty directory from a missing one.
  auto names = [](const char* pattern, uint8_t attributes, DosError& first) {
    std::vector<std::string> found;
    platform::DirSearch search;
    platform::DirEntry entry;
    first = platform::FindFirst(pattern, attributes, search, entry);
    for (DosError e = first; e == DosError::Ok; e = platform::FindNext(search, entry)) {
      found.push_back(entry.name);
    }
    return found;
  };
  struct Case {
    const char* pattern;
    uint8_t attributes;
    std::vector<std::string> names;
    DosError first;
  };
  // The attributes add entries to the ordinary files and do not restrict the search to that kind.
  // A leading dot makes a file hidden, and . and .. come with the directories. Patterns ignore
  // case, but the names keep their spelling and are sorted by byte, so Other.HLS precedes
  // help.hls. The empty SUB gives FileNotFound, while a missing directory gives PathNotFound.
  const Case cases[] = {
      {"*.HLS", 0, {"Other.HLS", "help.hls"}, DosError::Ok},
      {"*.*", 0, {"Other.HLS", "help.hls", "notes.txt"}, DosError::Ok},
      {"*.*",
       platform::attrDirectory,
       {".", "..", "Other.HLS", "Sub", "help.hls", "notes.txt"},
       DosError::Ok},
      {"*.hls", platform::attrHidden, {".hidden.hls", "Other.HLS", "help.hls"}, DosError::Ok},
      {"h?lp.*", 0, {"help.hls"}, DosError::Ok},
      {"SUB\\*.*", 0, {}, DosError::FileNotFound},
      {"NODIR\\*.*", 0, {}, DosError::PathNotFound},
      {"*.XYZ", 0, {}, DosError::FileNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    DosError first = DosError::Ok;
    EXPECT_EQ(names(c.pattern, c.attributes, first), c.names);
    EXPECT_EQ(first, c.first);
  }
  platform::DirSearch search;
  platform::DirEntry entry;
  ASSERT_EQ(platform::FindFirst("HELP.HLS", 0, search, entry), DosError::Ok);
  EXPECT_EQ(entry.size, 5u);
  // The year since 1980 starts at bit 9, the month at bit 5 and the day at bit 0: 44, 3 and 15
  // make 22639.
  EXPECT_EQ(entry.dosDate, ((2024 - 1980) << 9) | (3 << 5) | 15);
  // Hours start at bit 11 and minutes at bit 5. Seconds are stored in steps of two, so 31 becomes
  // 15 and the odd second is lost.
  EXPECT_EQ(entry.dosTime, (13 << 11) | (45 << 5) | 15);
  EXPECT_EQ(entry.attributes & platform::attrDirectory, 0);
  ASSERT_EQ(platform::FindFirst("S*", platform::attrDirectory, search, entry), DosError::Ok);
  EXPECT_EQ(entry.name, "Sub");
  EXPECT_EQ(entry.attributes & platform::attrDirectory, platform::attrDirectory);
}

TEST_F(DosFiles, HostNamesInUtf8AreSeenInCodePage437) {
  // The literal is split because the b of bung would be read as another digit of the hex escape.
  testsupport::WriteHostFile(Host("\xC3\x9C"
                                  "bung.hls"),
                             "u");  // Übung.hls
  platform::DirSearch search;
  platform::DirEntry entry;
  ASSERT_EQ(platform::FindFirst("*.HLS", 0, search, entry), DosError::Ok);
  // The two UTF-8 bytes C3 9C arrive as the single byte 9A, while the case of the host name is
  // kept.
  EXPECT_EQ(entry.name,
            "\x9A"
            "bung.hls");
  FileHandle file = platform::noFile;
  ASSERT_EQ(platform::OpenFile("\x9A"
                               "BUNG.HLS",
                               OpenMode::Read, file),
            DosError::Ok);
  EXPECT_EQ(platform::CloseFile(file), DosError::Ok);
  ASSERT_EQ(platform::CreateFile("\x82T\x82.TXT", file), DosError::Ok);  // ÉTÉ in code page 437
  EXPECT_EQ(platform::CloseFile(file), DosError::Ok);
  // Byte 82 becomes C3 A9 and T becomes t, so a created name is both converted and put in lower
  // case.
  EXPECT_TRUE(std::filesystem::exists(Host("\xC3\xA9t\xC3\xA9.txt")));
  EXPECT_EQ(platform::DosPath("/tmp/\xC3\x9C"
                              "bung"),
            "C:\\TMP\\\x9A"
            "BUNG");
  // A name that is not UTF-8 is shown as its bytes, and still opens.
  testsupport::WriteHostFile(Host("raw\xFF.txt"), "r");
  ASSERT_EQ(platform::FindFirst("RAW*", 0, search, entry), DosError::Ok);
  EXPECT_EQ(entry.name, "raw\xFF.txt");
  // The name found by the search is passed on unchanged, so it has to lead back to the same host
  // file.
  ASSERT_EQ(platform::OpenFile(entry.name, OpenMode::Read, file), DosError::Ok);
  EXPECT_EQ(platform::CloseFile(file), DosError::Ok);
}

TEST_F(DosFiles, ChangeDirectoryMovesTheCurrentDirectory) {
  MakeDir("Deep/Er");
  // The directory is found without regard to case, and the current directory is then reported in
  // upper case whatever its host spelling.
  EXPECT_EQ(platform::ChangeDirectory("DEEP\\ER"), DosError::Ok);
  EXPECT_EQ(platform::CurrentDirectory(), platform::DosPath(dir.path) + "\\DEEP\\ER");
  EXPECT_EQ(platform::ChangeDirectory(".."), DosError::Ok);
  EXPECT_EQ(platform::CurrentDirectory(), platform::DosPath(dir.path) + "\\DEEP");
  EXPECT_EQ(platform::ChangeDirectory("NOWHERE"), DosError::PathNotFound);
  // The full path leads back from Deep, so the test ends in the directory that SetUp entered.
  EXPECT_EQ(platform::ChangeDirectory(platform::DosPath(dir.path)), DosError::Ok);
}

TEST_F(DosFiles, InjectedFaultsHitTheCountedCall) {
  struct Case {
    const char* name;
    // Holds the kind, the number of the call to fail, and whether the later calls fail as well.
    platform::FileFault fault;
    DosError create, write, close;
    uint32_t written;
  };
  using platform::FaultKind;
  // In each row the create is call 1, the write call 2 and the close call 3. A short write stores
  // half, 4 of 8 bytes, and reports DiskFull. When the create is denied there is no handle, so the
  // write and the close fail with InvalidHandle although no fault hits them.
  const Case cases[] = {
      {"none", {}, DosError::Ok, DosError::Ok, DosError::Ok, 8},
      {"disk full at the write",
       {FaultKind::DiskFull, 2, false},
       DosError::Ok,
       DosError::DiskFull,
       DosError::Ok,
       0},
      {"short write",
       {FaultKind::ShortWrite, 2, false},
       DosError::Ok,
       DosError::DiskFull,
       DosError::Ok,
       4},
      {"denied from the write on",
       {FaultKind::AccessDenied, 2, true},
       DosError::Ok,
       DosError::AccessDenied,
       DosError::AccessDenied,
       0},
      {"denied at the create",
       {FaultKind::AccessDenied, 1, false},
       DosError::AccessDenied,
       DosError::InvalidHandle,
       DosError::InvalidHandle,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Setting a fault also restarts the call count, so call 2 is the write in every row.
    platform::SetFileFault(c.fault);
    FileHandle file = platform::noFile;
    EXPECT_EQ(platform::CreateFile("F.TXT", file), c.create);
    uint32_t written = 0;
    EXPECT_EQ(platform::WriteFile(file, "12345678", 8, written), c.write);
    EXPECT_EQ(written, c.written);
    EXPECT_EQ(platform::CloseFile(file), c.close);
    // Failed calls are counted too, even those with an invalid handle.
    EXPECT_EQ(platform::FileCallCount(), 3u);
    // This holds even when the close itself reports AccessDenied, so a caller has nothing left to
    // close after such an error.
    EXPECT_EQ(platform::OpenFileCount(), openBefore) << "the handle is released";
  }
  // An empty fault switches injection off and sets the count back to 0, so later tests start
  // without it.
  platform::SetFileFault({});
  EXPECT_EQ(platform::FileCallCount(), 0u);
}

}  // namespace
