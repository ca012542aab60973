// Printing onto the LPT1 stream: the exact bytes of whole-file, category and page scopes, the
// sheet feed, padding to the window height, link codes, the first stage only, the F2 menu and
// its Lines-per-page entry, the not-ready message and an interruption from the keyboard.
#include "viewer/print.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/golden.h"
#include "viewer/session.h"
#include "viewer/viewer.h"

namespace {

using fixture::Dumps;
using fixture::TextPage;

std::string Lines(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "\r\n";
  return out;
}

// Interior height 20 (rows 3..22 inside a frame on rows 2 and 23).
const viewer::PageAttributes height20 = fixture::Window(5, 2, 60, 23);
// Interior height 10.
const viewer::PageAttributes height10 = fixture::Window(5, 2, 60, 13);

class Printing : public fixture::ViewerSession {
 protected:
  void SetUp() override {
    ViewerSession::SetUp();
    printerPath_ = dir_.path + "/printer.out";
    setenv("CORVIL_PRINTER", printerPath_.c_str(), 1);
    viewer::ResetPrinting();
  }
  void TearDown() override {
    unsetenv("CORVIL_PRINTER");
    ViewerSession::TearDown();
  }
  std::string Printed() const { return testsupport::ReadHostFile(printerPath_); }

  std::string printerPath_;
};

TEST_F(Printing, SheetIsFedWhenTheNextPageWouldNotFit) {
  // 66 lines a sheet, 20 a page: after three pages 6 lines remain, fewer than 24.
  Start("<F2>A");
  Open(fixture::OneCategory({TextPage("1", "one", height20), TextPage("2", "two", height20),
                             TextPage("3", "three", height20), TextPage("4", "four", height20)}));
  viewer::RunViewer(0, "");
  EXPECT_EQ(testsupport::HexLines(Printed()),
            testsupport::HexLines(Lines(1) + "one" + Lines(20) + "two" + Lines(20) + "three" +
                                  Lines(20) + Lines(6) + "four" + Lines(20)));
  EXPECT_EQ(viewer::Engine().currentPage, 1);
}

TEST_F(Printing, PageBytes) {
  struct Case {
    const char* name;
    std::string body;
    std::string printed;  // after the opening line end
  };
  const Case cases[] = {
      {"five lines padded to ten", "l1\nl2\nl3\nl4\nl5", "l1\r\nl2\r\nl3\r\nl4\r\nl5" + Lines(6)},
      {"links between the codes, colours dropped, repeats expanded",
       "See {L 1 1}Topics{/L}, {C 30 112}red{C 0 0} {R 4 -} {L 0 + 1}Kept{/L}",
       "See \x1B"
       "ETopics\x1B"
       "F, red ---- \x1B"
       "EKept\x1B"
       "F" +
           Lines(10)},
      {"a command link keeps its bracketed argument", "{L 255 248}[ls -l]Files{/L}",
       "\x1B"
       "E[ls -l]Files\x1B"
       "F" +
           Lines(10)},
      {"only the first stage of an overlay page", "first\nstage{S 2}second\nstage over it",
       "first\r\nstage" + Lines(9)},
      {"a first stage longer than the window is printed whole",
       "a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl",
       "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj\r\nk\r\nl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start("<F2>P");
    std::remove(printerPath_.c_str());
    Open(fixture::OneCategory({TextPage("Page", c.body, height10)}));
    viewer::RunViewer(0, "");
    EXPECT_EQ(testsupport::HexLines(Printed()), testsupport::HexLines(Lines(1) + c.printed));
  }
}

TEST_F(Printing, ScopesFromTheMenuAndFromSpecialLinks) {
  // Categories A (pages 1..2) and B (pages 3..4); the viewer starts on page 3.
  fixture::File file;
  file.categories.push_back(
      {"A", {TextPage("a1", "{L 2 1}to B{/L}", height10), TextPage("a2", "a2", height10)}});
  file.categories.push_back(
      {"B",
       {TextPage("b1", "b1 {L 255 252}all{/L} {L 255 253}cat{/L} {L 255 254}page{/L}", height10),
        TextPage("b2", "b2", height10)}});
  const std::string b1 =
      "b1 \x1B"
      "Eall\x1B"
      "F \x1B"
      "Ecat\x1B"
      "F \x1B"
      "Epage\x1B"
      "F" +
      Lines(10);
  const std::string a1 =
      "\x1B"
      "Eto B\x1B"
      "F" +
      Lines(10);
  const std::string a2 = "a2" + Lines(10), b2 = "b2" + Lines(10);
  struct Case {
    const char* keys;
    std::string printed;
  };
  // 66 lines a sheet and 10 a page: four pages leave 26 lines, more than the 14 a page of this
  // window needs, so no sheet is fed.
  const Case cases[] = {
      {"<F2>a", Lines(1) + a1 + a2 + b1 + b2},
      {"<F2>C", Lines(1) + b1 + b2},
      {"<F2>p", Lines(1) + b1},
      {"<Enter>", Lines(1) + a1 + a2 + b1 + b2},  // link 252
      {"<Right><Enter>", Lines(1) + b1 + b2},     // link 253
      {"<Right><Right><Enter>", Lines(1) + b1},   // link 254
      {"<F2>x", ""},                              // other keys print nothing
      {"<F2><F3>", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Start(std::string("<Enter>") + c.keys);  // the first Enter follows the link to B
    std::remove(printerPath_.c_str());
    Open(file);
    viewer::RunViewer(0, "");
    EXPECT_EQ(testsupport::HexLines(Printed()), testsupport::HexLines(c.printed));
    EXPECT_EQ(viewer::Engine().currentPage, 3);
  }
}

TEST_F(Printing, LinesPerPageEnteredInTheMenu) {
  // A first stage of 59 line ends: with 72 lines a sheet, 13 remain, fewer than the 27 a page
  // of this window needs, so 13 line ends feed the sheet.
  std::string body;
  for (int i = 0; i < 59; ++i) body += "x\n";
  body += "end";
  Start("<F2>L<dump>72<Enter><dump>P");
  Open(fixture::OneCategory({TextPage("Long", body, fixture::Window(1, 1, 80, 25))}));
  viewer::RunViewer(0, "");
  EXPECT_EQ(viewer::Engine().linesPerPage, 72);
  std::string expected = Lines(1);
  for (int i = 0; i < 59; ++i) expected += "x\r\n";
  expected += "end" + Lines(13);
  EXPECT_EQ(testsupport::HexLines(Printed()), testsupport::HexLines(expected));
  EXPECT_TRUE(testsupport::MatchesGolden("viewer_print_lines_per_page", Dumps()));
}

TEST_F(Printing, MenuLine) {
  Start("<F2><dump>");
  Open(fixture::OneCategory({TextPage("Printing", "Some text to print.", height10)}));
  viewer::RunViewer(0, "");
  EXPECT_TRUE(testsupport::MatchesGolden("viewer_print_menu", Dumps()));
  EXPECT_EQ(Printed(), "");
}

TEST_F(Printing, PrinterNotReady) {
  struct Case {
    const char* name;
    const char* printer;
  };
  const Case cases[] = {
      {"the stream cannot be opened", "/nonexistent-dir/printer"},
      {"the first line end cannot be written", "/dev/full"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setenv("CORVIL_PRINTER", c.printer, 1);
    // Keys other than Esc leave the message standing.
    Start("<F2>A<dump>x<Enter><dump><Esc>");
    Open(fixture::OneCategory({TextPage("Printing", "Some text to print.", height10)}));
    viewer::RunViewer(0, "");
    std::string dumps = Dumps();
    EXPECT_TRUE(testsupport::MatchesGolden("viewer_print_not_ready", dumps));
  }
}

TEST_F(Printing, PrinterNotReadyIsExplainedOnceOnStandardError) {
  setenv("CORVIL_PRINTER", "/nonexistent-dir/printer", 1);
  Start("<F2>A<Esc><F2>P<Esc><Esc>");
  Open(fixture::OneCategory({TextPage("Printing", "Some text to print.", height10)}));
  testing::internal::CaptureStderr();
  viewer::RunViewer(0, "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Printer not ready: the file or command that CORVIL_PRINTER names cannot be written "
            "to.\n");
}

TEST_F(Printing, PlainTextFormat) {
  // The sheet feed of 66 lines a sheet and 20 a page, in UTF-8 with LF line ends: no link
  // codes, the glyphs of bytes that are controls on a printer.
  setenv("CORVIL_PRINTER_FORMAT", "text", 1);
  Start("<F2>A");
  Open(fixture::OneCategory(
      {TextPage("1", "one {L 1 2}\x10two{/L}", height20), TextPage("2", "caf\x82\x0C", height20),
       TextPage("3", "three", height20), TextPage("4", "{R 3 \xCD}", height20)}));
  viewer::RunViewer(0, "");
  unsetenv("CORVIL_PRINTER_FORMAT");
  auto lines = [](int n) { return std::string(static_cast<std::size_t>(n), '\n'); };
  EXPECT_EQ(Printed(), lines(1) + "one \u25BAtwo" + lines(20) + "caf\u00E9\u2640" + lines(20) +
                           "three" + lines(20) + lines(6) + "\u2550\u2550\u2550" + lines(20));
}

TEST_F(Printing, PrinterFailingWhilePrintingStopsIt) {
  // The printer command takes ten bytes and ends; later writes fail once the pipe is full.
  setenv("CORVIL_PRINTER", "|head -c 10 >/dev/null", 1);
  std::vector<fixture::Page> pages;
  for (int i = 0; i < 40; ++i) pages.push_back(TextPage("Page", std::string(4000, 'p'), height10));
  Start("<F2>A<dump>");
  Open(fixture::OneCategory(pages));
  viewer::RunViewer(0, "");
  EXPECT_TRUE(viewer::Printing().printerFailed);
  EXPECT_FALSE(viewer::Engine().readError);
  std::vector<std::string> dumps = platform::TakeScriptDumps();
  ASSERT_FALSE(dumps.empty());
  EXPECT_NE(dumps[0].find(" Printer not ready. <ESC> "), std::string::npos);
  EXPECT_EQ(viewer::Engine().currentPage, 1);
}

TEST_F(Printing, KeyPressedWhilePrinting) {
  const fixture::File file =
      fixture::OneCategory({TextPage("One", "abcdef", height10), TextPage("Two", "ghi", height10),
                            TextPage("Three", "jkl", height10)});
  // The key comes at the third key-waiting test, before the third character of page 1.
  struct Case {
    const char* name;
    const char* answer;
    std::string printed;
  };
  const Case cases[] = {
      {"Esc aborts", "<Esc>", Lines(1) + "ab"},
      {"another key goes on", "<Enter>",
       Lines(1) + "abcdef" + Lines(10) + "ghi" + Lines(10) + "jkl" + Lines(10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(std::string("<F2>A<poll 3>x<dump>") + c.answer + "<dump>");
    std::remove(printerPath_.c_str());
    Open(file);
    viewer::RunViewer(0, "");
    EXPECT_EQ(testsupport::HexLines(Printed()), testsupport::HexLines(c.printed));
    std::vector<std::string> dumps = platform::TakeScriptDumps();
    ASSERT_GE(dumps.size(), 1u);
    EXPECT_TRUE(testsupport::MatchesGolden("viewer_print_interrupt", dumps[0]));
  }
}

TEST_F(Printing, UnreadablePageIsSkipped) {
  // Page 2's record is longer than the 5013 bytes a record may have.
  fixture::File file = fixture::OneCategory({TextPage("One", "one", height10),
                                             TextPage("Two", std::string(6000, 'w'), height10),
                                             TextPage("Three", "three", height10)});
  std::string bytes = fixture::Build(file);
  Start("<F2>A<dump>");
  testsupport::WriteHostFile("bad.hlp", bytes);
  std::string name = "bad.hlp";
  viewer::OpenHelpFile(name);
  ASSERT_TRUE(viewer::Engine().helpFileOpen);
  viewer::RunViewer(0, "");
  EXPECT_EQ(testsupport::HexLines(Printed()),
            testsupport::HexLines(Lines(1) + "one" + Lines(10) + "three" + Lines(10)));
  EXPECT_TRUE(viewer::Engine().readError);
  std::vector<std::string> dumps = platform::TakeScriptDumps();
  ASSERT_FALSE(dumps.empty());
  // The message stands over the progress line: " A : Printing 3 pages" and page 2 of them.
  EXPECT_TRUE(testsupport::MatchesGolden("viewer_print_read_error", dumps[0]));
}

}  // namespace
