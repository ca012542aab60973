// One compile as one call: the tables of where things stand in the sources, compiles at once on
// two threads, the warning for a source that is UTF-8 but for a stray byte, and cancelling.
#include "compiler/compile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "tests/support/golden.h"

namespace compiler {
namespace {

// Compiles small sources written to a temporary directory and checks the CompileResult, which
// carries the bytes, the error, the warnings and the tables of one call to compiler::Compile.
// InMemory asks for the result without a file on disk, and tests that need other settings fill in
// a CompileRequest themselves. Where turns a spot into short text, and Summary does the same for
// much of a result, so that whole runs can be compared as strings. SetUp makes the directory
// current, which lets a source be named without a path once Write has put it there.
class CompileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::StartKeys("");
    dir_ = testsupport::EnterTempDir();
  }
  void TearDown() override { testsupport::LeaveTempDir(dir_); }
  void Write(const std::string& name, std::string_view text) {
    testsupport::WriteHostFile(dir_.path + "/" + name, text);
  }
  CompileResult InMemory(const std::string& name) const {
    CompileRequest request;
    request.mainSource = name;
    request.output = OutputKind::Memory;
    return compiler::Compile(request);
  }
  testsupport::TempDir dir_;
};

// A spot as "file:line:column-endColumn".
std::string Where(const SourceSpot& spot) {
  // Lines count from 1 and columns from 0, and endColumn is one past the last byte. In
  // "!CATEGORY=Main" the name follows ten bytes and is four long, which gives 10-14.
  return spot.displayName + ":" + std::to_string(spot.line) + ":" + std::to_string(spot.column) +
         "-" + std::to_string(spot.endColumn);
}

TEST_F(CompileTest, TablesSayWhereEverythingStands) {
  Write("part.hls", "!CATEGORY=Part \"Part\"\r\n~(MAIN,2)Back~ and ~(SPECIAL,252)print~\r\n");
  // The second line has a two-byte character before its link: columns count bytes.
  Write("main.hls",
        "!!WHO=\"you\"\r\n"
        "!DEFINE SHOW\r\n"
        "!CATEGORY=Main \"Start \xC3\xA9\"\r\n"
        "\xC3\xA9 ~(PART)Go~ !!(WHO)\r\n"
        "!IF SHOW\r\n"
        "!PAGE 2 \"Two\"\r\n"
        "~(MAIN,2+)Here~\r\n"
        "!ENDIF\r\n"
        "!INCLUDE part\r\n");
  const CompileResult r = InMemory("main.hls");
  ASSERT_TRUE(r.ok) << r.error.message;

  ASSERT_EQ(r.categories.size(), 2u);
  const CategoryInfo& main = r.categories[0];
  // Names come back in capitals, while titles stay as written.
  EXPECT_EQ(main.name, "MAIN");
  EXPECT_EQ(main.title, "Start \xC3\xA9");
  EXPECT_EQ(Where(main.spot), "main.hls:3:10-14");
  ASSERT_EQ(main.pages.size(), 2u);
  EXPECT_EQ(main.pages[0].title, "Start \xC3\xA9");
  EXPECT_EQ(main.pages[0].pageIndex, 0);
  EXPECT_EQ(main.pages[1].number, 2);
  EXPECT_EQ(main.pages[1].title, "Two");
  EXPECT_EQ(Where(main.pages[1].spot), "main.hls:6:0-13");
  const CategoryInfo& part = r.categories[1];
  EXPECT_EQ(part.name, "PART");
  EXPECT_EQ(part.spot.hostPath, dir_.path + "/part.hls");
  // pageIndex counts through all categories from 0: MAIN has pages 0 and 1, so the first page of
  // PART is 2.
  EXPECT_EQ(part.pages[0].pageIndex, 2);

  struct Link {
    std::string spot, target, name, text;
    int category, page, special, fromCategory, fromPage;
  };
  // The first link starts at column 3, after a two-byte character and a blank, and its ten bytes
  // end at 13. It points to PART, which is defined only later, in the include. A link without a
  // page has page 0, and the "+" in "2+" belongs to the target's spot but not to its page number.
  // A SPECIAL link has category -1 and its code in special, where ordinary links have -1.
  const Link expected[] = {
      {"main.hls:4:3-13", "main.hls:4:5-9", "PART", "Go", 1, 0, -1, 0, 1},
      {"main.hls:7:0-15", "main.hls:7:2-9", "MAIN", "Here", 0, 2, -1, 0, 2},
      {"part.hls:2:0-14", "part.hls:2:2-8", "MAIN", "Back", 0, 2, -1, 1, 1},
      {"part.hls:2:19-39", "part.hls:2:21-32", "SPECIAL", "print", -1, 0, 252, 1, 1},
  };
  // The sizes have to match before the loop, which reads expected with an index taken from
  // r.links.
  ASSERT_EQ(r.links.size(), std::size(expected));
  for (std::size_t i = 0; i < r.links.size(); ++i) {
    SCOPED_TRACE("link " + std::to_string(i));
    const LinkInfo& l = r.links[i];
    const Link& e = expected[i];
    EXPECT_EQ(Where(l.spot), e.spot);
    EXPECT_EQ(Where(l.targetSpot), e.target);
    EXPECT_EQ(l.targetName, e.name);
    EXPECT_EQ(l.text, e.text);
    EXPECT_EQ(l.targetCategory, e.category);
    EXPECT_EQ(l.targetPage, e.page);
    EXPECT_EQ(l.specialCode, e.special);
    EXPECT_EQ(l.fromCategory, e.fromCategory);
    EXPECT_EQ(l.fromPage, e.fromPage);
  }

  ASSERT_EQ(r.memories.size(), 1u);
  EXPECT_EQ(r.memories[0].name, "WHO");
  ASSERT_EQ(r.memories[0].definitions.size(), 1u);
  // The spots cover the bare name, without the marks around it: WHO is at 2-5 after "!!" in its
  // definition, and at 17-20 after "!!(" in its use.
  EXPECT_EQ(Where(r.memories[0].definitions[0]), "main.hls:1:2-5");
  ASSERT_EQ(r.memories[0].uses.size(), 1u);
  EXPECT_EQ(Where(r.memories[0].uses[0]), "main.hls:4:17-20");
  ASSERT_EQ(r.defines.size(), 1u);
  EXPECT_EQ(r.defines[0].name, "SHOW");
  ASSERT_EQ(r.defines[0].definitions.size(), 1u);
  EXPECT_EQ(Where(r.defines[0].definitions[0]), "main.hls:2:8-12");
  ASSERT_EQ(r.defines[0].uses.size(), 1u);
  EXPECT_EQ(Where(r.defines[0].uses[0]), "main.hls:5:4-8");

  ASSERT_EQ(r.includes.size(), 1u);
  EXPECT_EQ(Where(r.includes[0].spot), "main.hls:9:9-13");
  // The include is written without an extension and found as part.hls. The name as written and the
  // path found are kept apart.
  EXPECT_EQ(r.includes[0].nameAsWritten, "part");
  EXPECT_EQ(r.includes[0].hostPath, dir_.path + "/part.hls");
  ASSERT_EQ(r.files.size(), 2u);
  EXPECT_EQ(r.files[0].hostPath, dir_.path + "/main.hls");
  EXPECT_TRUE(r.files[0].includedFrom.empty());
  ASSERT_EQ(r.files[1].includedFrom.size(), 1u);
  EXPECT_EQ(r.files[1].includedFrom[0].line, 9u);
  EXPECT_TRUE(r.files[1].identity.exists);
  // Nothing was written: the bytes are in the result.
  EXPECT_EQ(r.bytes.substr(0, 3), "HH1");
  EXPECT_FALSE(std::filesystem::exists(dir_.path + "/main.hlp"));
}

// What a compile gives, in one comparable text.
std::string Summary(const CompileResult& r) {
  // Only what goes into this text takes part in the comparison of runs, so a field that should be
  // compared has to be added here. The order of warnings, links and categories counts too.
  std::string out = std::string(r.ok ? "ok " : "failed ") + r.error.message + "\n" +
                    testsupport::HexLines(r.bytes);
  for (const CompileDiagnostic& w : r.warnings) out += Where(w.spot) + " " + w.message + "\n";
  for (const LinkInfo& l : r.links) out += Where(l.spot) + " " + l.targetName + "\n";
  for (const CategoryInfo& c : r.categories) out += Where(c.spot) + " " + c.title + "\n";
  return out;
}

TEST_F(CompileTest, TwoCompilesAtOnceGiveWhatOneAfterTheOtherGives) {
  // Two sources with includes, warnings, errors and links: each thread compiles both in turn,
  // many times, and every result must equal the serial one.
  Write("a.hls", "!CATEGORY=A \"A\"\r\n!COLORS 0 17\r\ntext ~(B)b~\r\n!INCLUDE ab\r\n");
  Write("ab.hls", "!CATEGORY=B\r\n~(A,9)far~ !!(X)\r\n");
  Write("b.hls", "!!M=\"m\"\r\n!CATEGORY=ONE\r\n!IF X\r\n~C(300)x !!(M)\r\n!ENDIF\r\n");
  Write("c.hls", "!CATEGORY=C\r\n~(NOPE)x~\r\n");
  const std::vector<std::string> names = {"a.hls", "b.hls", "c.hls"};
  std::vector<std::string> serial;
  // The reference results are made before any thread starts, so they come from compiles that ran
  // alone.
  for (const std::string& name : names) serial.push_back(Summary(InMemory(name)));
  // If these sources gave the same text, a result that had slipped from one compile into another
  // could go unnoticed.
  ASSERT_NE(serial[0], serial[1]);

  constexpr int rounds = 200;
  // Both threads add to this counter, so it is atomic, and the expectation is checked once on the
  // main thread.
  std::atomic<int> mismatches = 0;
  auto work = [&](std::size_t first) {
    for (int round = 0; round < rounds; ++round) {
      for (std::size_t k = 0; k < names.size(); ++k) {
        // The threads begin at different sources: the first goes 0, 1, 2 and the second 1, 2, 0,
        // since (1 + 2) % 3 is 0. That makes different sources likely to be compiled at the same
        // time.
        const std::size_t i = (first + k) % names.size();
        if (Summary(InMemory(names[i])) != serial[i]) ++mismatches;
      }
    }
  };
  std::thread one(work, 0), two(work, 1);
  // Both threads must be joined before the count is read, and before names and serial, which they
  // use by reference, go out of scope.
  one.join();
  two.join();
  EXPECT_EQ(mismatches.load(), 0);
}

TEST_F(CompileTest, ASourceThatIsUtf8ButForAStrayByteIsNamedInAWarning) {
  struct Case {
    const char* name;
    std::string source;
    std::string warning;  // "" for none
  };
  const std::string head = "!CATEGORY=A\r\n";
  const Case cases[] = {
      {"one stray byte among UTF-8", head + "caf\xC3\xA9\r\nna\xC3\xAFve \xFF here\r\n",
       "t.hls:3:7-8 byte 0xFF is not UTF-8, so t.hls is read as code page 437 and its UTF-8 "
       "characters show as others"},
      {"code page 437 text", head + "\xB0\xB1\xB2 caf\x82\r\n", ""},
      {"valid UTF-8", head + "caf\xC3\xA9\r\n", ""},
      {"ASCII", head + "plain\r\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("t.hls", c.source);
    const CompileResult r = InMemory("t.hls");
    ASSERT_TRUE(r.ok) << r.error.message;
    std::string found;
    for (const CompileDiagnostic& w : r.warnings) {
      // Warnings of other kinds are passed over, and found stays empty when there is no Encoding
      // warning, which is what the cases without one expect.
      if (w.kind == WarningKind::Encoding) found = Where(w.spot) + " " + w.message;
    }
    EXPECT_EQ(found, c.warning);
  }
  // The warning can be turned off, as every kind can.
  Write("t.hls", cases[0].source);
  CompileRequest request;
  request.mainSource = "t.hls";
  // With no output asked for, the source is still checked, so an empty list here is due to the
  // switch below.
  request.output = OutputKind::None;
  request.warningsOn[static_cast<std::size_t>(WarningKind::Encoding)] = false;
  EXPECT_TRUE(compiler::Compile(request).warnings.empty());
}

TEST_F(CompileTest, TablesAndChecksLeftOutChangeNothingElse) {
  // The demo with its include: without the tables, and with every warning off (which leaves the
  // checks of text lines out), the same bytes; the warnings stay as they were without tables.
  for (const char* name : {"demo.hls", "demo_ref.hls"}) {
    std::filesystem::copy_file(std::string(CORVIL_SOURCE_DIR) + "/examples/" + name,
                               dir_.path + "/" + name);
  }
  Write("extra.hls", "!INCLUDE demo\r\n!CATEGORY=Extra\r\n~C(17)dark~C(0) ~(Extra,3)x~\r\n");
  CompileRequest request;
  request.mainSource = "extra.hls";
  request.output = OutputKind::Memory;
  const CompileResult full = compiler::Compile(request);
  ASSERT_TRUE(full.ok) << full.error.message;
  // The full run must have links and warnings, or the comparisons with the reduced runs would
  // prove nothing.
  EXPECT_FALSE(full.links.empty());
  EXPECT_FALSE(full.warnings.empty());
  // The same request is changed step by step, so the last run has neither tables nor warnings.
  request.tables = false;
  const CompileResult bare = compiler::Compile(request);
  EXPECT_EQ(bare.bytes, full.bytes);
  EXPECT_EQ(bare.warnings, full.warnings);
  EXPECT_TRUE(bare.links.empty());
  EXPECT_TRUE(bare.categories.empty());
  // The list of files does not belong to the tables and stays when they are left out.
  EXPECT_EQ(bare.files.size(), full.files.size());
  request.warningsOn.fill(false);
  const CompileResult quiet = compiler::Compile(request);
  EXPECT_EQ(quiet.bytes, full.bytes);
  EXPECT_TRUE(quiet.warnings.empty());
}

TEST_F(CompileTest, ACancelledCompileWritesNothing) {
  Write("t.hls", "!CATEGORY=A\r\ntext\r\n");
  const std::atomic<bool> cancel = true;
  // The request holds only a pointer to the flag, so the flag must live until Compile returns. It
  // is already set here, so the compile is cancelled from the start.
  CompileRequest request;
  request.mainSource = "t.hls";
  request.cancel = &cancel;
  const CompileResult r = compiler::Compile(request);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.cancelled);
  EXPECT_FALSE(std::filesystem::exists(dir_.path + "/t.hlp"));
  // Counting the entries also catches a temporary file under another name: only t.hls may be
  // there.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path),
                          std::filesystem::directory_iterator()),
            1);
}

}  // namespace
}  // namespace compiler
