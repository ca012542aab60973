// Damaged compiled help files: thousands of variants of a few valid files, each opened, every
// page fetched and drawn with its link texts taken, all pages printed and the file searched. No
// variant may fault or hang; each is refused with the not-valid message or shown, a page that
// cannot be read showing "Error reading help file".
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/screen.h"
#include "platform/platform.h"
#include "support/golden.h"
#include "viewer/corruption_variants.h"
#include "viewer/fixture.h"
#include "viewer/help_format.h"
#include "viewer/print.h"
#include "viewer/search.h"
#include "viewer/viewer.h"

namespace {

using namespace corruption;

class Corruption : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testsupport::EnterTempDir();
    const char* comspec = getenv("COMSPEC");
    if (comspec != nullptr) oldComspec_ = comspec;
    setenv("CORVIL_PRINTER", "/dev/null", 1);
    setenv("COMSPEC", "/nonexistent/shell", 1);  // no command can run, whatever a link asks
  }
  void TearDown() override {
    viewer::ResetViewer();
    unsetenv("CORVIL_PRINTER");
    if (oldComspec_.empty()) {
      unsetenv("COMSPEC");
    } else {
      setenv("COMSPEC", oldComspec_.c_str(), 1);
    }
    testsupport::LeaveTempDir(dir_);
  }

  // Opens, draws, prints and searches one variant and checks what the reader was shown.
  // Variants that may be refused have the screen dumped at the first key read, which is the
  // not-valid message box's; the dump is skipped for the rest, as it costs more than the run.
  void Exercise(const Variant& v) {
    SCOPED_TRACE(v.name);
    testsupport::StartKeys(v.expect == Expect::Shown ? "" : "<dump>");
    console::ResetConsole();
    viewer::ResetViewer();
    viewer::ResetPrinting();
    // A new file each time: rewriting one in place makes some file systems flush it to disk.
    std::remove("t.hlp");
    testsupport::WriteHostFile("t.hlp", v.bytes);
    std::string name = "T.HLP";
    viewer::OpenHelpFile(name);
    viewer::ViewerEngine& e = viewer::Engine();
    if (!e.helpFileOpen) {
      ++refused_;
      ASSERT_NE(v.expect, Expect::Shown);
      std::vector<std::string> dumps = platform::TakeScriptDumps();
      ASSERT_FALSE(dumps.empty());
      EXPECT_NE(dumps[0].find("T.HLP - Not a valid Corvil file"), std::string::npos);
      EXPECT_NE(testsupport::ScreenRowText(11).find("Help file not found."), std::string::npos);
      return;
    }
    ++shown_;
    EXPECT_NE(v.expect, Expect::Refused);
    for (uint32_t p = 1; p <= e.pageCount; ++p) {
      int k = viewer::CategoryOfPage(e.firstPage, e.categoryCount, static_cast<int>(p));
      e.navigation.currentCategory = static_cast<uint8_t>(k);
      e.currentPage = static_cast<uint16_t>(p);
      e.pageLast = static_cast<uint16_t>(
          viewer::LastPageOfCategory(e.firstPage, e.categoryCount, e.pageCount, k));
      e.readError = false;
      viewer::DrawPage();
      if (e.readError) {
        bool shownError = false;
        for (int row = 1; row <= 25 && !shownError; ++row) {
          shownError =
              testsupport::ScreenRowText(row).find("Error reading help file") != std::string::npos;
        }
        EXPECT_TRUE(shownError) << "page " << p;
      }
      for (int n = 1; n <= e.linkCount; ++n) (void)viewer::LinkText(n, true);
    }
    e.currentPage = 1;
    e.navigation.currentCategory = 1;
    e.readError = false;
    viewer::PrintPages('A');
    for (const char* text : {"HELP", "zz"}) {
      e.currentPage = 1;
      e.readError = false;
      e.searchText.Assign(text);
      viewer::SearchForward();
      EXPECT_GE(e.navigation.currentCategory, 1);
      EXPECT_LE(e.navigation.currentCategory, e.categoryCount);
    }
    viewer::ResetViewer();
    EXPECT_EQ(platform::OpenFileCount(), 0);
    (void)platform::TakeScriptDumps();
  }

  void ExerciseAll(const std::vector<Variant>& variants) {
    for (const Variant& v : variants) {
      Exercise(v);
      if (HasFatalFailure() || ::testing::Test::HasFailure()) return;  // one report suffices
    }
  }

  testsupport::TempDir dir_;
  std::string oldComspec_;
  int refused_ = 0, shown_ = 0;
};

TEST_F(Corruption, ValidFilesAreShownWithoutErrors) {
  for (const Base& b : Bases()) {
    Exercise({b.tag, b.bytes, Expect::Shown});
  }
  EXPECT_EQ(shown_, 3);
}

TEST_F(Corruption, HeaderAndTableFields) {
  std::vector<Variant> variants;
  for (const Base& b : Bases())
    AddFieldVariants(variants, b.bytes, b.tag, HeaderAndTableFields(b.bytes));
  ExerciseAll(variants);
  EXPECT_GT(refused_, 0);
  EXPECT_GT(shown_, 0);
}

TEST_F(Corruption, Truncations) {
  std::vector<Variant> variants;
  for (const Base& b : Bases()) AddTruncations(variants, b.bytes, b.tag);
  ExerciseAll(variants);
}

TEST_F(Corruption, OverlappingOutOfOrderAndOversizedRecords) {
  std::vector<Variant> variants;
  for (const Base& b : Bases()) AddRecordVariants(variants, b.bytes, b.tag);
  ExerciseAll(variants);
}

TEST_F(Corruption, EveryValueAtEachControlBytePosition) {
  std::vector<Variant> variants;
  AddControlByteVariants(variants, fixture::Build(MarksFile()), "marks", 1);
  ASSERT_FALSE(HasFatalFailure());
  ExerciseAll(variants);
  EXPECT_GE(variants.size(), 10000u) << variants.size();
}

}  // namespace
