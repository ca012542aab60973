// The file dialogs: directory entries, the directory picker, the name prompt with its walk up
// and down the tree, the recent-files list and its picker.
#include "console/file_picker.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "console/path_names.h"
#include "console/screen.h"
#include "platform/platform.h"
#include "support/golden.h"

namespace console {
namespace {

// Checks the file dialogs from the inside out: the text of one directory row, the order of the
// recent-files list, then the pickers and the name prompt run by scripted keys. The tests that
// open dialogs share a fixture that builds a small directory tree with fixed time stamps and makes
// its work directory current. Keys must be loaded before a dialog is called, and a screen dumped
// by the script is collected after it returns. Expected paths are built from the fixture's work
// directory, so they hold wherever the tree lies.
constexpr uint16_t Date(int year, int month, int day) {
  return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}
// Packs a time as DOS directory entries do: the hour from bit 11, the minute from bit 5, and the
// seconds below left at zero. 14:05 becomes 14 * 2048 + 5 * 32 = 28832. The date beside it holds
// the years since 1980 from bit 9, the month from bit 5 and the day below.
constexpr uint16_t Time(int hour, int minute) {
  return static_cast<uint16_t>((hour << 11) | (minute << 5));
}

TEST(FormatDirEntry, LaysOutNameSizeAndStamp) {
  struct Case {
    const char* name;
    std::string file;
    uint32_t size;
    uint16_t date, time;
    std::string want;
  };
  const Case cases[] = {
      {"file", "DEMO.HLS", 1234, Date(2026, 12, 20), Time(14, 5),
       " demo    .hls     1234    20 Dec 2026   14:05 "},
      {"no extension", "README", 7, Date(1991, 1, 2), Time(9, 30),
       " readme              7     2 Jan 1991    9:30 "},
      {"short name", "A.B", 0, Date(2000, 6, 9), Time(0, 0),
       " a       .b          0     9 Jun 2000    0:00 "},
      {"long name cut", "VERYLONGNAME.HLS", 1, Date(2010, 3, 1), Time(23, 59),
       " verylongname.h      1     1 Mar 2010   23:59 "},
      {"directory", std::string("\xD3UB"), 0, 0, 0, " \xD3UB\\          < sub-dir >"},
      {"parent", std::string("\xFF."), 0, 0, 0, " \xFF.\\           < sub-dir >"},
      {"bad month", "X.Y", 5, static_cast<uint16_t>((10 << 9) | (13 << 5) | 1), 0,
       " x       .y          5     1 ??? 1990    0:00 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string entry = FormatDirEntry(c.file, c.size, c.date, c.time);
    EXPECT_EQ(entry.size(), 46u);
    std::string want = c.want;
    // The sub-directory rows are written here without their trailing blanks; this fills them up to
    // the full width of 46.
    want.resize(46, ' ');
    EXPECT_EQ(entry, want);
  }
}

TEST(AddRecentFile, MovesTheNameToTheFront) {
  testsupport::StartKeys("");
  const std::string cwd = platform::CurrentDirectory();
  auto full = [&](const std::string& n) { return console::ExpandPath(n); };
  RecentFiles list;
  // Slot n holds Fn.HLS with the value 99 + n, so a returned value tells which slot it came from:
  // 102 can only be slot 3.
  for (int i = 0; i < 10; ++i) {
    list.names[static_cast<std::size_t>(i)] = full("F" + std::to_string(i + 1) + ".HLS");
    list.values[static_cast<std::size_t>(i)] = static_cast<uint16_t>(100 + i);
  }
  struct Case {
    const char* name;
    std::string add;
    uint16_t value;
    std::vector<std::string> front;  // the first names afterwards
    std::string last;
  };
  // A name found in the first nine slots moves to the front with its value, and only the names
  // before it shift down. A name not found there enters with the value 0 and pushes the last one
  // out. That is why F10.HLS, already in slot 10, comes back with 0 instead of 109, yet is not
  // listed twice. An empty name changes nothing and returns the front value, 100.
  const Case cases[] = {
      {"new name", "new.hls", 0, {full("NEW.HLS"), full("F1.HLS"), full("F2.HLS")}, full("F9.HLS")},
      {"name in slot 3",
       "f3.hls",
       102,
       {full("F3.HLS"), full("F1.HLS"), full("F2.HLS"), full("F4.HLS")},
       full("F10.HLS")},
      {"slot 10 is not searched", "F10.HLS", 0, {full("F10.HLS"), full("F1.HLS")}, full("F9.HLS")},
      {"empty name", "", 100, {full("F1.HLS"), full("F2.HLS")}, full("F10.HLS")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case, because the call reorders the list it is given.
    RecentFiles recent = list;
    EXPECT_EQ(AddRecentFile(c.add, recent), c.value);
    for (std::size_t i = 0; i < c.front.size(); ++i) EXPECT_EQ(recent.names[i], c.front[i]) << i;
    EXPECT_EQ(recent.names[9], c.last);
    EXPECT_EQ(recent.values[0], c.value);
  }
  RecentFiles empty;
  EXPECT_EQ(AddRecentFile("one", empty), 0);
  // No extension is added to a bare name: the expected path is that of ONE.HLS less its last four
  // characters.
  EXPECT_EQ(empty.names[0], full("ONE.HLS").substr(0, full("ONE.HLS").size() - 4));
  EXPECT_TRUE(empty.names[1].empty());
}

// A fixed tree so that the screens are reproducible:
//   /tmp/corvil-picker-<unique>/  top.hls  work/
//   work/  demo.hls notes.hls readme  docs/  sub/inner.hls
class FilePickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The rows show local time, so the zone is fixed and tzset makes the C library take it up;
    // otherwise the stored screens would differ from one machine to the next.
    setenv("TZ", "UTC", 1);
    tzset();
    std::error_code ec;
    // One tree per test and run, shown on the screens under its stable name.
    root_ = testsupport::FreshDirectory("corvil-picker");
    oldPath_ = std::filesystem::current_path(ec).string();
    // Creates work as well as docs, so the directories are there before Put writes into them.
    std::filesystem::create_directories(root_ + "/work/docs", ec);
    std::filesystem::create_directories(root_ + "/work/sub", ec);
    Put("top.hls", "top");
    Put("work/demo.hls", "!CATEGORY=A\r\n");
    Put("work/notes.hls", std::string(2048, 'n'));
    Put("work/readme", "r");
    Put("work/sub/inner.hls", "i");
    std::filesystem::current_path(root_ + "/work", ec);
    testsupport::StartKeys("");
    console::ResetConsole();
    ResetDialogs();
    Dialogs().fileColours = ListColours{0x71, 0x74, 0x71, 0x4E};
    // Read after the change of directory, and in DOS form, so the tests can append names with a
    // backslash.
    work_ = platform::CurrentDirectory();
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::current_path(oldPath_, ec);
  }
  // Writes a file below the root and then sets its stamp. The stamp has to come second, since
  // writing would set the modification time to now.
  void Put(const std::string& name, const std::string& bytes) {
    const std::string path = root_ + "/" + name;
    testsupport::WriteHostFile(path, bytes);
    struct utimbuf stamp {};
    stamp.actime = stamp.modtime = 1766239500;  // 2025-12-20 14:05 UTC
    utime(path.c_str(), &stamp);
  }
  std::string root_;
  std::string oldPath_;
  std::string work_;
};

TEST_F(FilePickerTest, ListsFilesThenDirectoriesThenParent) {
  testsupport::StartKeys("<dump><Esc>");
  std::string pattern = console::ExpandPath("*.HLS");
  EXPECT_EQ(PickFromDirectory(pattern), -1);
  EXPECT_TRUE(testsupport::MatchesGolden("console_dir_picker", platform::TakeScriptDumps().at(0)));
  // The screen under the picker comes back.
  EXPECT_EQ(testsupport::ScreenRowText(10), std::string(80, ' '));
}

TEST_F(FilePickerTest, ListingNamesAndOrder) {
  // No file matches: only the directories, in name order, then the parent.
  DirListing listing = ListDirectory(console::ExpandPath("*.XYZ"));
  // A directory's name carries a trailing backslash, which tells it from a file. The parent stays
  // last even though ".." would sort before the letters.
  EXPECT_EQ(listing.names, (std::vector<std::string>{"DOCS\\", "SUB\\", "..\\"}));
  ASSERT_EQ(listing.entries.size(), 3u);
  EXPECT_EQ(listing.entries[2].substr(0, 5), " ..\\ ");
  // Long host names come back whole, however the entry cuts them.
  testsupport::WriteHostFile(root_ + "/work/a-very-long-file-name.hls", "x");
  listing = ListDirectory(console::ExpandPath("*.HLS"));
  ASSERT_GE(listing.names.size(), 1u);
  EXPECT_EQ(listing.names[0], "A-VERY-LONG-FILE-NAME.HLS");
  EXPECT_EQ(listing.entries[0].substr(0, 15), " a-very-long-fi");
  // Names that begin with a byte above 127 (host names in UTF-8 come as code page 437) keep
  // their kind and their characters.
  testsupport::WriteHostFile(root_ + "/work/\xC3\xA9t\xC3\xA9.hls", "x");
  // The literal is split because a hex escape takes in every hex digit that follows: unsplit, the
  // b and e of "ber" would become part of \xBC.
  std::filesystem::create_directory(root_ +
                                    "/work/\xC3\xBC"
                                    "ber");
  listing = ListDirectory(console::ExpandPath("*.HLS"));
  // The two accented letters arrive as the single bytes 0x82 and 0x81 and are left as they are
  // while the letters around them turn to capitals. Both names sort after the plain ones of their
  // kind, so bytes above 127 count as large, not negative.
  EXPECT_EQ(listing.names,
            (std::vector<std::string>{"A-VERY-LONG-FILE-NAME.HLS", "DEMO.HLS", "NOTES.HLS",
                                      "\x82T\x82.HLS", "DOCS\\", "SUB\\",
                                      // One name, split where the escape \x81 ends.
                                      // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
                                      "\x81"
                                      "BER\\",
                                      "..\\"}));
  ASSERT_EQ(listing.entries.size(), 8u);
  EXPECT_EQ(listing.entries[3].substr(0, 13), " \x82t\x82     .hls");
  EXPECT_EQ(listing.entries[3].find("sub-dir"), std::string::npos);
  EXPECT_EQ(listing.entries[6].substr(0, 26),
            " \x81"
            "BER\\         < sub-dir >");
}

// With nothing to choose, Enter gives no result: the picker ends with -1 and the caller's pattern
// is unchanged.
TEST_F(FilePickerTest, EmptyListingCannotBeChosen) {
  testsupport::StartKeys("<dump><Enter>");
  std::string pattern = "C:\\CORVIL-NO-SUCH-DIR\\*.HLS";
  EXPECT_EQ(PickFromDirectory(pattern), -1);
  EXPECT_EQ(pattern, "C:\\CORVIL-NO-SUCH-DIR\\*.HLS");
  const std::string dump = platform::TakeScriptDumps().at(0);
  EXPECT_NE(dump.find("No files found. Press <Esc>"), std::string::npos);
}

TEST_F(FilePickerTest, AskFileNameAnswers) {
  struct Case {
    const char* name;
    std::string offered;
    const char* keys;
    int result;
    std::string want;
    std::string remembered;
  };
  // The parent of the work directory, found by cutting the path at its last backslash.
  const std::string top = work_.substr(0, work_.rfind('\\'));
  // An answer with a wildcard or a closing backslash opens the directory picker; other answers are
  // expanded to a full path, with .HLS added where no extension was typed. The remembered text is
  // what was typed, not the file chosen from a listing, and Esc at the prompt leaves it alone.
  // Choosing the parent normally removes the last directory, but after a typed ".." another ".."
  // is added: removing it from SUB\.. would lead down into SUB instead of up.
  const Case cases[] = {
      {"name gets the extension", "", "NOTES<Enter>", 0, work_ + "\\NOTES.HLS", "NOTES"},
      {"lower case typed", "", "sub\\x.txt<Enter>", 0, work_ + "\\SUB\\X.TXT", "sub\\x.txt"},
      {"offered text kept", "old.hls", "<End><BS><BS><BS>txt<Enter>", 0, work_ + "\\OLD.TXT",
       "old.txt"},
      {"empty answer", "", "<C-y><Enter>", 0, "", ""},
      {"remembered name offered", "", "<Enter>", 0, work_ + "\\KEEP.HLS", "keep"},
      {"esc", "keep", "x<Esc>", -1, "", "keep"},
      {"pattern picks a file", "*.HLS", "<Enter><Enter>", 0, work_ + "\\DEMO.HLS", "*.HLS"},
      {"letter picks a file", "*.HLS", "<Enter>n<Enter>", 0, work_ + "\\NOTES.HLS", "*.HLS"},
      {"into a directory", "*.HLS", "<Enter>s<Enter><Enter>", 0, work_ + "\\SUB\\INNER.HLS",
       "*.HLS"},
      {"up to the parent", "*.HLS", "<Enter><End><Enter><Enter>", 0, top + "\\TOP.HLS", "*.HLS"},
      {"into a directory and back", "*.HLS", "<Enter>s<Enter><End><Enter><Enter>", 0,
       work_ + "\\DEMO.HLS", "*.HLS"},
      // A ".." typed in the pattern is no choice of the parent: the file chosen there is taken.
      {"typed parent pattern", "..\\*.HLS", "<Enter>t<Enter>", 0, work_ + "\\..\\TOP.HLS",
       "..\\*.HLS"},
      {"parent of a typed parent", "sub\\..\\*.HLS", "<Enter><End><Enter>t<Enter>", 0,
       work_ + "\\SUB\\..\\..\\TOP.HLS", "sub\\..\\*.HLS"},
      {"file without extension", "*.*", "<Enter>r<Enter>", 0, work_ + "\\README.", "*.*"},
      {"a typed directory is listed", "", "sub\\<Enter><Enter>", 0, work_ + "\\SUB\\INNER.HLS",
       "sub\\"},
      {"esc in the listing", "*.HLS", "<Enter><Esc>", -1, "", "*.HLS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::StartKeys(c.keys);
    // Offered when the case itself offers no text, which is how a bare Enter yields KEEP.HLS. The
    // first letter typed replaces it.
    std::string remembered = "keep";
    std::string result;
    EXPECT_EQ(AskFileName(c.offered, " Use file: ", remembered, ".hls", result), c.result);
    EXPECT_EQ(result, c.want);
    EXPECT_EQ(remembered, c.remembered);
  }
}

TEST_F(FilePickerTest, RecentFilesPicker) {
  RecentFiles none;
  RecentFiles one;
  one.names[0] = work_ + "\\DEMO.HLS";
  RecentFiles ten;
  // Fills all ten slots, so the last screen shows the list at its full length.
  for (int i = 0; i < 10; ++i) {
    ten.names[static_cast<std::size_t>(i)] = work_ + "\\FILE" + std::to_string(i + 1) + ".HLS";
  }
  ten.names[3] = "C:\\ELSEWHERE\\A\\VERY\\LONG\\PATH\\NAME\\THAT\\IS\\CUT.HLS";
  std::string dumps;
  for (const RecentFiles* list : {&none, &one, &ten}) {
    // Loaded anew for each list, since one script holds the keys and the dump for a single call.
    testsupport::StartKeys("<dump><Esc>");
    std::string remembered;
    std::string result;
    EXPECT_EQ(PickRecentFile(result, *list, remembered, ".HLS"), -1);
    dumps += platform::TakeScriptDumps().at(0);
  }
  EXPECT_TRUE(testsupport::MatchesGolden("console_recent_files", dumps));

  struct Case {
    const char* name;
    const RecentFiles* list;
    const char* keys;
    int result;
    std::string want;
  };
  // With ten names the second row is selected at the start, so a bare Enter gives names[1] and
  // Home is needed for the newest. With one name or none, Enter leads to the name field instead,
  // where the default extension is added only if none was typed. Esc in that field cancels the
  // whole picker and leaves the result empty.
  const Case cases[] = {
      {"ten: second preselected", &ten, "<Enter>", 0, ten.names[1]},
      {"ten: most recent", &ten, "<Home><Enter>", 0, ten.names[0]},
      {"one: enter a name", &one, "<Enter>new<Enter>", 0, work_ + "\\NEW.HLS"},
      {"empty: enter a name", &none, "<Enter>x.txt<Enter>", 0, work_ + "\\X.TXT"},
      {"name field cancelled", &one, "<Enter><Esc>", -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::StartKeys(c.keys);
    // The name field starts from this pattern, and the first key typed replaces it, so "new" does
    // not turn into a search.
    std::string remembered = "*.HLS";
    std::string result;
    EXPECT_EQ(PickRecentFile(result, *c.list, remembered, ".HLS"), c.result);
    EXPECT_EQ(result, c.want);
  }
}

}  // namespace
}  // namespace console
