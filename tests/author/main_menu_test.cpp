// The menu bar, selection from it, the code translation and the commands' results, and the
// viewer host's control keys, through the real program where the whole loop matters.
#include "author/main_menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "author/options.h"
#include "console/screen.h"
#include "platform/platform.h"
#include "program.h"
#include "support/golden.h"

namespace author {
namespace {

using authortest::DumpText;
using authortest::RunCorvil;
using testsupport::FreshDirectory;

std::string Row(const std::string& dump, int row) {
  std::size_t start = 0;
  for (int r = 1; r < row; ++r) start = dump.find('\n', start) + 1;
  return dump.substr(start, dump.find('\n', start) - start);
}

TEST(MenuBar, EveryItemSteadyAndBlinking) {
  testsupport::StartKeys("");
  console::ResetConsole();
  ResetMenu();
  Menu().itemColour = Colour(colourTable, colourMessages);
  Menu().highlightColour = Colour(colourTable, colourTopHighlight);
  // Rows 2 to 17: no item, then items 1 to 7 steady, then no item and 1 to 7 blinking.
  uint8_t* video = platform::VideoMemory();
  int target = 2;
  for (bool blinking : {false, true}) {
    for (int item = 0; item <= 7; ++item) {
      DrawMenuBar(item, blinking);
      std::memcpy(video + (target - 1) * 160, video, 160);
      ++target;
    }
  }
  EXPECT_TRUE(testsupport::MatchesGolden("author_menu_bar", testsupport::ScreenNow()));
}

TEST(MenuBar, ItemsStandWhereTheyShould) {
  testsupport::StartKeys("");
  DrawMenuBar(0, false);
  const std::string row = testsupport::ScreenRowText(1);
  const int columns[] = {5, 13, 20, 31, 38, 49, 59};
  for (int item = 0; item < 7; ++item) {
    SCOPED_TRACE(item);
    EXPECT_EQ(row.substr(static_cast<std::size_t>(columns[item] - 1),
                         menuItems[static_cast<std::size_t>(item)].size()),
              menuItems[static_cast<std::size_t>(item)]);
  }
}

TEST(MenuBar, SelectionKeys) {
  struct Case {
    const char* keys;
    int start;
    int result;
  };
  const Case cases[] = {
      {"<Enter>", 0, 1},
      {"<Enter>", 12, 1},
      {"<Left><Enter>", 1, 7},
      {"<Right><Enter>", 7, 1},
      {"<Esc>x<F5><Enter>", 3, 3},
      {"<A-s>", 1, 6},
      {"<F1>", 2, 8},
      {"<A-x>", 1, 7},
      {"<Right><Right><Enter>", 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    testsupport::StartKeys(c.keys);
    console::ResetConsole();
    Menu().highlighted = c.start;
    EXPECT_EQ(SelectFromMenu(), c.result);
  }
  EXPECT_NE(testsupport::ScreenRowText(25).find(
                " Select an option with \x18 \x19 and Enter, or Alt-E,R,D,U,P,X"),
            std::string::npos);
}

TEST(MenuBar, EditorCodesBecomeCommands) {
  const std::pair<int, int> cases[] = {{39, 2},  {25, 3},  {42, 4},  {37, 5},  {40, 6}, {45, 7},
                                       {26, 26}, {22, 22}, {-1, -1}, {12, 12}, {8, 8}};
  for (const auto& [code, command] : cases) EXPECT_EQ(TranslateEditorCode(code), command) << code;
}

const std::string source =
    "!CATEGORY=One \"One\"\r\nfirst\r\n!CATEGORY=Two \"Two\"\r\nsecond\r\n"
    "!CATEGORY=Three \"Three\"\r\nthird\r\n";

TEST(ViewerHost, ControlKeysInAView) {
  const std::string dir = FreshDirectory("corvil-host");
  testsupport::WriteHostFile(dir + "/h.hls", source);
  const auto run =
      RunCorvil(dir, {"h.hls"},
                "<A-r><Enter><C-p><dump><C-n><C-n><C-n><dump><C-c><dump><C-g>one<Enter>"
                "<dump><C-g>nothing<Enter><dump><C-g>special<Enter><dump><C-g><Esc><dump>"
                "<C-t><dump><A-F1><dump><Esc><Enter><dump><A-d><A-s><dump><Enter>");
  ASSERT_GE(run.dumps.size(), 12u) << run.output;
  EXPECT_NE(DumpText(run.dumps[0]).find("first"), std::string::npos);  // ^P on the first: same
  EXPECT_NE(DumpText(run.dumps[1]).find("third"), std::string::npos);  // ^N stops at the last
  EXPECT_NE(Row(run.dumps[2], 1).find("THREE"), std::string::npos);    // ^C: names in titles
  EXPECT_NE(DumpText(run.dumps[3]).find("first"), std::string::npos);  // ^G one
  EXPECT_NE(DumpText(run.dumps[4]).find("first"), std::string::npos);  // no such name: the first
  EXPECT_NE(DumpText(run.dumps[5]).find("third"), std::string::npos);  // SPECIAL: the last
  EXPECT_NE(DumpText(run.dumps[6]).find("third"), std::string::npos);  // Esc keeps it
  // Alt-F1 in a view opens the menu bar, blinking; Esc there does nothing, Enter takes Edit.
  EXPECT_NE(Row(run.dumps[8], 25).find(" Select an option with"), std::string::npos);
  EXPECT_NE(DumpText(run.dumps[9]).find("F1-Help  F2-Save"), std::string::npos);
  // Alt-S in a view (Display): the syntax check runs.
  EXPECT_NE(DumpText(run.dumps[10]).find("SYNTAX CHECK ONLY"), std::string::npos);
}

TEST(ViewerHost, MonoForOneViewOnly) {
  const std::string dir = FreshDirectory("corvil-host");
  testsupport::WriteHostFile(dir + "/h.hls", "!COLORS 31 23 30 94 112 112 15 7\r\n" + source);
  const auto run = RunCorvil(dir, {"h.hls"}, "<A-r><Enter><dump><C-t><dump><Esc><A-d><dump><Esc>");
  ASSERT_GE(run.dumps.size(), 3u) << run.output;
  // The frame's attribute: colour, then mono after ^T, then colour again in the next view.
  auto frameAttr = [](const std::string& dump) {
    const std::size_t attrs = dump.find("--\n") + 3;
    return dump.substr(attrs, 2);
  };
  EXPECT_EQ(frameAttr(run.dumps[0]), "1F");
  EXPECT_EQ(frameAttr(run.dumps[1]), "70");
  EXPECT_EQ(frameAttr(run.dumps[2]), "1F");
}

TEST(ViewerHost, QuitCancelledReturnsToTheCommandBefore) {
  const std::string dir = FreshDirectory("corvil-host");
  testsupport::WriteHostFile(dir + "/h.hls", source);
  // From the preview: Alt-X, Esc at the question, back in the preview.
  const auto run = RunCorvil(dir, {"h.hls"}, "x<A-p><A-x><Esc><dump><Esc><dump><C-k><C-q>n");
  ASSERT_GE(run.dumps.size(), 2u) << run.output;
  EXPECT_NE(Row(run.dumps[0], 25).find(" Esc-Return      Scroll:"), std::string::npos);
  EXPECT_NE(Row(run.dumps[1], 25).find("F1-Help"), std::string::npos);
  EXPECT_EQ(run.status, 0);
}

TEST(ViewerHost, RunCompilesOnlyWhenNeeded) {
  ASSERT_TRUE(authortest::HelpFileBuilt()) << authortest::helpFileMissing;
  const std::string dir = FreshDirectory("corvil-host");
  testsupport::WriteHostFile(dir + "/h.hls", source);
  testsupport::WriteHostFile(dir + "/o.hls", "!CATEGORY=Only \"Only\"\r\nanother file\r\n");
  const auto other = RunCorvil(dir, {"o.hls"}, "<A-r><Enter><Esc><A-x>");
  ASSERT_EQ(other.status, 0) << other.output;
  const auto run = RunCorvil(dir, {"h.hls"},
                             "<A-r><dump><Enter><Esc><A-r><dump><Esc><A-s><Enter><A-r><dump><Enter>"
                             "<Esc><F1><dump><C-n><Esc><A-u>o<Enter><Esc><F1><dump><Esc>");
  ASSERT_GE(run.dumps.size(), 5u) << run.output;
  EXPECT_NE(DumpText(run.dumps[0]).find("Done. Any key.."), std::string::npos);
  EXPECT_EQ(DumpText(run.dumps[1]).find("Done. Any key.."), std::string::npos);  // no compile
  EXPECT_NE(DumpText(run.dumps[1]).find("first"), std::string::npos);
  EXPECT_NE(DumpText(run.dumps[2]).find("Done. Any key.."), std::string::npos);  // after Syntax
  // On-line help: no item of the menu bar is highlighted.
  const std::string attrs = run.dumps[3].substr(run.dumps[3].find("--\n") + 3, 160);
  EXPECT_EQ(attrs.find("0C"), std::string::npos) << attrs;
  // After Use the help file is opened again and shows the topic it was left on.
  EXPECT_NE(Row(run.dumps[4], 2).find("  Getting started  "), std::string::npos)
      << Row(run.dumps[4], 2);
}

// Started in a directory too deep for the editor's names, the tool edits NONAME.HLS under a cut
// name: Run refuses to compile it, so no compiled file appears under the cut name elsewhere.
// In a directory 200 characters deep the file in the editor and its include are compiled whole
// and the compiled file is shown: no name is cut.
TEST(ViewerHost, RunWorksInADeepDirectory) {
  const std::string dir = FreshDirectory("corvil-deep");
  std::string deep = dir;
  while (deep.size() < dir.size() + 200) deep += "/" + std::string(24, 'd');
  std::filesystem::create_directories(deep);
  testsupport::WriteHostFile(deep + "/part.hls", "!CATEGORY=B\r\nincluded text\r\n");
  const auto run = RunCorvil(
      deep, {}, "x!CATEGORY=A<Enter>text<Enter>!INCLUDE part<A-r><dump><Esc><dump><Esc><A-x>n");
  ASSERT_GE(run.dumps.size(), 2u) << run.output;
  EXPECT_NE(DumpText(run.dumps[0]).find("Output file size = 125"), std::string::npos)
      << DumpText(run.dumps[0]);
  EXPECT_EQ(run.output.find("Illegal file name"), std::string::npos);
  EXPECT_NE(testsupport::ReadHostFile(deep + "/noname.hlp").find("included text"),
            std::string::npos);
}

TEST(Preview, KeysAndTheCursorLineAfterwards) {
  ASSERT_TRUE(authortest::HelpFileBuilt()) << authortest::helpFileMissing;
  const std::string dir = FreshDirectory("corvil-preview");
  std::string text;
  for (int i = 1; i <= 100; ++i) text += "line ~(A)" + std::to_string(i) + "~ end\r\n";
  testsupport::WriteHostFile(dir + "/p.hls", "!CATEGORY=A \"A\"\r\n" + text);
  const auto run =
      RunCorvil(dir, {"p.hls"},
                "<Down><Down><Down><Down><A-p><A-p><dump><Esc><dump>"
                "<A-p><PgDn><PgDn><PgDn><dump><Esc><dump><A-p><F1><dump><Esc><C-k><C-q>");
  ASSERT_GE(run.dumps.size(), 5u) << run.output;
  // Rendered lines: link text without its marks; Alt-P again changes nothing.
  EXPECT_NE(Row(run.dumps[0], 8).find("line 4 end"), std::string::npos) << Row(run.dumps[0], 8);
  EXPECT_NE(Row(run.dumps[0], 25).find("Esc-Return      Scroll:"), std::string::npos);
  // Esc: the cursor line from before, still on the screen.
  EXPECT_NE(Row(run.dumps[1], 3).find("Line 5 "), std::string::npos) << Row(run.dumps[1], 3);
  // Three pages on, line 5 is no longer shown: the cursor stays where the preview went.
  EXPECT_EQ(Row(run.dumps[2], 4).find("line 4 end"), std::string::npos);
  EXPECT_EQ(Row(run.dumps[3], 3).find("Line 5 "), std::string::npos) << Row(run.dumps[3], 3);
  // F1 in the preview: the on-line help.
  EXPECT_NE(Row(run.dumps[4], 25).find("Esc-QuitHelp"), std::string::npos);
}

}  // namespace
}  // namespace author
