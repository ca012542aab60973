/*
 * Opens help files written to disk and checks what the viewer engine holds afterwards, along with
 * the messages and prompts that appear when a file or page cannot be used. Tests on the fixture
 * first call Start with a script of keys, then write and open a file, and only then fetch pages or
 * run the viewer. The script has to be set beforehand because the open itself may wait for keys at
 * a message or prompt. Results are read from the shared engine, the dumped screens and the file
 * name, which the open may change. The final test starts the viewer in a child process with
 * limited memory.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "viewer/session.h"
#include "viewer/viewer.h"

namespace {

using fixture::Dumps;
using fixture::TextPage;
using Loader = fixture::ViewerSession;

// Five pages in all: INTRO owns page 1, KEYS 2 to 4 and END page 5. The last page has its own
// window, different from the file's, so a test can tell which of the two is in effect.
fixture::File ThreeCategories() {
  fixture::File file;
  file.x1 = 3;
  file.y1 = 2;
  file.x2 = 70;
  file.y2 = 20;
  file.categories = {
      {"INTRO", {TextPage("Intro", "Welcome")}},
      {"KEYS", {TextPage("K1", "One"), TextPage("K2", "Two"), TextPage("K3", "Three")}},
      {"END", {TextPage("Last", "{L 1 1}The end{/L} {C 3 4}x", fixture::Window(9, 8, 30, 12, 1))}},
  };
  return file;
}

TEST_F(Loader, OpensWithFreshNavigationAndFetchesPages) {
  Start("");
  Open(ThreeCategories());
  // A reference to the engine and not a copy, so the checks after FetchPage see the new page's
  // values through it.
  const viewer::ViewerEngine& e = viewer::Engine();
  EXPECT_EQ(e.categoryCount, 3);
  EXPECT_EQ(e.pageCount, 5);
  // Before a page is fetched, the window is the one from the file header; fetching page 5 replaces
  // it further down.
  EXPECT_EQ((std::vector<int>{e.x1, e.y1, e.x2, e.y2}), (std::vector<int>{3, 2, 70, 20}));
  EXPECT_EQ(e.firstPage[1], 1);
  EXPECT_EQ(e.firstPage[2], 2);
  EXPECT_EQ(e.firstPage[3], 5);
  EXPECT_EQ(e.navigation.categoryPage[2], 2);
  EXPECT_EQ(e.navigation.pageLink[5], 1);
  EXPECT_EQ(e.navigation.currentCategory, 1);
  for (int slot = 1; slot <= viewer::historySize; ++slot) {
    EXPECT_EQ(e.navigation.history[static_cast<std::size_t>(slot)],
              (viewer::HistoryEntry{1, 0, 0}));
  }
  EXPECT_EQ(e.navigation.historyIndex, 1);

  // The last page ends at the category table.
  uint32_t length = 0;
  viewer::FetchPage(5, length);
  EXPECT_FALSE(e.readError);
  // The title is five bytes with a zero in front, so the expected string needs its length; without
  // it the literal would end at once.
  EXPECT_EQ(e.pageTitle.View(), std::string("\0Last", 5));
  EXPECT_EQ(length, e.bodyLength);
  // The three zeros at the end are the page's final stage end with delay 0, which stays part of
  // the body.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(e.pageBuffer.data()), length),
            fixture::Body("{L 1 1}The end{/L} {C 3 4}x") + std::string("\0\0\0", 3));
  EXPECT_EQ(e.linkCount, 1);
  // Links are stored from slot 1, and the slot after the last one is 0. The colour mark behind the
  // link must not be listed.
  EXPECT_EQ(e.linkStart[1], 1u);
  EXPECT_EQ(e.linkStart[2], 0u);
  EXPECT_EQ((std::vector<int>{e.x1, e.y1, e.x2, e.y2, e.borderStyle}),
            (std::vector<int>{9, 8, 30, 12, 1}));
  EXPECT_EQ(viewer::LinkText(1, false), "The end");

  struct Case {
    const char* name;
    uint8_t number;
  };
  // Names must match in full and in case: "KEY" and "keys" both give 0, meaning not found. SPECIAL
  // gives 255 although the file has no such category.
  for (Case c : {Case{"INTRO", 1}, Case{"END", 3}, Case{"SPECIAL", 255}, Case{"KEY", 0},
                 Case{"keys", 0}, Case{"", 0}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(viewer::FindCategory(c.name), c.number);
  }
}

// A zero colour attribute means "leave as it is", so page 1 has to be fetched before page 2 for
// there to be something to keep.
TEST_F(Loader, ZeroAttributesKeepTheColoursInEffect) {
  viewer::PageAttributes keep = fixture::Window(1, 1, 80, 25);
  keep.frameColour = 0;
  keep.textColour = 0x4F;
  keep.linkColour = 0;
  keep.currentLinkColour = 0;
  keep.monoTextColour = 0;
  viewer::PageAttributes first = fixture::Window(1, 1, 80, 25);
  first.frameColour = 0x31;
  first.monoTextColour = 0x70;
  for (bool mono : {false, true}) {
    SCOPED_TRACE(mono ? "monochrome" : "colour");
    Start("", mono);
    Open(fixture::OneCategory({TextPage("A", "a", first), TextPage("B", "b", keep)}));
    uint32_t length = 0;
    viewer::FetchPage(1, length);
    viewer::FetchPage(2, length);
    const viewer::ViewerEngine& e = viewer::Engine();
    // In monochrome the 0x4F of page 2 is ignored: its monochrome text colour is 0, so 0x70 from
    // page 1 stays.
    if (mono) {
      EXPECT_EQ(e.frameColour, 0x07);
      EXPECT_EQ(e.textColour, 0x70);  // kept from page 1
      EXPECT_EQ(e.currentLinkColour, 0x70);
    } else {
      EXPECT_EQ(e.frameColour, 0x31);  // kept from page 1
      EXPECT_EQ(e.textColour, 0x4F);
      EXPECT_EQ(e.linkColour, 0x1E);
    }
  }
}

TEST_F(Loader, NotValidMessageThenThePrompt) {
  // The first dump records the message and Esc closes it; the second records the path prompt and
  // Esc gives up there.
  Start("<dump><Esc><dump><Esc>");
  std::string bytes = fixture::Build(ThreeCategories());
  bytes[2] = '2';  // HH2
  testsupport::WriteHostFile("old.hlp", bytes);
  std::string name = "old.hlp";
  viewer::OpenHelpFile(name);
  EXPECT_FALSE(viewer::Engine().helpFileOpen);
  EXPECT_TRUE(testsupport::MatchesGolden("viewer_not_valid", Dumps()));
}

TEST_F(Loader, DamagedHeadersAreRefusedLikeAWrongMagic) {
  const std::string good = fixture::Build(ThreeCategories());
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Overwrites as many bytes as the patch has, so the file keeps its length and later offsets stay
  // valid. A string view made from a literal ends at its first zero byte, which is why patches
  // that start with zero are passed as strings with a length.
  auto with = [&](std::size_t at, std::string_view patch) {
    std::string b = good;
    b.replace(at, patch.size(), patch);
    return b;
  };
  // The table offset is stored at byte 10 of the header. Each first page takes two bytes, so
  // tableOffset + 2 is that of the second category; setting it to 6 puts it above the third
  // category's 5.
  const uint32_t tableOffset = viewer::GetU32(reinterpret_cast<const uint8_t*>(good.data()) + 10);
  const Case cases[] = {
      {"empty file", ""},
      {"shorter than the magic", "HH"},
      {"magic only", "HH1"},
      {"header cut short", good.substr(0, 17)},
      {"255 categories", with(7, "\xFF")},
      {"no categories", with(7, std::string(1, '\0'))},
      {"2001 pages", with(8, "\xD1\x07")},
      {"category table past the end", with(10, "\xF0\xFF\x00\x00")},
      {"page index past the end", with(14, "\xFF\xFF\xFF\x7F")},
      {"first pages out of order", with(tableOffset + 2, "\x06\x00")},
      {"first page 0", with(tableOffset, std::string("\0\0", 2))},
      {"tables cut off", good.substr(0, good.size() - 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start("<dump><Esc><dump><Esc>");
    testsupport::WriteHostFile("bad.hlp", c.bytes);
    std::string name = "bad.hlp";
    viewer::OpenHelpFile(name);
    EXPECT_FALSE(viewer::Engine().helpFileOpen);
    // A refused file must also be closed again, or each failed attempt would keep a file open.
    EXPECT_EQ(platform::OpenFileCount(), 0);
    // The message, then (after Esc) the path prompt.
    const std::string dump = Dumps();
    EXPECT_NE(dump.find("bad.hlp - Not a valid Corvil file"), std::string::npos);
    EXPECT_NE(dump.find("Help file not found.  Enter path\\filename:"), std::string::npos);
  }
}

// A typed name without an extension gets ".hlp". Only a dot in the last part counts as an
// extension, so the one in the directory SUB.V1 does not stop it from being added.
TEST_F(Loader, NamesTypedAtThePrompt) {
  const std::string bytes = fixture::Build(ThreeCategories());
  struct Case {
    const char* typed;
    const char* opened;
  };
  const Case cases[] = {
      {"DEMO", "DEMO.hlp"},
      {"DEMO.TXT", "DEMO.TXT"},
      {"SUB.V1\\DEMO", "SUB.V1\\DEMO.hlp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Start(std::string(c.typed) + "<Enter>");
    std::filesystem::create_directory("sub.v1");
    testsupport::WriteHostFile("demo.hlp", bytes);
    testsupport::WriteHostFile("demo.txt", bytes);
    testsupport::WriteHostFile("sub.v1/demo.hlp", bytes);
    // This file does not exist, which is what brings up the prompt. The open then replaces the
    // name with the one that worked.
    std::string name = "missing.hlp";
    viewer::OpenHelpFile(name);
    EXPECT_TRUE(viewer::Engine().helpFileOpen);
    EXPECT_EQ(name, c.opened);
    // The prompt is gone: the screen is the saved blank one.
    EXPECT_EQ(testsupport::ScreenRowText(11), std::string(80, ' '));
  }
  // A wrong name beeps and asks again; Esc gives up with the prompt left on the screen.
  Start("nothere<Enter><Esc>");
  std::string name = "missing.hlp";
  viewer::OpenHelpFile(name);
  EXPECT_FALSE(viewer::Engine().helpFileOpen);
  EXPECT_NE(testsupport::ScreenRowText(11).find("Help file not found."), std::string::npos);
}

TEST_F(Loader, MissingDirectoryFallsBackToTheLocalFile) {
  Start("");
  testsupport::WriteHostFile("demo.hlp", fixture::Build(ThreeCategories()));
  // With no keys in the script, nothing can be typed at a prompt, so the open has to find the file
  // by dropping the directory itself.
  std::string name = "C:\\NOWHERE\\AT\\ALL\\DEMO.HLP";
  viewer::OpenHelpFile(name);
  EXPECT_TRUE(viewer::Engine().helpFileOpen);
  EXPECT_EQ(name, "DEMO.HLP");
}

TEST_F(Loader, UnreadablePagesReportAnError) {
  // Two pages; the second record is damaged through its index entry.
  const fixture::File file =
      fixture::OneCategory({TextPage("One", "first"), TextPage("Two", "second")});
  const std::string good = fixture::Build(file);
  const uint8_t* g = reinterpret_cast<const uint8_t*>(good.data());
  const uint32_t indexOffset = viewer::GetU32(g + 14);
  const uint32_t tableOffset = viewer::GetU32(g + 10);
  // Replaces the second page's index entry; entries are four bytes each, so it lies 4 bytes into
  // the index.
  auto entry = [&](uint32_t value) {
    std::string b = good;
    uint8_t bytes[4];
    viewer::PutU32(bytes, value);
    b.replace(indexOffset + 4, 4, reinterpret_cast<const char*>(bytes), 4);
    return b;
  };
  struct Case {
    const char* name;
    std::string bytes;
    int page;
  };
  // A record ends where the next one starts, and the last ends at the category table. So
  // tableOffset - 12 leaves page 2 just 12 bytes, and a huge entry for page 2 moves the end of
  // page 1 far past the file, which is why that row fetches page 1.
  const Case cases[] = {
      {"page 0", good, 0},
      {"page past the count", good, 3},
      {"record that ends before it starts", entry(tableOffset + 1), 2},
      {"record shorter than its attributes", entry(tableOffset - 12), 2},
      {"record past the end of the file", entry(0xFFFFFF00), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start("<dump><Esc>");
    testsupport::WriteHostFile("pages.hlp", c.bytes);
    std::string name = "pages.hlp";
    viewer::OpenHelpFile(name);
    // Index entries are not checked when the file is opened, so the damage shows only at the
    // fetch.
    ASSERT_TRUE(viewer::Engine().helpFileOpen);
    // A value that no row expects, so the 0 below proves that a failed fetch writes the length.
    uint32_t length = 99;
    viewer::FetchPage(static_cast<uint16_t>(c.page), length);
    EXPECT_TRUE(viewer::Engine().readError);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(viewer::Engine().linkCount, 0);
    EXPECT_NE(Dumps().find("Error reading help file"), std::string::npos);
  }
  // A record longer than 5013 bytes is refused as well.
  std::string longText(6000, 'x');
  fixture::Page big = TextPage("Big", longText);
  Start("<Esc>");
  testsupport::WriteHostFile("big.hlp", fixture::Build(fixture::OneCategory({big})));
  std::string name = "big.hlp";
  viewer::OpenHelpFile(name);
  ASSERT_TRUE(viewer::Engine().helpFileOpen);
  // RunViewer ends at once after the read error, without a new result.
  viewer::Engine().viewerResult.Assign("?");
  viewer::RunViewer(0, "");
  EXPECT_TRUE(viewer::Engine().readError);
  EXPECT_EQ(std::string(viewer::Engine().viewerResult.View()), "?");
}

TEST_F(Loader, HostileWindowsAndTooManyLinksStayInsideTheTables) {
  // A window with x2 < x1 and rows beyond the screen, 90 links: drawn inside the screen, and
  // only the first 80 links are selectable.
  viewer::PageAttributes wild = fixture::Window(70, 20, 5, 200);
  std::string body;
  for (int i = 0; i < 90; ++i) body += "{L 1 1}L{/L}";
  // End moves to the last link that can be selected, which must be number 80 and not 90.
  Start("<End><dump>");
  Open(fixture::OneCategory({TextPage("Wild", body, wild)}));
  viewer::RunViewer(0, "");
  const viewer::ViewerEngine& e = viewer::Engine();
  EXPECT_EQ(e.linkCount, 80);
  EXPECT_EQ(Selected(), 80);
  EXPECT_LE(e.x2, 80);
  EXPECT_LT(e.x1, e.x2);
  EXPECT_LE(e.y2, 25);
  EXPECT_LT(e.y1, e.y2);
}

}  // namespace

namespace {

TEST(ViewerStart, TooLittleMemoryForTheTablesEndsTheProgram) {
  // In this style the child runs the test program again from the start, so it does not inherit
  // engine state from earlier tests.
  testing::FLAGS_gtest_death_test_style = "threadsafe";
  // Standard output goes to standard error, where the death test reads the message.
  auto startWithFree = [](uint32_t free) {
    dup2(2, 1);
    testsupport::StartKeys("");
    // What is already in use out of 640 KB. Setting the limit to this plus the wanted amount
    // leaves exactly that much free: with 500 KB free, 140 KB is claimed.
    const uint32_t claimed = 640 * 1024 - platform::FreeMemory();
    platform::SetMemoryLimit(claimed + free);
    // The exit code tells the two outcomes apart: 0 means that start-up ended the program itself,
    // and 5 is reached only if this call returns. One byte less than engineTableBytes must give
    // the first, the exact size the second.
    viewer::InitViewer();
  };
  // Too little: the message, and the program ends with 0 as it always does.
  EXPECT_EXIT(
      {
        startWithFree(viewer::engineTableBytes - 1);
        std::exit(5);
      },
      testing::ExitedWithCode(0), "Not enough memory to run program\\.");
  // Just enough: start-up goes on.
  EXPECT_EXIT(
      {
        startWithFree(viewer::engineTableBytes);
        std::exit(5);
      },
      testing::ExitedWithCode(5), "");
}

}  // namespace
