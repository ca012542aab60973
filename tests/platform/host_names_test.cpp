// Host names and the DOS model, on real files in a temporary directory: the argument
// conversion, short aliases for names a DOS name cannot spell, a final full stop, the way back
// to host paths for messages, and the safe form of message text.
#include "platform/host_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/platform.h"
#include "support/golden.h"

namespace {

class HostNames : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::StartKeys("");
    dir = testsupport::EnterTempDir();
  }
  void TearDown() override { testsupport::LeaveTempDir(dir); }
  void Write(const std::string& relative, std::string_view bytes = "x") const {
    testsupport::WriteHostFile(dir.path + "/" + relative, bytes);
  }
  // The host name a DOS name opens, relative to the directory; empty when it opens nothing.
  std::string Opens(const std::string& dosName) const {
    std::string host;
    if (platform::HostPath(dosName, false, host) != platform::DosError::Ok) return {};
    return host.substr(dir.path.size() + 1);
  }
  testsupport::TempDir dir;
};

TEST_F(HostNames, ArgumentsBecomeDosNamesThatOpenTheVeryFile) {
  std::filesystem::create_directories(dir.path + "/Docs/my dir");
  Write("GUIDE.HLS");
  Write("notes");
  Write("Mixed.Hls");
  Write("caf\xC3\xA9.hls");               // café: converts to code page 437
  Write("my file.hls");                   // a blank: a typed DOS name would stop there
  Write("a+b.hls");                       // "+" likewise
  Write("\xE6\x97\xA5\xE6\x9C\xAC.hls");  // 日本: no code-page form
  Write("release.notes.v2.hls");          // long, several dots: carried as they are
  Write("Docs/my dir/inner.hls");
  struct Case {
    const char* argument;
    const char* dosName;
    const char* opens;
  };
  const Case cases[] = {
      {"GUIDE.HLS", "GUIDE.HLS", "GUIDE.HLS"},
      {"guide.hls", "guide.hls", "GUIDE.HLS"},
      {"notes", "notes", "notes"},
      {"./Mixed.Hls", "Mixed.Hls", "Mixed.Hls"},
      {"caf\xC3\xA9.hls", "caf\x82.hls", "caf\xC3\xA9.hls"},
      {"my file.hls", "MYFILE~1.HLS", "my file.hls"},
      {"a+b.hls", "AB~1.HLS", "a+b.hls"},
      {"\xE6\x97\xA5\xE6\x9C\xAC.hls", "__~1.HLS", "\xE6\x97\xA5\xE6\x9C\xAC.hls"},
      {"release.notes.v2.hls", "release.notes.v2.hls", "release.notes.v2.hls"},
      {"Docs/my dir/inner.hls", "Docs\\MYDIR~1\\inner.hls", "Docs/my dir/inner.hls"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    std::string dosName;
    ASSERT_TRUE(platform::DosNameOfArgument(c.argument, dosName));
    EXPECT_EQ(dosName, c.dosName);
    EXPECT_EQ(Opens(dosName), c.opens);
    // An absolute path inside the current directory comes back relative, so depth costs no
    // length.
    ASSERT_TRUE(platform::DosNameOfArgument(dir.path + "/" + c.argument, dosName));
    EXPECT_EQ(dosName, c.dosName);
  }
  std::string dosName;
  ASSERT_TRUE(platform::DosNameOfArgument("/usr/bin", dosName));
  EXPECT_EQ(dosName, "C:\\USR\\BIN");
  // A new name is carried as its code-page form; one with a character the code page lacks
  // cannot be, and is refused rather than turned into another name.
  ASSERT_TRUE(platform::DosNameOfArgument("new file.hls", dosName));
  EXPECT_EQ(dosName, "new file.hls");
  EXPECT_FALSE(platform::DosNameOfArgument("\xE2\x82\xAC.hls", dosName));  // €
  EXPECT_EQ(dosName, "");
}

TEST_F(HostNames, AliasesAreUniqueStableAndListed) {
  Write("my file.hls");
  Write("my fine.hls");
  Write("MYFILE~1.HLS");  // a real file already spells the first alias
  Write("notes.");        // a final full stop a DOS name reads as no extension
  struct Case {
    const char* host;
    const char* alias;
  };
  const Case cases[] = {
      {"my file.hls", "MYFILE~2.HLS"},
      {"my fine.hls", "MYFINE~1.HLS"},
      {"notes.", "NOTES~1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    EXPECT_EQ(Opens(c.alias), c.host);
    EXPECT_EQ(Opens(std::string(c.alias) == "NOTES~1" ? "notes~1" : c.alias), c.host);
  }
  EXPECT_EQ(Opens("MYFILE~1.HLS"), "MYFILE~1.HLS");
  platform::DirSearch search;
  platform::DirEntry entry;
  std::vector<std::string> listed;
  for (platform::DosError e = platform::FindFirst("*.*", 0, search, entry);
       e == platform::DosError::Ok; e = platform::FindNext(search, entry)) {
    listed.push_back(entry.name);
  }
  EXPECT_EQ(listed,
            (std::vector<std::string>{"MYFILE~1.HLS", "MYFILE~2.HLS", "MYFINE~1.HLS", "NOTES~1"}));
}

// An alias handed out for a file leads to that file for the rest of the run: a file that
// appears later and would take the alias in a fresh listing (a name sorting first, a real file
// of that very name) neither steals it nor receives a save meant for the first.
TEST_F(HostNames, AnAliasStaysBoundToItsFileForTheWholeRun) {
  const char* intruders[] = {"my file 0.hls", "myfile~1.hls", "MYFILE~1.HLS"};
  int number = 0;
  for (const char* intruder : intruders) {
    SCOPED_TRACE(intruder);
    const std::string sub = "case" + std::to_string(++number);
    std::filesystem::create_directories(dir.path + "/" + sub);
    Write(sub + "/my file.hls", "mine");
    std::string dosName;
    ASSERT_TRUE(platform::DosNameOfArgument(sub + "/my file.hls", dosName));
    EXPECT_EQ(dosName, sub + "\\MYFILE~1.HLS");
    Write(sub + "/" + intruder, "other");
    platform::DirSearch search;
    platform::DirEntry entry;
    std::vector<std::string> listed;
    for (platform::DosError e = platform::FindFirst(sub + "\\*.*", 0, search, entry);
         e == platform::DosError::Ok; e = platform::FindNext(search, entry)) {
      listed.push_back(entry.name);
    }
    EXPECT_EQ(std::count(listed.begin(), listed.end(), "MYFILE~1.HLS"),
              std::string(intruder) == "MYFILE~1.HLS" ? 2 : 1);
    EXPECT_EQ(Opens(dosName), sub + "/my file.hls");
    platform::FileReplace replace;
    ASSERT_EQ(platform::BeginReplace(dosName, false, replace), platform::DosError::Ok);
    uint32_t written = 0;
    ASSERT_EQ(platform::WriteFile(replace.handle, "saved", 5, written), platform::DosError::Ok);
    ASSERT_EQ(platform::FinishReplace(replace), platform::DosError::Ok);
    EXPECT_EQ(testsupport::ReadHostFile(dir.path + "/" + sub + "/my file.hls"), "saved");
    EXPECT_EQ(testsupport::ReadHostFile(dir.path + "/" + sub + "/" + intruder), "other");
  }
}

// A name given on the command line is used as given: a new name keeps its case, and a name that
// is not UTF-8 keeps its bytes, also in the file made from its stem (a compiled file). A failed
// create through a file where a directory is named says so.
TEST_F(HostNames, NamesGivenOnTheCommandLineAreCreatedAsGiven) {
  Write("\xFF.hls", "source");
  Write("doc.hls", "a file");
  const struct {
    const char* argument;  // given on the command line
    const char* create;    // the DOS name created, "" for the argument's own
    const char* host;      // the host file made
  } cases[] = {
      {"README.hlp", "", "README.hlp"},       {"New Notes.HLS", "", "New Notes.HLS"},
      {"\xFF.hls", "\xFF.HLP", "\xFF.hlp"},   {"\xFEnew.hlp", "", "\xFEnew.hlp"},
      {"sub/Mixed.Hlp", "", "sub/Mixed.Hlp"},
  };
  std::filesystem::create_directory(dir.path + "/sub");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    std::string dosName;
    ASSERT_TRUE(platform::DosNameOfArgument(c.argument, dosName));
    const std::string created = *c.create != 0 ? std::string(c.create) : dosName;
    platform::FileHandle handle = platform::noFile;
    ASSERT_EQ(platform::CreateFile(created, handle), platform::DosError::Ok);
    EXPECT_EQ(platform::CloseFile(handle), platform::DosError::Ok);
    EXPECT_TRUE(std::filesystem::exists(dir.path + "/" + c.host));
    EXPECT_EQ(Opens(created), c.host);
  }
  // Names not given keep the rule for new names: lower case.
  platform::FileHandle handle = platform::noFile;
  ASSERT_EQ(platform::CreateFile("OTHER.HLP", handle), platform::DosError::Ok);
  EXPECT_EQ(platform::CloseFile(handle), platform::DosError::Ok);
  EXPECT_TRUE(std::filesystem::exists(dir.path + "/other.hlp"));

  platform::FileReplace replace;
  EXPECT_EQ(platform::BeginReplace("doc.hls\\x.hlp", false, replace),
            platform::DosError::PathNotFound);
  EXPECT_EQ(platform::LastErrorText(), "Not a directory");
  EXPECT_EQ(platform::BeginReplace("nodir\\x.hlp", false, replace),
            platform::DosError::PathNotFound);
  EXPECT_EQ(platform::LastErrorText(), "No such file or directory");
}

TEST_F(HostNames, AFinalFullStopMeansNoExtension) {
  Write("NOTES");
  Write("readme");
  struct Case {
    const char* dosName;
    const char* opens;
  };
  const Case cases[] = {
      {"NOTES.", "NOTES"},
      {"notes.", "NOTES"},
      {"README.", "readme"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dosName);
    EXPECT_EQ(Opens(c.dosName), c.opens);
  }
  // A new name with a final full stop is created without it.
  platform::FileHandle handle = platform::noFile;
  ASSERT_EQ(platform::CreateFile("LATER.", handle), platform::DosError::Ok);
  EXPECT_EQ(platform::CloseFile(handle), platform::DosError::Ok);
  EXPECT_TRUE(std::filesystem::exists(dir.path + "/later"));
}

TEST_F(HostNames, UserPathsAreHostPathsRelativeToTheStart) {
  std::filesystem::create_directories(dir.path + "/docs");
  Write("docs/Part.hls");
  EXPECT_EQ(platform::UserPath("DOCS\\PART.HLS"), "docs/Part.hls");
  EXPECT_EQ(platform::UserPath("docs\\new.hlp"), "docs/new.hlp");
  EXPECT_EQ(platform::UserPath("DOCS\\PART.HLS", dir.path + "/docs"), "Part.hls");
  EXPECT_EQ(platform::UserPath("C:\\NO-SUCH-DIR\\X.HLP"), "C:/NO-SUCH-DIR/X.HLP");
}

TEST(ShownText, ControlBytesBecomeVisibleEscapes) {
  struct Case {
    const char* name;
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"plain and UTF-8 pass", "caf\xC3\xA9 \xE2\x94\x80 ok\n", "caf\xC3\xA9 \xE2\x94\x80 ok\n"},
      {"escape and bell", "a\x1b[2Jb\x07", "a\\x1b[2Jb\\x07"},
      {"CR, tab, NUL, DEL", std::string("\r\t\0\x7F", 4), "\\x0d\\x09\\x00\\x7f"},
      {"C1 as a byte", "x\x9By", "x\\x9by"},
      {"C1 in UTF-8",
       "x\xC2\x9B"
       "y",
       "x\\xc2\\x9by"},
      {"invalid UTF-8", "\xFF\xC3(\xE2\x82", "\\xff\\xc3(\\xe2\\x82"},
      {"overlong and surrogate", "\xC0\xAF\xED\xA0\x80", "\\xc0\\xaf\\xed\\xa0\\x80"},
      {"U+00A0 and beyond pass", "\xC2\xA0\xF0\x9F\x98\x80", "\xC2\xA0\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::ShownText(c.text), c.shown);
  }
}

// A name in a message escapes the line feed too, and the bidirectional controls that would
// turn the message about around it; other text keeps them.
TEST(ShownText, NamesEscapeLineFeedsAndBidirectionalControls) {
  const struct {
    const char* name;
    std::string text;
    std::string shown;
  } cases[] = {
      {"line feed", "a\nb", "a\\x0ab"},
      {"right-to-left override", "x\xE2\x80\xAEslh.exe", "x\\xe2\\x80\\xaeslh.exe"},
      {"embedding and pop", "\xE2\x80\xAA\xE2\x80\xAC", "\\xe2\\x80\\xaa\\xe2\\x80\\xac"},
      {"isolates", "\xE2\x81\xA6\xE2\x81\xA9", "\\xe2\\x81\\xa6\\xe2\\x81\\xa9"},
      {"neighbours pass", "\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA",
       "\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA"},
      {"controls as in text", "a\x1b[m", "a\\x1b[m"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::ShownName(c.text), c.shown);
  }
  EXPECT_EQ(platform::ShownText("a\nb"), "a\nb");
  EXPECT_EQ(platform::ShownText("\xE2\x80\xAE"), "\xE2\x80\xAE");
}

// Whatever the bytes, the shown text is valid UTF-8 holding no control character but the line
// feed: every string of one and two bytes, and each of them before a three-byte lead.
TEST(ShownText, NoBytesLeaveAControl) {
  const auto clean = [](const std::string& shown) {
    for (std::size_t i = 0; i < shown.size();) {
      const auto b = static_cast<uint8_t>(shown[i]);
      if (b < 0x80) {
        if ((b < 0x20 && b != '\n') || b == 0x7F) return false;
        ++i;
        continue;
      }
      const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
      if (length == 0 || i + length > shown.size()) return false;
      if (b == 0xC2 && static_cast<uint8_t>(shown[i + 1]) < 0xA0) return false;  // C1
      for (std::size_t k = 1; k < length; ++k) {
        if ((static_cast<uint8_t>(shown[i + k]) & 0xC0) != 0x80) return false;
      }
      i += length;
    }
    return true;
  };
  for (int a = 0; a < 256; ++a) {
    for (int b = -1; b < 256; ++b) {
      std::string text(1, static_cast<char>(a));
      if (b >= 0) text.push_back(static_cast<char>(b));
      const std::string shown = platform::ShownText(text);
      ASSERT_TRUE(clean(shown)) << testsupport::HexLines(text);
      ASSERT_TRUE(clean(platform::ShownText(text + "\xE2"))) << testsupport::HexLines(text);
    }
  }
}

}  // namespace
