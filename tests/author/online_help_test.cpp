// The tool's own on-line help: it compiles without an error, every link leads to a page that
// exists, every category is reachable from the contents, and every page shows headless.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "compiler/compile.h"
#include "compiler/compiler.h"
#include "console/screen.h"
#include "platform/platform.h"
#include "support/golden.h"
#include "viewer/help_format.h"
#include "viewer/viewer.h"

namespace {

// Gives each test a fresh console and viewer and a temporary directory holding copies of the
// example sources. The tests name sources and help files without a path, so they depend on SetUp
// having entered that directory.
class OnlineHelp : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::StartKeys("");
    console::ResetConsole();
    viewer::ResetViewer();
    dir_ = testsupport::EnterTempDir();
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(CORVIL_SOURCE_DIR) + "/examples", ec)) {
      const std::string name = entry.path().filename().string();
      // The match is case-sensitive and looks at the end of the name, so other files in examples
      // stay behind.
      if (name.ends_with(".hls")) {
        std::filesystem::copy_file(entry.path(), dir_.path + "/" + name, ec);
      }
    }
  }
  void TearDown() override {
    // The viewer is reset while the directory still exists, since a test may leave a help file
    // from it open.
    viewer::ResetViewer();
    testsupport::LeaveTempDir(dir_);
  }
  testsupport::TempDir dir_;
};

// Two passes over the links: the first walks every page, checks each target and notes what the
// contents page links to; the second adds the links of the LANGUAGE category. A topic linked only
// from some other topic therefore fails the last loop.
TEST_F(OnlineHelp, CompilesAndEveryLinkLeadsToAPage) {
  compiler::CompileRequest request;
  request.mainSource = "corvil.hls";
  const compiler::CompileResult result = compiler::Compile(request);
  ASSERT_TRUE(result.ok) << result.error.message << " at " << result.error.spot.displayName << ":"
                         << result.error.spot.line;
  viewer::ResetViewer();
  std::string name = "CORVIL.HLP";
  viewer::OpenHelpFile(name);
  viewer::ViewerEngine& engine = viewer::Engine();
  ASSERT_TRUE(engine.helpFileOpen);
  EXPECT_GE(engine.categoryCount, 20);
  std::set<int> reachedFromContents;
  int links = 0;
  for (int page = 1; page <= engine.pageCount; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    uint32_t length = 0;
    viewer::FetchPage(static_cast<uint16_t>(page), length);
    ASSERT_FALSE(engine.readError);
    const int category = viewer::CategoryOfPage(engine.firstPage, engine.categoryCount, page);
    // Each fetch reuses pageBuffer, so the walk is limited to the length just returned; bytes
    // after it do not belong to this page.
    for (const viewer::BodyEvent& event :
         viewer::WalkBody(std::span<const uint8_t>(engine.pageBuffer.data(), length))) {
      if (event.kind != viewer::BodyEventKind::LinkOpen) continue;
      ++links;
      // Category 255 marks a link without a fixed target, so it must be sorted out before the
      // value is used as an index.
      if (event.category == 255) {
        EXPECT_EQ(event.page, 0) << "only the back link is used";
        continue;
      }
      // Category 0 in a link means the category of the page that holds it.
      const int target = event.category == 0 ? category : event.category;
      ASSERT_GE(target, 1);
      ASSERT_LE(target, engine.categoryCount);
      // A link counts pages from the start of its target category, while firstPage holds page
      // numbers of the whole file. A category running from page 5 to page 7 has 7 - 5 + 1 = 3
      // pages, so a link to its page 4 fails.
      const int pages = viewer::LastPageOfCategory(engine.firstPage, engine.categoryCount,
                                                   engine.pageCount, target) -
                        engine.firstPage[static_cast<std::size_t>(target)] + 1;
      EXPECT_LE(event.page, pages) << "link to page " << int(event.page) << " of "
                                   << engine.categoryNames[static_cast<std::size_t>(target)].Text();
      // Category 1 is the contents.
      if (category == 1) reachedFromContents.insert(target);
    }
  }
  // Without this, a walk that found no links at all would pass every check above.
  EXPECT_GT(links, 0);
  // Every topic can be reached from the contents, directly or through the language page.
  std::set<int> reached = reachedFromContents;
  const uint8_t language = viewer::FindCategory("LANGUAGE");
  // FindCategory answers 0 when no category has the name.
  ASSERT_NE(language, 0);
  for (int page = engine.firstPage[language];
       page <= viewer::LastPageOfCategory(engine.firstPage, engine.categoryCount, engine.pageCount,
                                          language);
       ++page) {
    uint32_t length = 0;
    viewer::FetchPage(static_cast<uint16_t>(page), length);
    for (const viewer::BodyEvent& event :
         viewer::WalkBody(std::span<const uint8_t>(engine.pageBuffer.data(), length))) {
      // Links within the language category enter the set as 0, which does no harm because the loop
      // below starts at 2.
      if (event.kind == viewer::BodyEventKind::LinkOpen && event.category != 255) {
        reached.insert(event.category);
      }
    }
  }
  // Starts at 2 because the contents is where the reader begins and needs no link to it.
  for (int c = 2; c <= engine.categoryCount; ++c) {
    EXPECT_TRUE(reached.count(c) == 1) << engine.categoryNames[static_cast<std::size_t>(c)].Text();
  }
}

// Compiles source, opens the result and draws every page of it in display-only mode, calling
// check after each; returns the number of pages drawn.
template <typename Check>
int DrawEveryPage(std::string_view source, Check check) {
  compiler::CompileRequest request;
  // The callers pass DOS names. If no host path comes back, the name goes to Compile as it stands,
  // and a failure is reported there.
  if (platform::HostPath(source, false, request.mainSource) != platform::DosError::Ok) {
    request.mainSource = std::string(source);
  }
  const compiler::CompileResult result = compiler::Compile(request);
  EXPECT_TRUE(result.ok) << result.error.message;
  // An ASSERT macro cannot be used in a function that returns a value, so the failure is recorded
  // above and the function leaves by hand with 0 pages.
  if (!result.ok) return 0;
  viewer::ResetViewer();
  std::string name = result.outputDosName;
  viewer::OpenHelpFile(name);
  viewer::ViewerEngine& engine = viewer::Engine();
  EXPECT_TRUE(engine.helpFileOpen);
  int shown = 0;
  for (int c = 1; c <= engine.categoryCount; ++c) {
    const int last =
        viewer::LastPageOfCategory(engine.firstPage, engine.categoryCount, engine.pageCount, c);
    for (int page = engine.firstPage[static_cast<std::size_t>(c)]; page <= last; ++page) {
      SCOPED_TRACE(engine.categoryNames[static_cast<std::size_t>(c)].Text() + " page " +
                   std::to_string(page));
      engine.navigation.currentCategory = static_cast<uint8_t>(c);
      // categoryPage takes the page number within the whole file, not the one within the category.
      // Both navigation fields must be set before RunViewer, which draws the page they select.
      engine.navigation.categoryPage[static_cast<std::size_t>(c)] = static_cast<uint16_t>(page);
      viewer::RunViewer(255, "");  // display only: draw the page and return
      EXPECT_FALSE(engine.readError);
      check(engine);
      ++shown;
    }
  }
  return shown;
}

TEST_F(OnlineHelp, EveryPageShowsHeadless) {
  // Index 1 is screen column 2. The cast is needed because char may be signed, and 0xC9 would then
  // compare as a negative number.
  const int shown = DrawEveryPage("CORVIL.HLS", [](const viewer::ViewerEngine&) {
    // The page's frame is on the screen: row 2 starts with its top-left corner.
    EXPECT_EQ(static_cast<uint8_t>(testsupport::ScreenRowText(2)[1]), 0xC9);
    // 0xC8 is the bottom-left corner, so the frame has to reach down to row 24.
    EXPECT_EQ(static_cast<uint8_t>(testsupport::ScreenRowText(24)[1]), 0xC8);
  });
  // The drawn pages are summed category by category, so a gap or an overlap between the
  // categories' page ranges makes the total differ from pageCount.
  EXPECT_EQ(shown, viewer::Engine().pageCount);
}

TEST_F(OnlineHelp, NoPageOfTheShippedHelpFilesIsEmpty) {
  for (const char* source : {"CORVIL.HLS", "DEMO.HLS"}) {
    SCOPED_TRACE(source);
    const int shown = DrawEveryPage(source, [](const viewer::ViewerEngine& engine) {
      // Something is written inside the page's window.
      bool text = false;
      // Both loops stay strictly inside the window's edges; otherwise the frame itself would count
      // as text and an empty page would pass.
      for (int row = engine.y1 + 1; row < engine.y2 && !text; ++row) {
        const std::string cells = testsupport::ScreenRowText(row);
        for (int column = engine.x1 + 1; column < engine.x2 && !text; ++column) {
          // Columns count from 1 and the string from 0.
          text = cells[static_cast<std::size_t>(column - 1)] != ' ';
        }
      }
      EXPECT_TRUE(text);
    });
    // The check runs once per drawn page, so a file with no pages would otherwise pass unnoticed.
    EXPECT_GT(shown, 0);
    viewer::CloseHelpFile();
  }
}

}  // namespace
