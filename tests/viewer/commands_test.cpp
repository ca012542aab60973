// Links that run DOS commands (special codes 246..250), with the question asked before a
// link's command runs for the first time: what it shows is what runs, it is always readable,
// and only a key pressed while it is shown answers it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "viewer/session.h"
#include "viewer/viewer.h"

namespace {

using fixture::Dumps;
using fixture::TextPage;

class CommandLinks : public fixture::ViewerSession {
 protected:
  void SetUp() override {
    fixture::ViewerSession::SetUp();
    unsetenv("CORVIL_TRUST_COMMANDS");
  }
  void TearDown() override {
    unsetenv("CORVIL_TRUST_COMMANDS");
    fixture::ViewerSession::TearDown();
  }

  // A page whose first link runs command (in the body notation) with code, followed by two
  // ordinary links.
  static fixture::File CommandPage(int code, const std::string& command,
                                   viewer::PageAttributes window = fixture::Window(10, 5, 70, 15)) {
    return fixture::OneCategory({TextPage("Commands",
                                          "{L 255 " + std::to_string(code) + "}[" + command +
                                              "]Run it{/L}\n{L 1 1}Second{/L}\n{L 1 1}Third{/L}",
                                          window)});
  }

  // Lines the commands appended to log.txt.
  int LogLines() const {
    std::string log = testsupport::ReadHostFile(dir_.path + "/log.txt");
    return static_cast<int>(std::count(log.begin(), log.end(), '\n'));
  }
};

TEST_F(CommandLinks, WaitAndNextLinkByCode) {
  // Keys: Enter follows the command link, y answers the question, then Right: a wait for a key
  // takes the Right, otherwise it moves the selection one link on.
  struct Case {
    int code;
    const char* command;
    const char* keys;
    int ran;       // lines in the log
    int selected;  // selected link at the end
  };
  const Case cases[] = {
      {246, "echo a >> log.txt", "<Enter>y<Right>", 1, 2},          // waits, next link
      {247, "echo a >> log.txt", "<Enter>y<Right>", 1, 3},          // no wait, next link
      {247, "echo a >> log.txt; exit 3", "<Enter>y<Right>", 1, 2},  // failed: waits
      {248, "echo a >> log.txt", "<Enter>y<Right>", 1, 1},          // waits, stays
      {249, "echo a >> log.txt", "<Enter>y<Right>", 1, 2},          // no wait, stays
      {249, "echo a >> log.txt; exit 1", "<Enter>y<Right>", 1, 1},  // failed: waits
      {249, "echo a >> log.txt", "<Enter>Y<Right>", 1, 2},          // capital Y
      {247, "echo a >> log.txt", "<Enter>n<Right>", 0, 2},          // not run: Right moves
      {249, "echo a >> log.txt", "<Enter>N<Right>", 0, 2},
      {249, "echo a >> log.txt", "<Enter><Esc><Right>", 0, 2},       // Esc answers no
      {249, "echo a >> log.txt", "<Enter>xq<Right>y<Right>", 1, 2},  // only Y or N answer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << " " << c.command << " " << c.keys);
    std::remove((dir_.path + "/log.txt").c_str());
    Start(c.keys);
    Open(CommandPage(c.code, c.command));
    viewer::RunViewer(0, "");
    EXPECT_EQ(LogLines(), c.ran);
    EXPECT_EQ(Selected(), c.selected);
  }
}

TEST_F(CommandLinks, ANoRunsNothingWaitsForNothingAndKeepsTheSelection) {
  for (const int code : {246, 247, 248, 249}) {
    SCOPED_TRACE(code);
    std::remove((dir_.path + "/log.txt").c_str());
    Start("<Enter>n<dump>");
    Open(CommandPage(code, "echo a >> log.txt"));
    viewer::RunViewer(0, "");
    EXPECT_EQ(LogLines(), 0);
    EXPECT_EQ(Selected(), 1);
    const std::string dumps = Dumps();
    EXPECT_EQ(dumps.find("Any key to return"), std::string::npos);
    EXPECT_EQ(dumps.find("Run:"), std::string::npos);
  }
}

TEST_F(CommandLinks, TheQuestionShowsTheWholeCommand) {
  Start("<Enter><dump>n<dump>x");
  Open(CommandPage(248, "rm -rf ~/important"));
  viewer::RunViewer(0, "");
  EXPECT_TRUE(testsupport::MatchesGolden("viewer_run_question", Dumps()));
}

TEST_F(CommandLinks, ACommandThatCannotRunAsShownIsRefused) {
  // Each would run something else than the question shows: a repeat of NUL cuts the command
  // short, LF and CR start a second command, the others are no glyph of their own.
  const char* const commands[] = {
      "echo a >> log.txt{x 00}{x 01}{x 00}; echo b >> log.txt",
      "echo a >> log.txt{x 0A}echo b >> log.txt",
      "echo a >> log.txt{x 00}{x 01}{x 0D}echo b >> log.txt",
      "echo a >> log.txt{x 1B}",
      "echo a >> log.txt{x 7F}",
      "echo a{x FF}>> log.txt",
  };
  for (const char* command : commands) {
    SCOPED_TRACE(command);
    for (const bool trusted : {false, true}) {
      SCOPED_TRACE(trusted ? "trusted" : "asked");
      if (trusted) setenv("CORVIL_TRUST_COMMANDS", "1", 1);
      std::remove((dir_.path + "/log.txt").c_str());
      // The refusal waits for a key (x), as after a no; then Right moves on from link 2.
      Start("<Enter><dump>x<Right>y");
      Open(CommandPage(247, command));
      viewer::RunViewer(0, "");
      unsetenv("CORVIL_TRUST_COMMANDS");
      EXPECT_EQ(LogLines(), 0);
      EXPECT_EQ(Selected(), 3);
      const std::string dumps = Dumps();
      EXPECT_NE(dumps.find("║ Command refused (control character). Any key to return.."),
                std::string::npos);
      EXPECT_EQ(dumps.find("Run:"), std::string::npos);
    }
  }
  Start("<Enter><dump>x");
  Open(CommandPage(248, "rm -rf DIR{x 00}{x 01}{x 00} --help"));
  viewer::RunViewer(0, "");
  EXPECT_TRUE(testsupport::MatchesGolden("viewer_run_refused", Dumps()));
}

TEST_F(CommandLinks, TheShellReceivesTheGlyphsTheQuestionShows) {
  // Code page 437 0x82 0xE1 0xFE are é ß ■. The blanks in front, which the command processor
  // skips, are not shown either.
  Start("<Enter><dump>y");
  Open(CommandPage(249, "{R 3 sp}printf %s '{x 82}{x E1}{x FE}' > out.txt"));
  viewer::RunViewer(0, "");
  EXPECT_EQ(testsupport::ReadHostFile(dir_.path + "/out.txt"), "\xC3\xA9\xC3\x9F\xE2\x96\xA0");
  EXPECT_NE(Dumps().find("║ Run: printf %s 'éß■' > out.txt (Y/N)?"), std::string::npos);
}

TEST_F(CommandLinks, TheQuestionHasItsOwnColours) {
  // Links, selected link, text and frame all blue on blue, in colour and on a monochrome
  // display all dark (0x08, no display): the question stays black on light grey, the reverse on
  // monochrome.
  viewer::PageAttributes hidden = fixture::Window(10, 5, 70, 15);
  hidden.frameColour = hidden.textColour = hidden.linkColour = hidden.currentLinkColour = 0x11;
  hidden.monoFrameColour = hidden.monoTextColour = hidden.monoLinkColour =
      hidden.monoCurrentLinkColour = 0x08;
  std::string dumps;
  for (const bool mono : {false, true}) {
    SCOPED_TRACE(mono ? "monochrome" : "colour");
    Start("<Enter><dump>n", mono);
    Open(CommandPage(249, "rm -rf ~/important", hidden));
    viewer::RunViewer(0, "");
    dumps += Dumps();
  }
  EXPECT_TRUE(testsupport::MatchesGolden("viewer_run_question_colours", dumps));
}

TEST_F(CommandLinks, KeysTypedAheadNeverAnswerTheQuestion) {
  // A key typed at a key-waiting test (<poll 1>: here the flush when the question is shown) was
  // pressed before the question showed and is dropped; the script then ends, which answers no.
  struct Case {
    const char* keys;
    int ran;
  };
  const Case cases[] = {
      {"<Enter>y", 1},
      {"<Enter><poll 1>y", 0},
      {"<Enter><poll 1>y<poll 1>y", 0},
      {"<Enter><poll 1>yy", 1},  // the second y is pressed while the question shows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    std::remove((dir_.path + "/log.txt").c_str());
    Start(c.keys);
    Open(CommandPage(249, "echo a >> log.txt"));
    viewer::RunViewer(0, "");
    EXPECT_EQ(LogLines(), c.ran);
  }
}

TEST_F(CommandLinks, AskedOncePerFileAndRun) {
  // The second run of the same command in the same file is not asked again.
  Start("<Enter>y<Enter><Right>");
  Open(CommandPage(249, "echo a >> log.txt"));
  viewer::RunViewer(0, "");
  EXPECT_EQ(LogLines(), 2);
  EXPECT_EQ(Selected(), 2);  // the Right after the second run was not taken by a question

  // Another file with the same command is asked again.
  std::remove((dir_.path + "/log.txt").c_str());
  testsupport::StartKeys("<Enter>n<Right>");
  Open(CommandPage(249, "echo a >> log.txt"), "other.hlp");
  viewer::RunViewer(0, "");
  EXPECT_EQ(LogLines(), 0);
}

TEST_F(CommandLinks, MissingCommandProcessorAndEsc) {
  // The processor's path is asked for; Esc runs nothing, which counts as a failure (a wait).
  Start("<Enter>y<dump><Esc><Right>");
  console::Console().commandProcessor.Assign("C:\\NO\\SUCH\\SHELL");
  Open(CommandPage(249, "echo a >> log.txt"));
  viewer::RunViewer(0, "");
  EXPECT_EQ(LogLines(), 0);
  EXPECT_EQ(Selected(), 1);
  EXPECT_NE(fixture::Dumps().find("Enter full pathname for COMMAND.COM, or <Esc> to cancel:"),
            std::string::npos);
}

TEST_F(CommandLinks, TrustedCommandsAreNotAsked) {
  setenv("CORVIL_TRUST_COMMANDS", "1", 1);
  Start("<Enter><Right>");
  Open(CommandPage(249, "echo a >> log.txt"));
  viewer::RunViewer(0, "");
  EXPECT_EQ(LogLines(), 1);
  EXPECT_EQ(Selected(), 2);
}

TEST_F(CommandLinks, CommandPromptAndShell) {
  // Code 250: the prompt in the page window; Esc at the command line returns to the page.
  Start("<Enter><dump><Esc><dump>");
  Open(fixture::OneCategory(
      {TextPage("Shell", "{L 255 250}DOS prompt{/L}", fixture::Window(10, 5, 70, 15))}));
  viewer::RunViewer(0, "");
  EXPECT_TRUE(testsupport::MatchesGolden("viewer_dos_prompt", Dumps()));
  // A typed command runs without a question.
  Start("<Enter>echo b >> log.txt<Enter>x");
  Open(fixture::OneCategory({TextPage("Shell", "{L 255 250}DOS prompt{/L}")}));
  viewer::RunViewer(0, "");
  EXPECT_EQ(LogLines(), 1);
}

TEST_F(CommandLinks, TheCommandLineIsNeverHidden) {
  // Code 250's line keeps the selected link's colour unless that colour hides its text.
  struct Case {
    uint8_t colour;  // the selected link's colour (the monochrome one on a monochrome display)
    bool mono;
    uint8_t shown;  // the attribute of the line's text
  };
  const Case cases[] = {
      {0x1E, false, 0x1E}, {0x70, false, 0x70}, {0x11, false, 0x70}, {0x99, false, 0x70},
      {0x9B, false, 0x9B}, {0x07, true, 0x07},  {0x08, true, 0x70},  {0x80, true, 0x70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int{c.colour} << (c.mono ? " mono" : ""));
    viewer::PageAttributes attributes = fixture::Window(10, 5, 70, 15);
    (c.mono ? attributes.monoCurrentLinkColour : attributes.currentLinkColour) = c.colour;
    Start("<Enter><dump><Esc>", c.mono);
    Open(fixture::OneCategory({TextPage("Shell", "{L 255 250}DOS prompt{/L}", attributes)}));
    viewer::RunViewer(0, "");
    // Row 1 of the window (screen row 6) holds " DOS command, or <Enter> for shell"; a dump is
    // 25 rows of text, a "--" line, then 25 rows of attributes, two hex digits a cell.
    const std::string dump = Dumps();
    const std::size_t attributeRows = dump.find("\n--\n");
    ASSERT_NE(attributeRows, std::string::npos);
    std::size_t at = attributeRows + 4;
    for (int row = 1; row < 6; ++row) at = dump.find('\n', at) + 1;
    const std::string cell = dump.substr(at + 2 * (12 - 1), 2);
    EXPECT_EQ(std::stoi(cell, nullptr, 16), c.shown) << cell;
  }
}

TEST_F(CommandLinks, KeysTypedAheadNeverReachTheCommandPrompts) {
  const fixture::File shell =
      fixture::OneCategory({TextPage("Shell", "{L 255 250}DOS prompt{/L}")});
  // An Enter typed ahead of the code-250 prompt would start the shell with an empty line.
  // (The last keys end the shell that the Enter would start.)
  Start("<Enter><poll 1><Enter>echo b >> log.txt<Enter>x<Enter>exit<Enter>");
  Open(shell);
  viewer::RunViewer(0, "");
  EXPECT_EQ(LogLines(), 1);
  std::string dumps = Dumps();
  EXPECT_EQ(dumps.find("DOS shell - type EXIT to return"), std::string::npos);
  // At the shell's own prompt a typed-ahead q would become part of the line.
  std::remove((dir_.path + "/log.txt").c_str());
  Start("<Enter><Enter><poll 1>qecho c >> log.txt<Enter>exit<dump><Enter><Esc>");
  Open(shell);
  viewer::RunViewer(0, "");
  EXPECT_EQ(LogLines(), 1);
  dumps = Dumps();
  EXPECT_NE(dumps.find(" >exit"), std::string::npos);
  EXPECT_EQ(dumps.find("qecho"), std::string::npos);
}

TEST_F(CommandLinks, PrintLinksPrintTheirScope) {
  // Codes 252, 253, 254: all pages, the category, the page shown.
  struct Case {
    int code;
    std::vector<std::string> printed;
    std::vector<std::string> notPrinted;
  };
  const Case cases[] = {
      {252, {"Alpha text", "Beta text", "Gamma text"}, {}},
      {253, {"Alpha text", "Beta text"}, {"Gamma text"}},
      {254, {"Alpha text"}, {"Beta text", "Gamma text"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string printer = dir_.path + "/printer.txt";
    std::remove(printer.c_str());
    setenv("CORVIL_PRINTER", printer.c_str(), 1);
    Start("<Enter>");
    fixture::File file;
    file.categories = {
        {"ONE",
         {TextPage("A", "Alpha text {L 255 " + std::to_string(c.code) + "}Print{/L}"),
          TextPage("B", "Beta text")}},
        {"TWO", {TextPage("C", "Gamma text")}},
    };
    Open(file);
    viewer::RunViewer(0, "");
    unsetenv("CORVIL_PRINTER");
    const std::string out = testsupport::ReadHostFile(printer);
    for (const std::string& text : c.printed) EXPECT_NE(out.find(text), std::string::npos) << text;
    for (const std::string& text : c.notPrinted)
      EXPECT_EQ(out.find(text), std::string::npos) << text;
  }
}

}  // namespace
