// Links that run DOS commands (special codes 246..250), with the question asked before a
// link's command runs for the first time.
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

  // A page whose first link runs command with code, followed by two ordinary links.
  static fixture::File CommandPage(int code, const std::string& command) {
    return fixture::OneCategory({TextPage(
        "Commands", "{L 255 " + std::to_string(code) + "}[" + command +
                        "]Run it{/L}\n{L 1 1}Second{/L}\n{L 1 1}Third{/L}",
        fixture::Window(10, 5, 70, 15))});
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
      {246, "echo a >> log.txt", "<Enter>y<Right>", 1, 2},           // waits, next link
      {247, "echo a >> log.txt", "<Enter>y<Right>", 1, 3},           // no wait, next link
      {247, "echo a >> log.txt; exit 3", "<Enter>y<Right>", 1, 2},   // failed: waits
      {248, "echo a >> log.txt", "<Enter>y<Right>", 1, 1},           // waits, stays
      {249, "echo a >> log.txt", "<Enter>y<Right>", 1, 2},           // no wait, stays
      {249, "echo a >> log.txt; exit 1", "<Enter>y<Right>", 1, 1},   // failed: waits
      {249, "echo a >> log.txt", "<Enter>Y<Right>", 1, 2},           // capital Y
      {247, "echo a >> log.txt", "<Enter>n<Right>", 0, 2},           // not run: as a failure
      {249, "echo a >> log.txt", "<Enter>N<Right>", 0, 1},
      {249, "echo a >> log.txt", "<Enter><Esc><Right>", 0, 1},       // Esc answers no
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

TEST_F(CommandLinks, TheQuestionShowsTheWholeCommand) {
  Start("<Enter><dump>n<dump>x");
  Open(CommandPage(248, "rm -rf ~/important"));
  viewer::RunViewer(0, "");
  EXPECT_TRUE(testsupport::MatchesGolden("viewer_run_question", Dumps()));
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
    for (const std::string& text : c.notPrinted) EXPECT_EQ(out.find(text), std::string::npos) << text;
  }
}

}  // namespace
