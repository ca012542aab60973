// Finding the main sources of an included file from the folder's !INCLUDE lines.
#include "lsp/workspace.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/golden.h"

namespace lsp {
namespace {

TEST(Workspace, FindsTheMainSourcesThatIncludeAFile) {
  testsupport::TempDir dir = testsupport::EnterTempDir();
  const std::string root = NormalPath(".");
  const auto write = [](const char* name, const char* text) { std::ofstream(name) << text; };
  // a includes common (as COMMON, in capitals) and part; b includes part; part includes deep.
  write("a.hls", "!CATEGORY=A\r\n!include COMMON\r\n!INCLUDE part.hls rest\r\n");
  write("b.hls", "!INCLUDE  part\n");
  write("common.hls", "!CATEGORY=C\n");
  write("part.hls", "!INCLUDE deep\n");
  write("deep.hls", "x\n");
  write("alone.hls", "!. nothing includes this\n");
  write("notes.txt", "!INCLUDE alone\n");  // not a help source
  WorkspaceIndex index;
  index.folders = {root};
  ScanWorkspace(index, {});
  EXPECT_EQ(IncludesOf("!INCLUDE COMMON\n!INCLUDE sub\\x.hls\n", root),
            (std::vector<std::string>{root + "/common.hls", root + "/sub/x.hls"}));
  EXPECT_EQ(MainSourcesOf(index, root + "/deep.hls"),
            (std::vector<std::string>{root + "/a.hls", root + "/b.hls"}));
  EXPECT_EQ(MainSourcesOf(index, root + "/common.hls"),
            (std::vector<std::string>{root + "/a.hls"}));
  EXPECT_EQ(MainSourcesOf(index, root + "/alone.hls"),
            (std::vector<std::string>{root + "/alone.hls"}));
  // An open text counts in place of its file: b no longer includes part.
  const std::string open = "!CATEGORY=B\n";
  ScanWorkspace(index, {{root + "/b.hls", open}});
  EXPECT_EQ(MainSourcesOf(index, root + "/part.hls"), (std::vector<std::string>{root + "/a.hls"}));
  // Files that include each other in a circle: each is its own main source.
  write("x.hls", "!INCLUDE y\n");
  write("y.hls", "!INCLUDE x\n");
  ScanWorkspace(index, {});
  EXPECT_EQ(MainSourcesOf(index, root + "/x.hls"), (std::vector<std::string>{root + "/x.hls"}));
  testsupport::LeaveTempDir(dir);
}

TEST(Workspace, ReadsTheCategoriesAndPagesOfASource) {
  const std::vector<FolderSymbol> expected = {
      {"Keys", 1, "  Keys  ", 2},
      {"Keys", 2, "More", 4},
      {"Index", 1, "", 6},
  };
  EXPECT_EQ(SymbolsOf("!PAGE 2 \"before any category\"\r\n"
                      "!Category = Keys \"  Keys  \" DISPLAY=A\r\n"
                      "text\r\n"
                      "!PAGE 2 \"More\r\n"
                      "!. !CATEGORY=Not\n"
                      "!CATEGORY=Index\n"),
            expected);
}

}  // namespace
}  // namespace lsp
