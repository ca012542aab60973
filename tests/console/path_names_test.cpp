// Path names: expansion against a current directory, relative forms, bare names, directory
// parts, completion with its cut-short flag, and the wrappers over the platform's directory.
#include "console/path_names.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "support/golden.h"

namespace {

struct PathCase {
  const char* name;
  const char* current;
  const char* want;
};

TEST(PathNames, ShortenLeft) {
  const std::string sixty = "C:\\" + std::string(51, 'D') + "\\A.HLS";  // 60 characters
  ASSERT_EQ(sixty.size(), 60u);
  const std::string shortened = console::ShortenLeft(sixty, 50);
  EXPECT_EQ(shortened.size(), 51u);
  EXPECT_EQ(shortened, "..." + sixty.substr(12));
  EXPECT_EQ(console::ShortenLeft("C:\\A.HLS", 8), "C:\\A.HLS");  // exactly fits
  EXPECT_EQ(console::ShortenLeft("C:\\A.HLS", 7), "...A.HLS");
  EXPECT_EQ(console::ShortenLeft("ABC", 1), "...");  // no room for any character
}

TEST(PathNames, ExpandPath) {
  const PathCase cases[] = {
      {"help.hls", "C:\\", "C:\\HELP.HLS"},  // root: doubled backslash reduced
      {"help.hls", "C:\\DOCS", "C:\\DOCS\\HELP.HLS"},
      {"..\\x.hls", "C:\\DOCS", "C:\\DOCS\\..\\X.HLS"},  // dots kept
      {"\\top\\a.hls", "C:\\DOCS", "C:\\TOP\\A.HLS"},
      {"d:a.hls", "C:\\DOCS", "D:A.HLS"},  // names a drive: only upper-cased
      {"c:\\x\\y", "C:\\DOCS", "C:\\X\\Y"},
      {"sub\\a.hls", "c:\\docs", "C:\\DOCS\\SUB\\A.HLS"},
      {"", "C:\\DOCS", "C:\\DOCS\\"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " in " + c.current);
    EXPECT_EQ(console::ExpandPathIn(c.name, c.current), c.want);
  }
  // Paths are kept whole to the host's limit: a deep directory is not cut into another name.
  const std::string deep = "C:\\" + std::string(200, 'D');
  EXPECT_EQ(console::ExpandPathIn("A.HLS", deep), deep + "\\A.HLS");
  EXPECT_EQ(console::ExpandPathIn(std::string(5000, 'a'), "C:\\DOCS").size(), console::maxPathName);
}

TEST(PathNames, RelativeToCurrent) {
  const PathCase cases[] = {
      {"C:\\DOCS\\SUB\\A.HLS", "C:\\DOCS", "SUB\\A.HLS"},
      {"D:\\A.HLS", "C:\\DOCS", "D:\\A.HLS"},
      {"C:\\DOCSX\\A.HLS", "C:\\DOCS", "C:\\DOCSX\\A.HLS"},  // only a whole directory matches
      {"c:\\a.hls", "C:\\", "A.HLS"},                        // the root already ends with "\"
      {"a.hls", "C:\\DOCS", "A.HLS"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " in " + c.current);
    EXPECT_EQ(console::RelativeToCurrentIn(c.name, c.current), c.want);
  }
}

TEST(PathNames, NameOnlyAndDirectoryPart) {
  const PathCase cases[] = {
      // name, current directory, directory part; NameOnly is checked in the second table
      {"C:\\DOCS\\A.HLS", "C:\\", "C:\\DOCS\\"},
      {"B:A.HLS", "C:\\", "B:"},
      {"a.hls", "C:\\DOCS", "C:\\DOCS\\"},
      {"a.hls", "C:\\", "C:\\"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(console::DirectoryPartIn(c.name, c.current), c.want);
  }
  const std::pair<const char*, const char*> names[] = {
      {"C:\\DOCS\\A.HLS", "A.HLS"},
      {"B:A.HLS", "A.HLS"},
      {"a.hls", "A.HLS"},
      {"C:\\DOCS\\", ""},
      {"", ""},
  };
  for (const auto& [name, want] : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(console::NameOnly(name), want);
  }
}

TEST(PathNames, CompleteFileName) {
  struct Case {
    const char* name;
    const char* current;
    const char* want;
    bool cutShort;
  };
  const Case cases[] = {
      {"intro", "C:\\DOCS", "C:\\DOCS\\INTRO.HLS", false},
      {"intro.txt", "C:\\DOCS", "C:\\DOCS\\INTRO.TXT", false},
      {"a b", "C:\\DOCS", "C:\\DOCS\\A", true},
      {"intro", "C:\\", "C:\\INTRO.HLS", false},  // root: one backslash
      {"\\top\\intro", "C:\\DOCS", "C:\\TOP\\INTRO.HLS", false},
      {"d:intro", "C:\\DOCS", "D:\\INTRO.HLS", false},  // another drive: its root
      {"c:intro", "C:\\DOCS", "C:\\DOCS\\INTRO.HLS", false},
      {"sub.d\\intro", "C:\\DOCS", "C:\\DOCS\\SUB.D\\INTRO.HLS", false},  // dot before "\"
      {"a+b", "C:\\DOCS", "C:\\DOCS\\A", true},
      {"a\"b", "C:\\DOCS", "C:\\DOCS\\A", true},
      {"a|b", "C:\\DOCS", "C:\\DOCS\\A", true},
      {"a\tb", "C:\\DOCS", "C:\\DOCS\\A.HLS", false},  // a control character ends it quietly
      {"", "C:\\DOCS", "C:\\DOCS\\", true},
      {" a", "C:\\DOCS", "C:\\DOCS\\", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.name + "\" in " + c.current);
    bool cutShort = !c.cutShort;
    EXPECT_EQ(console::CompleteFileNameIn(c.name, ".HLS", c.current, cutShort), c.want);
    EXPECT_EQ(cutShort, c.cutShort);
  }
}

// The wrappers use the platform's current directory (the host's, in DOS form).
TEST(PathNames, WrappersFollowThePlatformDirectory) {
  testsupport::TempDir dir = testsupport::EnterTempDir();
  const std::string current = platform::CurrentDirectory();
  ASSERT_EQ(current.substr(0, 3), "C:\\");
  EXPECT_EQ(console::ExpandPath("a.hls"), current + "\\A.HLS");
  EXPECT_EQ(console::RelativeToCurrent(current + "\\SUB\\A.HLS"), "SUB\\A.HLS");
  EXPECT_EQ(console::DirectoryPart("a.hls"), current + "\\");
  bool cutShort = true;
  EXPECT_EQ(console::CompleteFileName("intro", ".HLS", cutShort), current + "\\INTRO.HLS");
  EXPECT_FALSE(cutShort);

  ASSERT_EQ(platform::ChangeDirectory("C:\\"), platform::DosError::Ok);
  EXPECT_EQ(console::ExpandPath("help.hls"), "C:\\HELP.HLS");
  EXPECT_EQ(console::CompleteFileName("intro", ".HLS", cutShort), "C:\\INTRO.HLS");
  testsupport::LeaveTempDir(dir);
}

}  // namespace
