// Damaged files driven through the key loop: every file is refused at open or shown and
// navigated without leaving the engine's tables (the sanitizer builds check the memory).
#include <gtest/gtest.h>

#include <random>

#include "viewer/session.h"
#include "viewer/viewer.h"

namespace {

using fixture::TextPage;
using HostileFiles = fixture::ViewerSession;

fixture::File Sample() {
  fixture::File file;
  file.categories = {
      {"ONE",
       {TextPage("Links",
                 "{L 1 2}Two{/L} {L 2 0}Other{/L}\n{C 1 1}{L 0 + 3}Keep{/L}\n"
                 "{R 5 -}{L 255 200}Function{/L}{S 3}Stage {L 1 1}Back{/L}",
                 fixture::Window(5, 3, 60, 15)),
        TextPage("Two", "{L 1 1}Up{/L} {L 1 3}Three{/L}", fixture::Window(10, 5, 50, 12, 1)),
        TextPage("Three", "End {L 255 0}Go back{/L}")}},
      {"TWO", {TextPage("Other", "{L 1 1}Home{/L}\n{L 1 2}Two{/L}")}},
  };
  return file;
}

TEST_F(HostileFiles, MutatedFilesAreRefusedOrBrowsedSafely) {
  const std::string good = fixture::Build(Sample());
  std::mt19937 random(20261220);
  // Keys that move, page, jump and go back; no Enter (links are followed in other tests).
  const char* keys[] = {"<Down>", "<Up>",   "<Left>",   "<Right>",  "<Home>", "<End>",
                        "<PgDn>", "<PgUp>", "<C-PgDn>", "<C-PgUp>", "<F1>",   "<BS>",
                        "<A-F1>", "<C-F1>", "T",        "O",        "K",      "B"};
  int opened = 0;
  for (int round = 0; round < 1000; ++round) {
    std::string bytes = good;
    const int changes = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < changes; ++i) {
      const std::size_t at = random() % bytes.size();
      switch (random() % 4) {
        case 0:
          bytes[at] = static_cast<char>(random() % 256);
          break;
        case 1:
          bytes[at] = static_cast<char>("\x00\x01\x02\x0D\xFF"[random() % 5]);
          break;
        case 2:
          bytes.resize(std::max<std::size_t>(at, 1));
          break;
        default:
          bytes.insert(at, std::string(1 + random() % 40, static_cast<char>(random())));
      }
    }
    // After the script every read gives Esc, which closes messages and the path prompt.
    std::string script;
    for (int k = 0; k < 12; ++k) script += keys[random() % std::size(keys)];
    SCOPED_TRACE(round);
    Start(script);
    testsupport::WriteHostFile("bad.hlp", bytes);
    std::string name = "bad.hlp";
    viewer::OpenHelpFile(name);
    if (!viewer::Engine().helpFileOpen) continue;
    ++opened;
    viewer::RunViewer(0, "");
    const viewer::ViewerEngine& e = viewer::Engine();
    EXPECT_LE(e.linkCount, viewer::maxLinks);
    EXPECT_LE(e.bodyLength, viewer::maxTextPart);
    EXPECT_GE(e.x1, 1);
    EXPECT_LE(e.x2, 80);
    EXPECT_LE(e.y2, 25);
  }
  // Most mutations leave a file that still opens: the loop above did browse.
  EXPECT_GT(opened, 100);  // about one in seven
}

}  // namespace
