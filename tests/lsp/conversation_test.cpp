// A scripted conversation with the server over real compiles of two small sources: each
// message of tests/lsp/conversation.txt (lines "> ...") goes in, and what the server writes
// back must be exactly the lines "< ..." after it. ROOT stands for the fixture's folder.
// CORVIL_UPDATE_GOLDEN=1 writes the answers of this run into the script instead (review them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include "lsp/check.h"
#include "lsp/message.h"
#include "lsp/server.h"
#include "support/golden.h"

namespace lsp {
namespace {

const char* const mainSource =
    "!. The main source\n"
    "!!KIT=\"Corvil\"\n"
    "!DEFINE FULL\n"
    "!CATEGORY=Contents \"  Start  \"\n"
    "!COLORS 31 23 30 94 7 7 15 112\n"
    "See ~(Keys)the keys~ and ~(keys,2)more~, ~C(30)yellow~C(0).\n"
    "!IF FULL\n"
    "Made by !!(KIT).\n"
    "!ENDIF\n"
    "!INCLUDE part\n";
const char* const partSource =
    "!CATEGORY=Keys \"  Keys  \"\n"
    "Esc leaves.\n"
    "!PAGE 2 \"  More keys  \"\n"
    "Back to ~(CONTENTS)the start~.\n";

std::string Replaced(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

TEST(Conversation, AnswersEveryMethodExactly) {
  testsupport::TempDir dir = testsupport::EnterTempDir();
  const std::string root = NormalPath(".");
  std::ofstream("main.hls") << mainSource;
  std::ofstream("part.hls") << partSource;
  // A source of the folder that nothing opens or includes: found by workspace/symbol alone.
  std::ofstream("other.hls") << "!CATEGORY=Keyboard \"  The keyboard  \"\n";

  std::mutex mutex;
  std::vector<std::string> written;
  Server server({CheckSource,
                 [&](const std::string& framed) {
                   MessageReader reader;
                   FeedBytes(reader, framed);
                   std::string body, problem;
                   EXPECT_EQ(NextMessage(reader, body, problem), ReadResult::Message);
                   const std::lock_guard lock(mutex);
                   written.push_back(Replaced(body, root, "ROOT"));
                 },
                 0, "1.0"});

  const std::string scriptPath = CORVIL_SOURCE_DIR "/tests/lsp/conversation.txt";
  std::ifstream in(scriptPath);
  ASSERT_TRUE(in) << scriptPath;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  const bool update = std::getenv("CORVIL_UPDATE_GOLDEN") != nullptr;
  std::vector<std::string> rewritten;
  bool running = true;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].starts_with("> ")) {
      if (!lines[i].starts_with("< ")) rewritten.push_back(lines[i]);
      continue;
    }
    rewritten.push_back(lines[i]);
    SCOPED_TRACE(lines[i]);
    ASSERT_TRUE(running) << "a message after exit";
    {
      const std::lock_guard lock(mutex);
      written.clear();
    }
    running = server.HandleMessage(Replaced(lines[i].substr(2), "ROOT", root));
    server.WaitIdle();
    std::vector<std::string> expected;
    for (std::size_t j = i + 1; j < lines.size() && lines[j].starts_with("< "); ++j) {
      expected.push_back(lines[j].substr(2));
    }
    const std::lock_guard lock(mutex);
    for (const std::string& body : written) rewritten.push_back("< " + body);
    if (!update) {
      EXPECT_EQ(written, expected);
    }
  }
  EXPECT_FALSE(running) << "the script ends with exit";
  EXPECT_EQ(server.ExitCode(), 0);
  if (update) {
    std::ofstream out(scriptPath);
    for (const std::string& line : rewritten) out << line << '\n';
  }
  testsupport::LeaveTempDir(dir);
}

}  // namespace
}  // namespace lsp
