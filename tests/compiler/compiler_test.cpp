// The compiler driver over real files: exact bytes of compiled files, every message with its
// code and line, unsaved texts as sources and their error positions.
#include "compiler/compiler.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "compiler/compile.h"
#include "console/path_names.h"
#include "console/screen.h"
#include "tests/support/golden.h"
#include "tests/support/round_trip.h"
#include "viewer/viewer.h"

namespace compiler {
namespace {

// What one compile shows a test: the compiler's own CompileResult, a few values drawn from it, and
// what lies on disk afterwards. The code is 0 on success and otherwise the error's code, so a test
// can compare one number for both outcomes.
struct Result {
  uint8_t code = 0;
  std::string text;  // the compile window's error text
  CompileResult result;
  // This tells that t.hlp exists after the compile, not that this compile made it. A file left
  // from before also sets it, so tests with an old file compare bytes instead.
  bool fileWritten = false;
  std::string bytes;  // of t.hlp
};

// Each test works in a temporary directory of its own, so fixed names such as t.hls and t.hlp can
// be reused from test to test. Within one test the files stay between compiles, and several tests
// depend on that for their include files and old outputs.
class CompilerTest : public ::testing::Test {
 protected:
  // The viewer's state is reached through viewer::Engine() and not through an object of the test,
  // so it would outlive one test and reach the next. Resetting it and the console here keeps a
  // test's result independent of the order in which tests run.
  void SetUp() override {
    testsupport::StartKeys("");
    console::ResetConsole();
    viewer::ResetViewer();
    dir_ = testsupport::EnterTempDir();
  }
  // GoogleTest runs this after a failed ASSERT too, so a test that stops early still leaves its
  // directory.
  void TearDown() override { testsupport::LeaveTempDir(dir_); }

  void Write(const std::string& name, std::string_view text) {
    testsupport::WriteHostFile(dir_.path + "/" + name, text);
  }

  // Compiles t.hls (written from source) into t.hlp.
  Result Compile(std::string_view source, bool checkOnly = false) {
    Write("t.hls", source);
    return CompileName("t.hls", checkOnly);
  }
  // All compiles of the fixture come through here. With sources left null the text is read from
  // the files that Write made; the unsaved-text tests pass a provider instead. A check-only
  // compile asks for no output, and the result is then gathered in the same way.
  Result CompileName(std::string_view name, bool checkOnly = false,
                     SourceProvider* sources = nullptr) {
    CompileRequest request;
    request.mainSource = std::string(name);
    request.output = checkOnly ? OutputKind::None : OutputKind::File;
    request.sources = sources;
    Result r;
    r.result = compiler::Compile(request);
    r.code = r.result.ok ? 0 : r.result.error.code;
    r.text = r.result.windowText;
    // The disk is looked at after failures and check-only compiles as well, because tests must see
    // that an old t.hlp kept its bytes. When there is none, bytes stays empty.
    r.fileWritten = std::filesystem::exists(dir_.path + "/t.hlp");
    if (r.fileWritten) r.bytes = testsupport::ReadHostFile(dir_.path + "/t.hlp");
    // Every file these tests compile comes back from the decompiler.
    if (r.code == 0 && !checkOnly) testsupport::ExpectHelpFilesCompileBack(dir_.path);
    return r;
  }

  testsupport::TempDir dir_;
};

// Every line, the last included, ends with CR LF. The nth argument is therefore source line n,
// which is how the expected line numbers in the tests are counted.
std::string Lines(std::initializer_list<std::string_view> lines) {
  std::string out;
  for (std::string_view line : lines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

// The list holds int so that character literals and values above 127, such as 148, can stand
// together without a narrowing error. The cast then keeps the same eight bits in a char.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

std::string Repeat(std::string_view line, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += line;
  return out;
}

TEST_F(CompilerTest, SmallestFileIsSeventyBytes) {
  Result r = Compile(Lines({"!CATEGORY=A"}));
  ASSERT_EQ(r.code, 0) << r.text;
  // The offsets follow from the sizes: 18 header bytes and 16 reserved bytes put page 1 at 34. Its
  // 4 bytes of content and 13 bytes of attributes end at 51, where the category table starts. One
  // category takes 2 bytes for its first page and 13 for its name, so the page index starts at 66,
  // and its single 4-byte entry ends the file at 70.
  const std::string expected = Bytes(
      {'H', 'H', '1', 1,   1,  80, 25, 1,  1,    0,    51,   0,    0, 0,    66,   0,
       0,   0,                                                                        // header
       66,  0,   0,   0,   66, 0,  0,  0,  0x17, 0x1E, 0x5E, 7,    7, 0x0F, 0x70, 2,  // reserved
       0,   0,   0,   0,   1,  1,  80, 25, 0x17, 0x17, 0x1E, 0x5E, 7, 7,    0x0F, 0x70,
       2,                                                                       // page 1
       1,   0,   1,   'A', 0,  0,  0,  0,  0,    0,    0,    0,    0, 0,    0,  // firstPage, name
       34,  0,   0,   0});                                                      // page index
  EXPECT_EQ(testsupport::HexLines(r.bytes), testsupport::HexLines(expected));
  EXPECT_EQ(r.result.outputPath, dir_.path + "/t.hlp");
  EXPECT_EQ(r.result.summary.bytesWritten, 70u);
}

TEST_F(CompilerTest, WritesHeaderPagesAndTables) {
  // The reserved block holds the attributes in force at the first category; every page takes
  // the record in force when it ends.
  Result r = Compile(
      Lines({"!WINDOW 5 5 75 20", "!COLORS 31 0 0 0 112", "!BORDER 1",
             "!CATEGORY=ONE \"First\" DISPLAY=C", "Hi", "!CATEGORY=Two", "!DELAY 100",
             "!PAGE 2 \"P2\"", "a", "!OVERLAY", "b", "!PAGE 3", "!CATEGORY=three", "~(ONE,1+)x"}));
  ASSERT_EQ(r.code, 0) << r.text;
  // Several values can be checked by hand. The zeros in !COLORS leave those colours at 0x17, 0x1E
  // and 0x5E, while 31 and 112 appear as 0x1F and 0x70. !DELAY 100 is stored as 10 and stays in
  // force over later pages and categories; page 1 ended before it and has 0. The window from 5 to
  // 75 is 69 characters wide inside its frame, so the open link's one "x" is followed by a run of
  // 68 blanks.
  const std::string expected =
      Bytes({'H', 'H', '1', 5, 5, 75, 20, 3, 5, 0, 148, 0, 0, 0, 193, 0, 0, 0,  // header
             193, 0, 0, 0, 193, 0, 0, 0, 0x17, 0x1E, 0x5E, 0x70, 7, 0x0F, 0x70, 1,
             // page 1 (34): effect 3, "First", CR "Hi"
             3, 'F', 'i', 'r', 's', 't', 13, 'H', 'i', 0, 0, 0, 5, 5, 75, 20, 0x1F, 0x17, 0x1E,
             0x5E, 0x70, 7, 0x0F, 0x70, 1,
             // page 2 (59): category TWO, empty title
             0, 0, 0, 10, 5, 5, 75, 20, 0x1F, 0x17, 0x1E, 0x5E, 0x70, 7, 0x0F, 0x70, 1,
             // page 3 (76): "P2", a, stage end, b
             0, 'P', '2', 13, 'a', 0, 0, 10, 13, 'b', 0, 0, 10, 5, 5, 75, 20, 0x1F, 0x17, 0x1E,
             0x5E, 0x70, 7, 0x0F, 0x70, 1,
             // page 4 (102): the title stays
             0, 'P', '2', 0, 0, 10, 5, 5, 75, 20, 0x1F, 0x17, 0x1E, 0x5E, 0x70, 7, 0x0F, 0x70, 1,
             // page 5 (121): a keep-screen link to page 1 of ONE, open to the end: padded
             0, 13, 1, 1, 255, 1, 'x', 0, 68, ' ', 1, 0, 0, 10, 5, 5, 75, 20, 0x1F, 0x17, 0x1E,
             0x5E, 0x70, 7, 0x0F, 0x70, 1,
             // firstPage (148): 1, 2, 5
             1, 0, 2, 0, 5, 0, 3, 'O', 'N', 'E', 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 'T', 'W', 'O', 0, 0,
             0, 0, 0, 0, 0, 0, 0, 5, 'T', 'H', 'R', 'E', 'E', 0, 0, 0, 0, 0, 0, 0,
             // page index (193)
             34, 0, 0, 0, 59, 0, 0, 0, 76, 0, 0, 0, 102, 0, 0, 0, 121, 0, 0, 0});
  EXPECT_EQ(testsupport::HexLines(r.bytes), testsupport::HexLines(expected));
}

// A table of sources that must each fail with an exact message, code and line. The cases share one
// directory: inc.hls and self.hls serve all of them, while t.hls is written anew each time. If a
// case compiled by mistake, its t.hlp would stay and make the later cases fail their check for no
// output as well.
TEST_F(CompilerTest, ReportsEveryMessageWithCodeAndLine) {
  Write("inc.hls", Lines({"fine", "also fine", "~(NOPE)x~"}));
  Write("self.hls", Lines({"!INCLUDE self"}));
  std::string categories;
  for (int i = 1; i <= 255; ++i) categories += "!CATEGORY=C" + std::to_string(i) + "\r\n";
  std::string pages = "!CATEGORY=A\r\n";
  for (int i = 2; i <= 2001; ++i) pages += "!PAGE " + std::to_string(i) + "\r\n";
  std::string overlays = "!CATEGORY=A\r\n";
  for (int i = 0; i < 10; ++i) {
    overlays +=
        Repeat("abcdefghijabcdefghijabcdefghijabcdefghijabcdefghi\r\n", 10) + "!OVERLAY\r\n";
  }
  std::string defines = "!CATEGORY=A\r\n";
  for (int i = 0; i < 65; ++i) defines += "!DEFINE D" + std::to_string(i) + "\r\n";
  std::string memories = "!CATEGORY=A\r\n";
  for (int i = 0; i < 65; ++i) memories += "!!M" + std::to_string(i) + "=\"x\"\r\n";
  // Three stages of 23, 23 and 17 lines of 78 characters: only the last page's final check
  // finds it too big.
  const std::string wide = Repeat("abcdefghij", 7) + "abcdefgh\r\n";
  const std::string lastPageTooBig = "!CATEGORY=A\r\n" + Repeat(wide, 23) + "!OVERLAY\r\n" +
                                     Repeat(wide, 23) + "!OVERLAY\r\n" + Repeat(wide, 17);

  struct Case {
    const char* name;
    std::string source;
    std::string message;
    uint8_t code;
    uint32_t line;
    bool checkOnly = false;
  };
  const Case cases[] = {
      {"nested ifs", "!CATEGORY=A\r\n" + Repeat("!IF X\r\n", 17), "Too many nested !if's", 1, 18},
      {"else without if", Lines({"!CATEGORY=A", "!ELSE"}), "!if not open", 1, 2},
      {"elsewhere is else", Lines({"!ELSEWHERE"}), "!if not open", 1, 1},
      {"endif without if", Lines({"!ENDIF"}), "!if not open", 1, 1},
      {"includes too deep", Lines({"!CATEGORY=A", "!INCLUDE self"}),
       "Too many nested include files", 1, 1},
      {"include missing", Lines({"!INCLUDE missing"}), "File not found: missing.hls", 255, 1},
      {"too many categories", categories, "Too many categories", 5, 255},
      {"no equals", Lines({"!CATEGORY A"}), "!CATEGORY=... expected", 5, 1},
      {"bad name", Lines({"!CATEGORY=a_b"}), "!CATEGORY=A_B invalid name. Use A..Z,0..9", 255, 1},
      {"reserved", Lines({"!CATEGORY=Special"}), "SPECIAL is a reserved word", 255, 1},
      {"long name", Lines({"!CATEGORY=ABCDEFGHIJKLM"}), "ABCDEFGHIJKLM : name too long", 255, 1},
      {"duplicate", Lines({"!CATEGORY=A", "x", "!CATEGORY=a"}), "!CATEGORY=A already defined", 255,
       3},
      {"too many pages", pages, "Too many pages - contact author", 5, 2001},
      {"overlay text", overlays, "Too much overlay text", 5, 111},
      {"last page too big", lastPageTooBig, "Too much overlay text", 5, 66},
      {"last page too big, check only", lastPageTooBig, "Too much overlay text", 5, 66, true},
      {"define too long", Lines({"!CATEGORY=A", "!DEFINE ABCDEFGHI"}), "!define name too long", 1,
       2},
      {"too many defines", defines, "Too many !define's", 1, 66},
      {"memory usage", Lines({"!!A \"x\""}), "Text memory usage: !!name=\"text\"", 1, 1},
      {"memory marks", Lines({"!!A=\"\x02\""}), "^A, ^B not allowed in Text memory", 1, 1},
      {"memory name", Lines({"!!A.B=\"x\""}), "A.Binvalid name. Use A..Z,0..9", 255, 1},
      {"too many memories", memories, "Too many text memories", 1, 66},
      {"memory too long", Lines({"!!ABCDEFGHIJ=\"" + std::string(50, 'x') + "\""}),
       "Text memory definition too long", 1, 1},
      {"window", Lines({"!WINDOW 10 1 12 25"}), "!WINDOW x1 y1 x2 y2 (range: 1 1 80 25)", 1, 1},
      {"page first", Lines({"!PAGE 2"}), "!CATEGORY= expected", 5, 1},
      {"overlay first", Lines({"!OVERLAY"}), "!CATEGORY= expected", 5, 1},
      {"text first", Lines({"!REM", "text"}), "!CATEGORY= expected", 5, 2},
      {"empty source", "", "!CATEGORY= expected", 5, 1},
      {"page order", Lines({"!CATEGORY=A", "!PAGE 3"}), "!Page3 (should be !Page2)", 4, 2},
      {"pages is page", Lines({"!CATEGORY=A", "!PAGES 2"}), "!Page0 (should be !Page2)", 4, 2},
      {"delay", Lines({"!DELAY 60001"}), "Delay 1..60000 msec (0.001 to 60 sec)", 1, 1},
      {"unknown", Lines({"!CATEGORY=A", "!Foo bar"}), "Command not recognised: \r\n !FOO BAR", 1,
       2},
      {"if without space", Lines({"!CATEGORY=A", "!IF"}), "Command not recognised: \r\n !IF", 1, 2},
      {"ctrl-a", Lines({"!CATEGORY=A", "a\x01"}), "Ctrl-A not allowed in text", 5, 2},
      {"ctrl-b", Lines({"!CATEGORY=A", "\x02"}), "Ctrl-B not allowed in text", 5, 2},
      {"tilde then C", Lines({"!CATEGORY=INDEX", "~(INDEX)Click~Cancel"}), "( expected", 1, 2},
      {"unknown category", Lines({"!CATEGORY=A", "~(B)x~"}), "Category B not found", 1, 2},
      {"comma", Lines({"!CATEGORY=A", "~(A,)x~"}), "Invalid number after ,", 1, 2},
      {"paren", Lines({"!CATEGORY=A", "~(A,1x~"}), ") expected", 1, 2},
      {"colour in link", Lines({"!CATEGORY=A", "~(A)~C(1)~"}), "Can't change colors in Highlight",
       1, 2},
      {"colour digits", Lines({"!CATEGORY=A", "~C()"}), "Invalid number after (", 1, 2},
      {"page above 254", Lines({"!CATEGORY=A", "~(A,255)x~"}), "Page number after , must be 0..254",
       1, 2},
      {"too long", Lines({"!CATEGORY=A", std::string(79, '-')}),
       "Line too long. Max window width = 78", 9, 2},
      {"too many lines", Lines({"!WINDOW 1 5 80 20", "!CATEGORY=A"}) + Repeat("x\r\n", 15),
       "Too many lines", 9, 17},
      {"memory ref", Lines({"!CATEGORY=A", "x !!(A"}), "!!(textmem) expected", 1, 2},
      {"memory undefined", Lines({"!CATEGORY=A", "x !!(A)"}), "Text memory A not defined", 1, 2},
      {"error inside an include", Lines({"!CATEGORY=A", "!INCLUDE inc", "after"}),
       "Category NOPE not found", 1, 3},
      {"category inside a condition",
       Lines({"!DEFINE X", "!CATEGORY=A", "!IF X", "!CATEGORY=B", "!ENDIF"}),
       "!CATEGORY=B depends on !DEFINE: keep it out of !IF", 5, 4},
      {"category left out by a condition",
       Lines({"!DEFINE X", "!CATEGORY=A", "!IF X", "!ELSE", "!CATEGORY=B", "!ENDIF"}),
       "Categories differ between passes: keep !CATEGORY out of !IF", 5, 6},
      {"no category", Lines({"!REM nothing", "!DEFINE X"}),
       "No !CATEGORY= line: nothing to compile", 5, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result r = Compile(c.source, c.checkOnly);
    // The result's message is one line: the box's line break and the blank that indents its
    // second line are left out.
    std::string message(c.message);
    // Three characters go: CR, LF and the blank. "Command not recognised: \r\n !FOO BAR" becomes
    // "Command not recognised: !FOO BAR", which keeps the blank before the break as the only
    // separator.
    if (std::size_t at = message.find("\r\n "); at != std::string::npos) message.erase(at, 3);
    message.erase(std::remove(message.begin(), message.end(), '\r'), message.end());
    message.erase(std::remove(message.begin(), message.end(), '\n'), message.end());
    EXPECT_EQ(r.result.error.message, message);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.result.error.spot.line, c.line);
    EXPECT_FALSE(r.fileWritten);
    EXPECT_EQ(r.result.outputPath, "");
    // An error can be raised while an include is open inside the main source. The count must still
    // return to zero, or each failed compile would leave files open.
    EXPECT_EQ(platform::OpenFileCount(), 0);
  }
}

TEST_F(CompilerTest, AutoPageBeginsThePageAfterAFullStageOnlyWhenSomethingFollows) {
  // A window of three rows filled by three lines: the next page is begun by the next text line,
  // !OVERLAY or !PAGE, never by !CATEGORY or the end of the source.
  const std::string full = Lines({"!WINDOW 1 1 80 5", "!CATEGORY=A", "!AUTOPAGE", "1", "2", "3"});
  struct Case {
    const char* name;
    std::string after;
    int pages;
    int firstPageOfB;  // 0: no category B
    uint8_t textColourOfPage1;
    int emptyPage = 0;  // the one page without text, if any
  };
  // The two colour cases belong together. !COLORS 0 31 leaves the first colour alone and changes
  // the second from 0x17 to 0x1F. Page 1 must show 0x17 in both: when text follows, because the
  // new colour belongs to page 2, and when nothing follows, because the page was already complete.
  const Case cases[] = {
      {"end of source", "", 1, 0, 0x17},
      {"next category", Lines({"!CATEGORY=B", "b"}), 2, 2, 0x17},
      {"next text line", Lines({"4"}), 2, 0, 0x17},
      {"overlay", Lines({"!OVERLAY", "4"}), 2, 0, 0x17},
      {"page 3 as before: the page begun before !PAGE counts", Lines({"!PAGE 3", "x"}), 3, 0, 0x17,
       2},
      {"colours set after the full stage belong to the next page",
       Lines({"!COLORS 0 31", "4", "!CATEGORY=B", "b"}), 3, 3, 0x17},
      {"colours set after the full stage at the end", Lines({"!COLORS 0 31"}), 1, 0, 0x17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result r = Compile(full + c.after);
    ASSERT_EQ(r.code, 0) << r.text;
    // The header is 18 bytes long and the readers below index it without checks, so a shorter
    // result has to end the test here.
    ASSERT_GE(r.bytes.size(), 18u);
    // Numbers in the file are little-endian. Each char is first cast to uint8_t, since a byte
    // above 127 could otherwise extend its sign into the upper bits.
    auto u16 = [&](std::size_t at) {
      return static_cast<uint8_t>(r.bytes[at]) | static_cast<uint8_t>(r.bytes[at + 1]) << 8;
    };
    auto u32 = [&](std::size_t at) {
      return static_cast<uint32_t>(u16(at)) | static_cast<uint32_t>(u16(at + 2)) << 16;
    };
    EXPECT_EQ(u16(8), c.pages);
    const uint32_t categoryTable = u32(10), pageIndex = u32(14);
    if (c.firstPageOfB != 0) {
      // The table holds the first pages of all categories as 16-bit numbers, with the names after
      // them. B is the second category, so its number lies 2 bytes into the table.
      EXPECT_EQ(u16(categoryTable + 2), c.firstPageOfB);
    }
    // Every page holds text; page 1 ends with the attributes in force when its stage filled.
    for (int p = 1; p <= c.pages; ++p) {
      const uint32_t start = u32(pageIndex + 4u * static_cast<uint32_t>(p - 1));
      // A page has no stored length. It ends where the next page starts, and the last page ends
      // where the category table starts.
      const uint32_t end =
          p < c.pages ? u32(pageIndex + 4u * static_cast<uint32_t>(p)) : categoryTable;
      // Text lines are stored with a CR before them, so a page without a CR has no text. The last
      // 13 bytes are the attribute record and are left out of the search, because a window or
      // colour value there could happen to be 13.
      EXPECT_EQ(r.bytes.substr(start, end - 13 - start).find('\r') == std::string::npos,
                p == c.emptyPage)
          << "page " << p;
      if (p == 1) {
        // In the 13-byte record, four window bytes and the first colour come before the text
        // colour, which puts it at offset 5.
        EXPECT_EQ(static_cast<uint8_t>(r.bytes[end - 13 + 5]), c.textColourOfPage1);
      }
    }
  }
}

TEST_F(CompilerTest, TitlesAreCutSoThatTheirLineEndIsRead) {
  // 79 bytes with the effect byte: the CR that ends the title lies within the 80 bytes a reader
  // examines, so the first line stays the body's first line.
  Result r = Compile(Lines({"!CATEGORY=A \"" + std::string(90, 't') + "\"", "first"}));
  ASSERT_EQ(r.code, 0) << r.text;
  // Page 1 starts at 34 in a file with one page. The 85 bytes compared are the effect byte, 78 of
  // the 90 title characters, the CR and the five letters of "first".
  EXPECT_EQ(r.bytes.substr(34, 85), std::string(1, '\0') + std::string(78, 't') + "\rfirst");
  std::string name = "T.HLP";
  viewer::OpenHelpFile(name);
  ASSERT_TRUE(viewer::Engine().helpFileOpen);
  uint32_t length = 0;
  viewer::FetchPage(1, length);
  // The viewer's title includes the effect byte, hence 79 for 78 characters. If the CR lay further
  // on, the text in the page buffer would not begin with "first".
  EXPECT_EQ(viewer::Engine().pageTitle.View().size(), 79u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(viewer::Engine().pageBuffer.data()), 5),
            "first");
  viewer::CloseHelpFile();
}

// The sections are not judged by their nesting: "inner" counts although the !IF around it is off.
// The !IF left open by opens.hls skips !FOO, which would otherwise be an unknown command, until
// the !ENDIF of the main source closes it. Only then is sub/later read, and the link near the top
// needs the category declared there.
TEST_F(CompilerTest, AcceptsTheTrickyForms) {
  // Later categories are known to links; !REMARK is a comment; an !IF on a defined name inside
  // an !IF on an undefined one is processed; sections opened in an include stay open.
  // An include name may separate directories with a slash.
  Write("opens.hls", Lines({"!IF NOTDEF"}));
  std::filesystem::create_directory(dir_.path + "/sub");
  Write("sub/later.hls", Lines({"!CATEGORY=LATER"}));
  Result r = Compile(Lines({"!CATEGORY=A", "!REMARK anything", "~(LATER)go~", "!DEFINE YES",
                            "!IF NO", "!IF YES", "inner", "!ENDIF", "!ENDIF", "!INCLUDE opens",
                            "!FOO is skipped in an off section", "!ENDIF", "!INCLUDE sub/later"}));
  EXPECT_EQ(r.code, 0) << r.text;
  EXPECT_TRUE(r.fileWritten);
  // One page each for A and LATER. A count of 1 would mean that the include after the !ENDIF had
  // been skipped.
  EXPECT_EQ(r.result.summary.pages, 2);
}

TEST_F(CompilerTest, ADirectiveAfterACarriageReturnIsOneInBothPasses) {
  // The CRs of a line are dropped before it is read: "\r!CATEGORY=B" declares B in the
  // scanning pass too, so the link before it finds it.
  Result r = Compile("!CATEGORY=A\r\n~(B)go~\r\n\r!CATEGORY=B\r\ntext\r\n");
  ASSERT_EQ(r.code, 0) << r.result.error.message;
  EXPECT_EQ(r.result.summary.categories, 2);
}

TEST_F(CompilerTest, ErrorTextNamesTheFileAndLine) {
  Write("inc.hls", Lines({"one", "two", "~(NOPE)x~"}));
  Result r = Compile(Lines({"!CATEGORY=A", "!INCLUDE inc"}));
  // The window text gives the include's name in capitals, while the diagnostic keeps the spelling
  // of the file on disk. A front end that opens the file must use the diagnostic's path.
  EXPECT_EQ(r.text, "File: INC.HLS\r\n Line 3. Category NOPE not found");
  const CompileDiagnostic& error = r.result.error;
  ASSERT_EQ(error.includedFrom.size(), 1u);
  EXPECT_EQ(error.includedFrom[0].displayName, "t.hls");
  EXPECT_EQ(error.includedFrom[0].line, 2u);
  EXPECT_EQ(error.spot.hostPath, dir_.path + "/inc.hls");
  EXPECT_EQ(error.spot.displayName, "inc.hls");
  // Columns count from 0. In "~(NOPE)x~" the name takes 2 to 5, so 6 is the closing parenthesis
  // just after the unknown name.
  EXPECT_EQ(error.spot.column, 6u);
  r = Compile(Lines({"!CATEGORY=A", "!ELSE"}));
  EXPECT_EQ(r.text, "File: t.hls\r\n Line 2. !if not open");
  // The file is created first so that the refusal concerns its name and cannot be taken for a
  // missing file.
  Write("t.hlp", "x");
  r = CompileName("t.hlp");
  EXPECT_EQ(r.result.error.message, "Input filename not allowed : t.hlp");
  EXPECT_EQ(r.code, 1);
}

// An existing output may be replaced only by a compile that succeeds. The first two compiles, one
// check-only and one with an unknown category, must leave "old" in place, and the third replaces
// it.
TEST_F(CompilerTest, CheckOnlyAndFailuresLeaveAnOldFileAlone) {
  Write("t.hlp", "old");
  Result r = Compile(Lines({"!CATEGORY=A", "text"}), true);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.bytes, "old");
  EXPECT_EQ(r.result.outputPath, "");
  r = Compile(Lines({"!CATEGORY=A", "~(B)x~"}));
  EXPECT_NE(r.code, 0);
  EXPECT_EQ(r.bytes, "old");
  // Replacing the old file never touches another file that happens to have a working name,
  // and a link there leads nowhere.
  Write("t.$$b", "someone's file");
  Write("t.$$$", "someone else's file");
  // The target does not exist, so opening this name for writing through the link would create
  // "victim". Its absence afterwards shows that the link was not followed.
  std::filesystem::create_symlink(dir_.path + "/victim", dir_.path + "/t.$$0");
  r = Compile(Lines({"!CATEGORY=A", "text"}));
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.bytes.substr(0, 3), "HH1");
  EXPECT_EQ(testsupport::ReadHostFile(dir_.path + "/t.$$$"), "someone else's file");
  EXPECT_EQ(testsupport::ReadHostFile(dir_.path + "/t.$$b"), "someone's file");
  EXPECT_FALSE(std::filesystem::exists(dir_.path + "/victim"));
  // The iterator counts directory entries, so the link counts as one although its target is
  // missing. The compile-back check in CompileName has also run by now and must have left nothing
  // behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path),
                          std::filesystem::directory_iterator()),
            5);  // t.hls, t.hlp and the three others: no file of the compile's left
}

// The output path can meet a source in two ways: the source includes a file with the output's
// name, or the output's name is a link to the main source. Writing would destroy the text being
// compiled, so both must end in a write error with the files unchanged.
TEST_F(CompilerTest, AnOutputThatIsASourceIsNotCreated) {
  const struct {
    const char* name;
    std::string source;
  } cases[] = {
      {"include named like the output", Lines({"!CATEGORY=A", "!INCLUDE t.hlp"})},
      {"link to the source", Lines({"!CATEGORY=A", "text"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The second case needs this, because create_symlink throws when t.hlp is still there from the
    // first.
    std::filesystem::remove(dir_.path + "/t.hlp");
    if (c.source.find("INCLUDE") != std::string::npos) {
      Write("t.hlp", "Included text\r\n");
    } else {
      std::filesystem::create_symlink("t.hls", dir_.path + "/t.hlp");
    }
    Result r = Compile(c.source);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.result.writeMessage, "Unable to create file ");
    EXPECT_TRUE(r.result.writeError);
    // The index is negative when no source is affected, so this must hold before it is used on the
    // file list.
    ASSERT_GE(r.result.overwrittenSource, 0);
    // The reported path is that of the source as it was read: t.hlp for the include, but t.hls for
    // the link, not the output name that led to it.
    EXPECT_EQ(r.result.files[static_cast<std::size_t>(r.result.overwrittenSource)].hostPath,
              dir_.path + (c.source.find("INCLUDE") != std::string::npos ? "/t.hlp" : "/t.hls"));
    EXPECT_EQ(r.result.outputPath, "");
    EXPECT_EQ(testsupport::ReadHostFile(dir_.path + "/t.hlp"),
              c.source.find("INCLUDE") != std::string::npos ? "Included text\r\n" : c.source);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path),
                            std::filesystem::directory_iterator()),
              2);
  }
}

TEST_F(CompilerTest, MainSourceNotFound) {
  Result r = CompileName("nowhere.hls");
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.result.mainSourceNotFound);
  EXPECT_EQ(r.result.error.message, "File not found: nowhere.hls");
  // A missing main source is reported through its flag and the diagnostic. The window text stays
  // empty, unlike for errors found inside a source.
  EXPECT_EQ(r.text, "");
}

TEST_F(CompilerTest, OutputNames) {
  struct Case {
    const char* source;
    const char* output;
  };
  // A .HLS ending is replaced, and a name without an ending gets .HLP. The dot in DOCS.V2 belongs
  // to the directory and does not count as an ending. Another ending such as .TEXT is kept with
  // .HLP added after it, and a lone final dot is not doubled.
  const Case cases[] = {
      {"GUIDE.HLS", "GUIDE.HLP"},
      {"GUIDE", "GUIDE.HLP"},
      {"C:\\DOCS.V2\\GUIDE", "C:\\DOCS.V2\\GUIDE.HLP"},
      {"A.TEXT", "A.TEXT.HLP"},
      {"A.", "A.HLP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(OutputNameFor(c.source), c.output);
  }
}

// An unsaved text (an editor's buffer) as the source: LF line ends, the error's offset in it.
class UnsavedTextTest : public CompilerTest {
 protected:
  // The text is stored under the full host path although the compile asks for "t.hls", so the key
  // must match the path that the name resolves to. A copy stays in text_ because ErrorOffset needs
  // the same text afterwards.
  Result CompileUnsaved(std::string_view text, bool checkOnly = false) {
    text_ = std::string(text);
    sources_.texts[dir_.path + "/t.hls"] = SourceBytes{text_, true};
    return CompileName("t.hls", checkOnly, &sources_);
  }
  // Where the error lies in the text, or 9999 when not in it.
  uint32_t ErrorOffset(const Result& r) {
    uint32_t offset = 0;
    // The call fills offset before the conditional operator reads it. 9999 is longer than the
    // texts used in these tests, so it cannot be mistaken for a real position.
    return ErrorOffsetInText(r.result, dir_.path + "/t.hls", text_, offset) ? offset : 9999;
  }
  std::string text_;
  UnsavedSources sources_;
};

TEST_F(UnsavedTextTest, CompilesTheTextNotTheFileAndWritesNothingForIt) {
  // The file on disk declares another category than the unsaved text, so the category name in the
  // result tells which of the two was compiled.
  Write("t.hls", "!CATEGORY=DISK\r\n");
  Result r = CompileUnsaved("!CATEGORY=EDITED \"Edited\"\nline\n");
  ASSERT_EQ(r.code, 0) << r.text;
  ASSERT_EQ(r.result.categories.size(), 1u);
  EXPECT_EQ(r.result.categories[0].name, "EDITED");
  EXPECT_EQ(testsupport::ReadHostFile(dir_.path + "/t.hls"), "!CATEGORY=DISK\r\n");
  ASSERT_EQ(r.result.files.size(), 1u);
  // A supplied text is not tied to a file on disk, even though a file with the same path exists
  // here.
  EXPECT_FALSE(r.result.files[0].identity.exists);
  // Into memory: the same bytes as the file, and no file written.
  std::filesystem::remove(dir_.path + "/t.hlp");
  CompileRequest request;
  request.mainSource = "t.hls";
  request.sources = &sources_;
  request.output = OutputKind::Memory;
  const CompileResult inMemory = compiler::Compile(request);
  ASSERT_TRUE(inMemory.ok);
  EXPECT_EQ(inMemory.bytes, r.bytes);
  EXPECT_EQ(inMemory.outputPath, "");
  EXPECT_FALSE(std::filesystem::exists(dir_.path + "/t.hlp"));
  EXPECT_EQ(testsupport::ReadHostFile(dir_.path + "/t.hls"), "!CATEGORY=DISK\r\n");
}

TEST_F(UnsavedTextTest, GivesTheErrorsOffsetInTheText) {
  struct Case {
    const char* name;
    std::string text;
    uint32_t position;
  };
  const std::string head = "!CATEGORY=A\n";  // 12 bytes
  // Positions are written as the length of the lines before plus the offset within the failing
  // line. For the unknown category that is 12 for the head and 6 for the closing parenthesis after
  // NOPE. For the line that is too long it is 12 + 78, the first character that no longer fits. In
  // the CR LF case the first line counts 13 bytes, since its CR is part of the text.
  const Case cases[] = {
      {"no equals", "!CATEGORY A\n", 9},
      {"bad name", "!CATEGORY=a-b\n", 10},
      {"duplicate", head + "!CATEGORY=A\n", 12 + 10},
      {"title memory", "!CATEGORY=A \"x!!(Q)\"\n", 10 + 4},
      {"link paren", head + "ab~x\n", 12 + 4},
      {"colour in link", head + "~(A)x~C(1)~\n", 12 + 5},
      {"unknown category", head + "~(NOPE)x~\n", 12 + 6},
      {"line too long", head + std::string(80, 'x') + "\n", 12 + 78},  // the first cut
      {"ctrl-a", head + "abc\x01\n", 12 + 3},
      {"memory p + 2", head + "ab!!(Q)\n", 12 + 5},
      {"memory after a reference", "!!K=\"k\"\n" + head + "x!!(K)y!!(Q)\n", 8 + 12 + 4},
      {"directive", head + "!WINDOW 0 0 0 0\n", 12},
      {"page order", head + "!PAGE 5\r\n", 12},
      {"CR LF lines", "!CATEGORY=A\r\n~(B)x~\r\n", 13 + 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result r = CompileUnsaved(c.text);
    EXPECT_NE(r.code, 0);
    EXPECT_EQ(ErrorOffset(r), c.position);
    EXPECT_EQ(r.text.substr(0, 5), "Line ");  // no "File: " for an unsaved text
  }
}

TEST_F(UnsavedTextTest, AnErrorInAnIncludedFileMarksTheIncludingLine) {
  Write("inc.hls", Lines({"~(NOPE)x~"}));
  Result r = CompileUnsaved("!CATEGORY=A\ntext\n!INCLUDE inc\n");
  EXPECT_EQ(r.result.error.message, "Category NOPE not found");
  // The failing file is not the text being edited, so the mark goes to the start of the !INCLUDE
  // line: 12 bytes for the first line and 5 for "text" with its line end.
  EXPECT_EQ(ErrorOffset(r), 17u);
  EXPECT_EQ(r.text, "File: INC.HLS\r\n Line 1. Category NOPE not found");
}

TEST_F(UnsavedTextTest, AUtf8TextsErrorOffsetCountsBytes) {
  // "é" takes two bytes: the error's column as written is a byte offset, its character column
  // the one corvilc prints.
  sources_.texts[dir_.path + "/t.hls"] = SourceBytes{"!CATEGORY=A\n\xC3\xA9 ~(NOPE)x~\n", false};
  // ErrorOffset measures in text_, so it has to hold the UTF-8 bytes as supplied. CompileUnsaved
  // is not used here because it would store the text with the other flag value.
  text_ = sources_.texts[dir_.path + "/t.hls"].bytes;
  Result r = CompileName("t.hls", false, &sources_);
  EXPECT_EQ(r.result.error.message, "Category NOPE not found");
  // The two bytes of the accented letter, the blank, "~(" and NOPE take 0 to 8, so the parenthesis
  // is byte 9. Counted in characters the letter is one, which gives 8. The offset in the whole
  // text uses the byte count: 12 + 9 = 21.
  EXPECT_EQ(r.result.error.spot.column, 9u);
  EXPECT_EQ(r.result.error.spot.character, 8u);
  EXPECT_EQ(ErrorOffset(r), 12u + 9u);
}

}  // namespace
}  // namespace compiler
