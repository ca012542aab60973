/*
 * Checks the reading and writing of compiled help files, from single marks in a page body up to
 * page records, tables and the file header. Most tests run a table of small cases against literal
 * results; bodies come from the fixture notation, or from raw bytes where a mark has to be cut
 * short. Body tests turn the walk's events into one string, so a failure shows the whole sequence.
 * Encoders are checked by decoding their output, and for some fields by the exact bytes too, as a
 * round trip alone would miss an error made alike on both sides. Positions in a body count from 1,
 * offsets in a record from 0.
 */
#include "format/help_format.h"

#include <gtest/gtest.h>

#include <string>

#include "support/golden.h"
#include "viewer/fixture.h"

namespace {

using viewer::BodyEvent;
using viewer::BodyEventKind;

// The span points into the string and copies nothing, so the string must outlive each use of it. A
// temporary, as in the record length checks further down, lasts only until the end of the full
// expression it stands in.
std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Events in a compact form: A (character), | (line break), col(a,m), open(c,p) or open(c,+,p)
// with its position, close, rep(n,ch), stage(x).
std::string Describe(const std::string& body, bool* truncated = nullptr) {
  std::string out;
  // The walk object carries the state between calls: where the next event starts, whether a link
  // is open and whether a mark was cut off. The same byte 1 opens or closes a link depending on
  // that state.
  viewer::BodyWalk walk = viewer::StartBodyWalk(Bytes(body));
  BodyEvent e;
  // The loop ends in the same way at the end of the body and at a cut-off mark, so the flag has to
  // be read after it to tell the two apart.
  while (viewer::NextBodyEvent(walk, e)) {
    switch (e.kind) {
      case BodyEventKind::Character:
        out += static_cast<char>(e.character);
        break;
      case BodyEventKind::LineBreak:
        out += "|";
        break;
      case BodyEventKind::Colour:
        out += "col(" + std::to_string(e.colour) + "," + std::to_string(e.monoColour) + ")";
        break;
      case BodyEventKind::LinkOpen:
        out += "open(" + std::to_string(e.category) + (e.keepScreen ? ",+," : ",") +
               std::to_string(e.page) + ")@" + std::to_string(e.position);
        break;
      case BodyEventKind::LinkClose:
        out += "close";
        break;
      case BodyEventKind::Repeat:
        // The repeated character goes in as the raw byte, not as a number: a repeat of byte 1
        // gives "rep(4," followed by the byte 1 itself.
        out += "rep(" + std::to_string(e.count) + "," + static_cast<char>(e.character) + ")";
        break;
      case BodyEventKind::StageEnd:
        out += "stage(" + std::to_string(e.delay) + ")";
        break;
    }
  }
  // A caller that does not care about truncation passes nothing, and the null pointer is skipped
  // here.
  if (truncated) *truncated = walk.truncated;
  return out;
}

TEST(BodyWalker, HandMadeBodies) {
  struct Case {
    const char* name;
    std::string body;
    std::string events;
  };
  // Bytes 0, 1 and 2 start marks only where no argument is due. "a{L 1 1}T{/L}b" is the bytes a 1
  // 1 1 T 1 b: the first 1 opens the link at position 2, the next two are category and page, and
  // the 1 after T closes it. "A{S 9}B" is A 0 0 9 CR B, and the CR belongs to the stage end, so no
  // "|" appears.
  const Case cases[] = {
      {"plain lines", fixture::Body("Ab\ncd"), "Ab|cd"},
      {"colour value 1 is no link", fixture::Body("{C 1 1}A{C 0 0}B"), "col(1,1)Acol(0,0)B"},
      {"colour value 1 inside a link", fixture::Body("{L 2 1}x{/L}{C 1 7}y"),
       "open(2,1)@1xclosecol(1,7)y"},
      {"keep-screen link", fixture::Body("{L 3 + 2}Go{/L}"), "open(3,+,2)@1Goclose"},
      {"category and page bytes of 1 are arguments", fixture::Body("a{L 1 1}T{/L}b"),
       "aopen(1,1)@2Tcloseb"},
      {"keep-screen link to page 1", fixture::Body("{L 1 + 1}T{/L}"), "open(1,+,1)@1Tclose"},
      {"repeat inside a link", fixture::Body("{L 0 5}A{R 3 -}B{/L}"), "open(0,5)@1Arep(3,-)Bclose"},
      {"repeat of count 1 and of byte 1", std::string("\x00\x01Z\x00\x04\x01", 6),
       "rep(1,Z)rep(4,\x01)"},
      {"stage end skips the CR of the next line", fixture::Body("A{S 9}B"), "Astage(9)B"},
      {"two stage ends side by side", fixture::Body("A{S! 5}{S! 7}B"), "Astage(5)stage(7)B"},
      {"final stage end", fixture::Body("A\nB{S! 245}"), "A|Bstage(245)"},
      {"special link with its code", fixture::Body("{L 255 246}[DIR]Show{/L}"),
       "open(255,246)@1[DIR]Showclose"},
      {"second link's position", fixture::Body("{L 1 1}a{/L} {L 1 2}b{/L}"),
       "open(1,1)@1aclose open(1,2)@7bclose"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts as the opposite of the expected value, so the check below also fails if the flag is
    // never written. The next test starts with false for the same reason.
    bool truncated = true;
    EXPECT_EQ(Describe(c.body, &truncated), c.events);
    EXPECT_FALSE(truncated);
  }
}

TEST(BodyWalker, BodiesEndingInsideAMarkEndCleanly) {
  struct Case {
    const char* name;
    std::string body;
    std::string events;
  };
  // These literals need explicit lengths, because a string built from a plain literal stops at the
  // first zero byte, which is the very byte that starts a repeat or a stage end.
  const Case cases[] = {
      {"colour mark without arguments", std::string("A\x02", 2), "A"},
      {"colour mark with one argument", std::string("A\x02\x07", 3), "A"},
      {"repeat without count", std::string("A\x00", 2), "A"},
      {"repeat without character", std::string("A\x00\x05", 3), "A"},
      {"stage end without delay", std::string("A\x00\x00", 3), "A"},
      {"link without category", std::string("A\x01", 2), "A"},
      {"link without page", std::string("A\x01\x03", 3), "A"},
      {"keep-screen link without page", std::string("A\x01\x03\xFF", 4), "A"},
      {"link text without its closing mark", std::string("\x01\x03\x01xy", 5), "open(3,1)@1xy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool truncated = false;
    EXPECT_EQ(Describe(c.body, &truncated), c.events);
    // In this table the result "A" stands for a mark that was cut off and gave no event. The
    // unclosed link is different: its opening mark is complete, so its event and text are reported
    // and the body does not count as truncated.
    EXPECT_EQ(truncated, c.events == "A");
    // The walk stays inside the body: every event starts within it.
    for (const BodyEvent& e : viewer::WalkBody(Bytes(c.body))) {
      // Positions count from 1, so 0 is out of range and the size of the body is the last valid
      // value.
      EXPECT_GE(e.position, 1u);
      EXPECT_LE(e.position, c.body.size());
    }
  }
}

TEST(BodyWalker, LinkListHoldsAtMostEightyLinks) {
  std::string body;
  // 85 links are five more than the list holds; the surplus must be dropped from the end, which
  // the check of the first and last entries below confirms.
  for (int i = 0; i < 85; ++i) body += fixture::Body("{L 1 1}x{/L}");
  std::vector<uint32_t> links = viewer::FindLinks(Bytes(body));
  // An ASSERT, not an EXPECT: with a shorter list the access to element 79 below would read past
  // its end.
  ASSERT_EQ(links.size(), 80u);
  EXPECT_EQ(links[0], 1u);
  EXPECT_EQ(links[79], 79u * 5 + 1);  // five bytes per link
}

// Stepping by marks passes runs of plain bytes several at a time; it must see the same marks,
// at the same positions, with the same walk state, as stepping event by event. Each mark is
// put behind every run length up to 40 plain bytes of several kinds (bytes with bit 7 set,
// the lowest plain byte 3, CR), and bodies of random bytes cover marks as arguments.
TEST(BodyWalker, MarkStepsAgreeWithEventSteps) {
  // The final walk goes out through the reference parameter, so that the caller can compare the
  // end state as well as the marks. Plain characters and line breaks are filtered out, since
  // stepping by marks does not report them.
  auto marksByEvents = [](const std::string& body, viewer::BodyWalk& walk) {
    std::vector<BodyEvent> marks;
    walk = viewer::StartBodyWalk(Bytes(body));
    BodyEvent e;
    while (viewer::NextBodyEvent(walk, e)) {
      if (e.kind != BodyEventKind::Character && e.kind != BodyEventKind::LineBreak) {
        marks.push_back(e);
      }
    }
    return marks;
  };
  auto marksBySkips = [](const std::string& body, viewer::BodyWalk& walk) {
    std::vector<BodyEvent> marks;
    walk = viewer::StartBodyWalk(Bytes(body));
    BodyEvent e;
    while (viewer::NextBodyMark(walk, e)) marks.push_back(e);
    return marks;
  };
  std::vector<std::string> bodies;
  const std::string fillers[] = {"a", "\x03", "\r", "\x80", "\xFF", "\xFE\x7F", "\r\xFD"};
  // The last two entries lack arguments and take them from whatever follows. With one "a" as the
  // run, the lone 2 gives the body a 2 a 2: the first 2 takes "a" and the second 2 as its colours,
  // so there is one complete mark and no truncation.
  const std::string marks[] = {
      std::string("\x01\x05\x02x\x01", 5), std::string("\x01\x05\xFF\x02", 4),
      std::string("\x02\x01\x00", 3),      std::string("\x00\x04\x01", 3),
      std::string("\x00\x00\x09\r", 4),    std::string("\x00\x00\x09", 3),
      std::string("\x01\x05", 2),          std::string("\x02", 1)};
  for (const std::string& filler : fillers) {
    for (const std::string& mark : marks) {
      for (std::size_t lead = 0; lead <= 40; ++lead) {
        // A filler of two bytes can overshoot the wanted length, so the run is cut back to it; at
        // odd lengths it ends in the filler's first byte.
        std::string run;
        while (run.size() < lead) run += filler;
        run.resize(lead);
        // The second copy of the mark meets the state the first one left. After 1 5 FF 2 the link
        // is still open, so the next 1 closes it, 5 and FF are plain text, and the 2 starts a
        // colour mark that the end of the body cuts off.
        bodies.push_back(run + mark + run + mark);
      }
    }
  }
  // A fixed seed gives the same bodies in each run, so a failing body number can be reproduced.
  // The arithmetic is unsigned and wraps at 32 bits by definition.
  uint32_t seed = 12345;
  for (int i = 0; i < 300; ++i) {
    std::string body;
    for (int n = 0; n < 70; ++n) {
      seed = seed * 1103515245u + 12345u;
      // The upper half is used because the low bits of such a generator repeat after short
      // periods.
      uint32_t r = seed >> 16;
      // About a quarter of the bytes are forced to 0, 1 or 2 to make marks frequent; the others
      // may take any value. The first r is 54236, a multiple of 4; shifted right by 4 it is 3389,
      // and 3389 % 3 = 2, so the first body begins with a colour mark.
      body.push_back(static_cast<char>(r % 4 == 0 ? (r >> 4) % 3 : (r >> 4) % 256));
    }
    bodies.push_back(body);
  }
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    SCOPED_TRACE("body " + std::to_string(i) + ": " + testsupport::HexLines(bodies[i]));
    viewer::BodyWalk byEvents, bySkips;
    // This line also fills both walks, so it must come before the comparisons of their end states.
    EXPECT_EQ(marksBySkips(bodies[i], bySkips), marksByEvents(bodies[i], byEvents));
    EXPECT_EQ(bySkips.next, byEvents.next);
    EXPECT_EQ(bySkips.insideLink, byEvents.insideLink);
    EXPECT_EQ(bySkips.truncated, byEvents.truncated);
    std::vector<uint32_t> opens;
    for (const BodyEvent& e : marksByEvents(bodies[i], byEvents)) {
      // Mirrors the limit of the link list. The bodies here have at most 90 bytes and an opening
      // mark takes at least three, so the limit is not reached.
      if (e.kind == BodyEventKind::LinkOpen && opens.size() < 80) opens.push_back(e.position);
    }
    EXPECT_EQ(viewer::FindLinks(Bytes(bodies[i])), opens);
  }
}

TEST(LinkTextExtraction, HiddenArgumentsAndRepeats) {
  struct Case {
    const char* name;
    std::string body;
    std::string withArgument;
    std::string visible;
  };
  // Text in leading brackets is a hidden argument only for category 255 with codes 246 to 249, and
  // only if the bracket closes, the argument is not empty and visible text follows. If one of
  // these fails, both forms return the whole text, brackets included: "[DIR]" alone stays "[DIR]".
  const Case cases[] = {
      {"command with argument", fixture::Body("{L 255 246}[DIR]Show directory{/L}"), "DIR",
       "Show directory"},
      {"each command code", fixture::Body("{L 255 249}[ls -l]List{/L}"), "ls -l", "List"},
      {"empty argument keeps the brackets", fixture::Body("{L 255 248}[]Show{/L}"), "[]Show",
       "[]Show"},
      {"no visible text keeps the brackets", fixture::Body("{L 255 247}[DIR]{/L}"), "[DIR]",
       "[DIR]"},
      {"no closing bracket", fixture::Body("{L 255 246}[DIR Show{/L}"), "[DIR Show", "[DIR Show"},
      {"brackets in an ordinary link are text", fixture::Body("{L 2 1}[a]b{/L}"), "[a]b", "[a]b"},
      {"brackets with special code 250 are text", fixture::Body("{L 255 250}[a]b{/L}"), "[a]b",
       "[a]b"},
      {"repeat expands", fixture::Body("{L 0 0}A{R 4 =}B{/L}"), "A====B", "A====B"},
      {"keep-screen prefix", fixture::Body("{L 255 + 246}[x]y{/L}"), "x", "y"},
      {"ends at the closing mark", fixture::Body("{L 1 1}ab{/L}cd"), "ab", "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(viewer::LinkTextAt(Bytes(c.body), 1, true), c.withArgument);
    EXPECT_EQ(viewer::LinkTextAt(Bytes(c.body), 1, false), c.visible);
  }
  // Positions that do not open a link give no text.
  std::string body = fixture::Body("a{L 1 1}b{/L}");
  // The link opens at position 2, behind the "a". Position 1 holds plain text and 99 lies past the
  // end; both give an empty string rather than an error.
  EXPECT_EQ(viewer::LinkTextAt(Bytes(body), 1, false), "");
  EXPECT_EQ(viewer::LinkTextAt(Bytes(body), 99, false), "");
  EXPECT_EQ(viewer::LinkTextAt(Bytes(body), 2, false), "b");
}

TEST(PageRecordSplit, TitleAndBody) {
  struct Case {
    const char* name;
    std::string text;  // the text part
    uint32_t titleLength;
    uint32_t bodyOffset;
  };
  const std::string eighty(80, 'T');
  // The title, effect byte included, ends at a CR within the first 80 bytes, and that CR belongs
  // to neither part: "\x03Title" has length 6 and its body starts at 7. Without such a CR, closing
  // stage ends go to the body, even if the last one reaches past byte 80: 78 title bytes plus 3
  // make 81, split at 78. Failing that, the title takes up to 80 bytes. The literals with "abc"
  // are split after "\x00" because a, b and c would be read as further hex digits.
  const Case cases[] = {
      {"title ended by CR", std::string("\x03Title\rline", 11), 6, 7},
      {"empty title", std::string("\rline", 5), 0, 1},
      {"80 bytes without CR: body starts at byte 81", eighty + "\rX", 80, 80},
      {"CR as the 80th byte ends the title", std::string(79, 'T') + "\rX", 79, 80},
      {"short text without CR is all title",
       std::string("\x00"
                   "abc\x01\x00\x05",
                   7),
       7, 7},
      {"page without a text line keeps its final stage end as the body",
       std::string("\x00"
                   "abc\x00\x00\x05",
                   7),
       4, 4},
      {"page without a text line: the stage ends of empty overlays join the body",
       std::string("\x00"
                   "abc\x00\x00\x05\x00\x00\x00\x00\x00\x09",
                   13),
       4, 4},
      {"page without a text line whose long title pushes its stage end past byte 80",
       "\x01" + std::string(77, 'T') + std::string("\0\0\x0A", 3), 78, 78},
      {"80 bytes ending in a stage end, no CR", std::string(77, 'T') + std::string("\0\0\x07", 3),
       77, 77},
      {"empty text part", "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string record = c.text;
    viewer::PageAttributes attributes = fixture::Window(10, 5, 50, 20, 1);
    // The attributes stand at the end of the record, behind the text part, so the expected body
    // length is counted from the text alone. The window differs from the default to show that they
    // are really read.
    viewer::AppendPageAttributes(record, attributes);
    viewer::PageRecord parts;
    ASSERT_EQ(viewer::SplitPageRecord(Bytes(record), parts), viewer::RecordCheck::Ok);
    EXPECT_EQ(parts.titleLength, c.titleLength);
    EXPECT_EQ(parts.bodyOffset, c.bodyOffset);
    EXPECT_EQ(parts.bodyLength, c.text.size() - c.bodyOffset);
    EXPECT_EQ(parts.attributes, attributes);
  }
  // Both length limits, each tested at its edge: 5013 bytes pass and 5014 do not. The split judges
  // the length and not the attribute values, as a record made up of "x" alone is accepted.
  viewer::PageRecord parts;
  EXPECT_EQ(viewer::SplitPageRecord(Bytes(std::string(12, 'x')), parts),
            viewer::RecordCheck::TooShort);
  EXPECT_EQ(viewer::SplitPageRecord(Bytes(std::string(5014, 'x')), parts),
            viewer::RecordCheck::TooLong);
  EXPECT_EQ(viewer::SplitPageRecord(Bytes(std::string(5013, 'x')), parts), viewer::RecordCheck::Ok);
}

TEST(HelpFileHeader, RoundTripAndChecks) {
  viewer::HelpFileHeader header;
  header.x1 = 5;
  header.y1 = 3;
  header.x2 = 70;
  header.y2 = 22;
  header.categoryCount = 3;
  header.pageCount = 0x1234;
  header.categoryTableOffset = 0x01020304;
  header.pageIndexOffset = 0xA0B0C0D0;
  std::string bytes;
  viewer::AppendHelpFileHeader(bytes, header);
  ASSERT_EQ(bytes.size(), 18u);
  // The first 8 bytes are the three magic bytes, the window and the category count. The rest is
  // the page count, the category table offset and the page index offset, low byte first, so 0x1234
  // is stored as 34 12.
  EXPECT_EQ(testing::PrintToString(bytes.substr(8)),
            testing::PrintToString(std::string("\x34\x12\x04\x03\x02\x01\xD0\xC0\xB0\xA0")));
  viewer::HelpFileHeader back;
  ASSERT_EQ(viewer::DecodeHelpFileHeader(reinterpret_cast<const uint8_t*>(bytes.data()), 18, back),
            viewer::HeaderCheck::Ok);
  EXPECT_EQ(back, header);

  struct Case {
    const char* name;
    std::string bytes;
    viewer::HeaderCheck check;
  };
  // "HH1" has the right magic but not the 18 bytes of a header, so it is too short; "HH2" is
  // padded to 18 bytes so that the magic is its only fault.
  const Case decodeCases[] = {
      {"empty", "", viewer::HeaderCheck::TooShort},
      {"shorter than the magic", "HH", viewer::HeaderCheck::TooShort},
      {"wrong magic", "HH2" + std::string(15, '\0'), viewer::HeaderCheck::WrongMagic},
      {"magic only", "HH1", viewer::HeaderCheck::TooShort},
  };
  for (const Case& c : decodeCases) {
    SCOPED_TRACE(c.name);
    viewer::HelpFileHeader h;
    EXPECT_EQ(viewer::DecodeHelpFileHeader(reinterpret_cast<const uint8_t*>(c.bytes.data()),
                                           static_cast<uint32_t>(c.bytes.size()), h),
              c.check);
  }

  // A valid two-category file, then each limit broken.
  fixture::File description;
  description.categories = {{"A", {fixture::TextPage("t", "x")}},
                            {"B", {fixture::TextPage("u", "y"), fixture::TextPage("v", "z")}}};
  std::string file = fixture::Build(description);
  viewer::HelpFileHeader valid;
  ASSERT_EQ(viewer::DecodeHelpFileHeader(reinterpret_cast<const uint8_t*>(file.data()),
                                         static_cast<uint32_t>(file.size()), valid),
            viewer::HeaderCheck::Ok);
  const uint32_t size = static_cast<uint32_t>(file.size());
  ASSERT_EQ(viewer::CheckHelpFileHeader(valid, size), viewer::HeaderCheck::Ok);
  struct Limit {
    const char* name;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*change)(viewer::HelpFileHeader&);
    viewer::HeaderCheck check;
  };
  // The file ends right after the index of three 4-byte entries, at pageIndexOffset + 12. Two
  // categories need a table of 30 bytes, so a start 29 bytes before the end is one byte too late.
  // The offsets near 2^32 would pass a 32-bit sum: 0xFFFFFFF0 + 30 wraps to 14. With 255
  // categories or 2001 pages the tables would not fit either, so the expected results also require
  // the counts to be checked first.
  const Limit limits[] = {
      {"no categories", [](viewer::HelpFileHeader& h) { h.categoryCount = 0; },
       viewer::HeaderCheck::NoCategories},
      {"255 categories", [](viewer::HelpFileHeader& h) { h.categoryCount = 255; },
       viewer::HeaderCheck::TooManyCategories},
      {"no pages", [](viewer::HelpFileHeader& h) { h.pageCount = 0; },
       viewer::HeaderCheck::NoPages},
      {"2001 pages", [](viewer::HelpFileHeader& h) { h.pageCount = 2001; },
       viewer::HeaderCheck::TooManyPages},
      {"category table running one byte past the end",
       [](viewer::HelpFileHeader& h) { h.categoryTableOffset = h.pageIndexOffset + 12 - 29; },
       viewer::HeaderCheck::CategoryTableOutside},
      {"category table past the end",
       [](viewer::HelpFileHeader& h) { h.categoryTableOffset = 0xFFFFFFF0; },
       viewer::HeaderCheck::CategoryTableOutside},
      {"page index one byte late", [](viewer::HelpFileHeader& h) { h.pageIndexOffset += 1; },
       viewer::HeaderCheck::PageIndexOutside},
      {"page index past the end", [](viewer::HelpFileHeader& h) { h.pageIndexOffset = 0xFFFFFFFF; },
       viewer::HeaderCheck::PageIndexOutside},
  };
  for (const Limit& l : limits) {
    SCOPED_TRACE(l.name);
    // Each case starts from a fresh copy of the valid header, so exactly one limit is broken at a
    // time.
    viewer::HelpFileHeader h = valid;
    l.change(h);
    EXPECT_EQ(viewer::CheckHelpFileHeader(h, size), l.check);
  }
  // Fewer pages than categories breaks no limit: categories may own no pages.
  viewer::HelpFileHeader emptyCategories = valid;
  // With one page the index ends 8 bytes before the end of the file, so this also shows that bytes
  // after the index are allowed.
  emptyCategories.pageCount = 1;
  EXPECT_EQ(viewer::CheckHelpFileHeader(emptyCategories, size), viewer::HeaderCheck::Ok);
}

TEST(CategoryTable, RoundTripAndPageOwnership) {
  // Both tables are indexed by category number from 1. They start zeroed, as do the ones decoded
  // into below, so that slots not in use compare equal.
  viewer::FirstPageTable firstPage{};
  viewer::CategoryNameTable names{};
  firstPage[1] = 1;
  firstPage[2] = 2;
  firstPage[3] = 2;  // owns no pages
  firstPage[4] = 5;
  const char* text[] = {"", "INTRO", "EMPTY", "KEYS", "ABCDEFGHIJKL"};
  // The last name has 12 characters, the longest a name field can hold.
  for (int k = 1; k <= 4; ++k) viewer::SetText(names[static_cast<std::size_t>(k)], text[k]);
  std::string bytes;
  viewer::AppendCategoryTable(bytes, firstPage, 4, names, 4);
  ASSERT_EQ(bytes.size(), viewer::CategoryTableSize(4, 4));
  viewer::FirstPageTable firstBack{};
  viewer::CategoryNameTable namesBack{};
  viewer::DecodeCategoryTable(reinterpret_cast<const uint8_t*>(bytes.data()), 4, firstBack,
                              namesBack);
  EXPECT_EQ(firstBack, firstPage);
  EXPECT_EQ(namesBack, names);

  struct Case {
    int page;
    int category;
  };
  // A page belongs to the last category whose first page is not above it. Categories 2 and 3 both
  // start at page 2, so page 2 goes to 3 and the empty category 2 is passed over; page 9 is above
  // the last start, 5, and goes to 4.
  for (Case c : {Case{1, 1}, Case{2, 3}, Case{4, 3}, Case{5, 4}, Case{9, 4}}) {
    SCOPED_TRACE(c.page);
    EXPECT_EQ(viewer::CategoryOfPage(firstPage, 4, c.page), c.category);
  }
  // A category ends one page before the next one starts: 2 - 1 = 1 for category 2 and 5 - 1 = 4
  // for category 3. The last category has no successor and ends at the page count, 9.
  EXPECT_EQ(viewer::LastPageOfCategory(firstPage, 4, 9, 2), 1);  // empty: last < first
  EXPECT_EQ(viewer::LastPageOfCategory(firstPage, 4, 9, 3), 4);
  EXPECT_EQ(viewer::LastPageOfCategory(firstPage, 4, 9, 4), 9);

  // A stored length above 12 is cut to 12.
  bytes[2 * 4] = 40;
  // The changed byte is the length of the first name: it follows four first-page entries of two
  // bytes each, so it stands at offset 8.
  viewer::DecodeCategoryTable(reinterpret_cast<const uint8_t*>(bytes.data()), 4, firstBack,
                              namesBack);
  EXPECT_EQ(namesBack[1].length, 12);
}

}  // namespace

// The one page-record reader: every bound of the index entries and the record, from a valid
// three-page file with one index entry changed at a time.
TEST(PageRecordReader, RefusesEveryRecordOutsideItsBounds) {
  fixture::File description;
  description.categories = {{"A", {fixture::TextPage("t", "x")}},
                            {"B", {fixture::TextPage("u", "y"), fixture::TextPage("v", "zz")}}};
  const std::string valid = fixture::Build(description);
  viewer::HelpFileHeader header;
  ASSERT_EQ(viewer::DecodeHelpFileHeader(reinterpret_cast<const uint8_t*>(valid.data()),
                                         static_cast<uint32_t>(valid.size()), header),
            viewer::HeaderCheck::Ok);
  // Reads the start offset of a page from the index of the unchanged file; the cases below derive
  // their expected lengths and damaged values from it.
  auto entry = [&](int page) {
    return viewer::GetU32(reinterpret_cast<const uint8_t*>(valid.data()) +
                          viewer::PageIndexEntryOffset(header.pageIndexOffset, page));
  };
  const uint32_t second = entry(2), third = entry(3);
  struct Case {
    const char* name;
    int page;
    int changedEntry;  // 0: none
    uint32_t value;
    viewer::RecordCheck check;
    uint32_t length;  // of the record read
  };
  // A record runs from its own index entry to the next one, and the last record to the category
  // table. That is why cases for page 1 change entry 2: setting it to the first offset + 12 leaves
  // a record of 12 bytes, too short for the attributes.
  const Case cases[] = {
      {"first page", 1, 0, 0, viewer::RecordCheck::Ok, second - viewer::firstRecordOffset},
      {"last page ends at the category table", 3, 0, 0, viewer::RecordCheck::Ok,
       header.categoryTableOffset - third},
      {"page 0", 0, 0, 0, viewer::RecordCheck::NoSuchPage, 0},
      {"page beyond the count", 4, 0, 0, viewer::RecordCheck::NoSuchPage, 0},
      {"ends before it starts", 2, 3, second - 1, viewer::RecordCheck::Outside, 0},
      {"starts beyond the file", 3, 3, 0xFFFFFFF0u, viewer::RecordCheck::Outside, 0},
      {"ends beyond the file", 1, 2, 0x7FFFFFFFu, viewer::RecordCheck::Outside, 0},
      {"shorter than its attributes", 1, 2, viewer::firstRecordOffset + 12,
       viewer::RecordCheck::TooShort, 0},
      {"longer than a record may be", 1, 2, viewer::firstRecordOffset + viewer::maxRecordSize + 1,
       viewer::RecordCheck::TooLong, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = valid;
    if (c.changedEntry != 0) {
      std::string value;
      viewer::AppendU32(value, c.value);
      // Four bytes replace four bytes, so the offsets in the header stay valid.
      file.replace(viewer::PageIndexEntryOffset(header.pageIndexOffset, c.changedEntry), 4, value);
    }
    // Bytes after the index, so that an over-long record still lies inside the file.
    file.resize(2 * viewer::maxRecordSize, 'x');
    std::span<const uint8_t> record;
    viewer::PageRecord parts;
    EXPECT_EQ(viewer::ReadPageRecord({reinterpret_cast<const uint8_t*>(file.data()), file.size()},
                                     header, c.page, record, parts),
              c.check);
    // After a refusal the record must be empty, which is why the failing cases expect a length of
    // 0.
    EXPECT_EQ(record.size(), c.length);
  }

  // The index itself cut off by the end of the file.
  std::span<const uint8_t> record;
  viewer::PageRecord parts;
  // The cut keeps entries 1 and 2 but drops entry 3. Page 2 still has its start, but its end is
  // given by entry 3, so it cannot be read.
  const std::string cut = valid.substr(0, viewer::PageIndexEntryOffset(header.pageIndexOffset, 3));
  EXPECT_EQ(viewer::ReadPageRecord({reinterpret_cast<const uint8_t*>(cut.data()), cut.size()},
                                   header, 2, record, parts),
            viewer::RecordCheck::NoSuchPage);
  EXPECT_TRUE(record.empty());
}

TEST(ReservedBlock, KeepsTheIndexCopiesAndTheStartColours) {
  viewer::HelpFileHeader header;
  header.categoryCount = 1;
  header.pageCount = 1;
  header.categoryTableOffset = 0x40;
  header.pageIndexOffset = 0x01020304;
  viewer::PageAttributes start = fixture::Window(2, 3, 70, 20, 1);
  start.textColour = 0x1F;
  start.monoCurrentLinkColour = 0x78;
  std::string bytes;
  viewer::AppendFileStart(bytes, header, start);
  ASSERT_EQ(bytes.size(), viewer::firstRecordOffset);
  // The reserved block starts right after the 18 header bytes with two copies of the page index
  // offset, low byte first. The chosen offset has no zero byte, so the expected literal needs no
  // explicit length.
  EXPECT_EQ(testing::PrintToString(bytes.substr(18, 8)),
            testing::PrintToString(std::string("\x04\x03\x02\x01\x04\x03\x02\x01")));
  const viewer::ReservedBlock block =
      viewer::DecodeReservedBlock(reinterpret_cast<const uint8_t*>(bytes.data()) + 18);
  EXPECT_EQ(block.pageIndexCopies[0], 0x01020304u);
  EXPECT_EQ(block.pageIndexCopies[1], 0x01020304u);
  // The window and the frame colour are not kept; everything from the text colour on is.
  viewer::PageAttributes expected = start;
  expected.x1 = 1;
  expected.y1 = 1;
  expected.x2 = 80;
  expected.y2 = 25;
  expected.frameColour = viewer::defaultPageAttributes.frameColour;
  // The border style 1 set above has to survive, as it is one of the kept fields and differs from
  // the 2 that Window() uses by default.
  EXPECT_EQ(block.startAttributes, expected);
}
