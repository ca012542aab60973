// md2hls: the source the converter writes for each Markdown construct, how it keeps within the
// help file's limits, and the built program end to end, its output compiled by corvilc and read
// back with hlp2txt and a headless runview.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/golden.h"
#include "tests/support/run_program.h"
#include "tools/md2hls/convert.h"

namespace {

using md2hls::ConvertRequest;
using md2hls::ConvertResult;
using md2hls::ConvertWarning;
using testsupport::ProgramRun;

ConvertResult Convert(std::vector<md2hls::MarkdownFile> files, int split = 2, bool man = false) {
  ConvertRequest request;
  request.files = std::move(files);
  request.split = split;
  request.man = man;
  return md2hls::ConvertMarkdown(request);
}

// The source from the first category after the contents on: the part a fixture is about.
std::string Body(const std::string& source) {
  std::size_t at = source.find("\n!CATEGORY=");
  if (at != std::string::npos) at = source.find("\n!CATEGORY=", at + 1);
  return at == std::string::npos ? std::string() : source.substr(at + 1);
}

// The text memory lines at the top of the source.
std::string Memories(const std::string& source) {
  std::string out;
  std::size_t start = 0;
  while (start < source.size()) {
    const std::size_t end = source.find('\n', start);
    const std::string line = source.substr(start, end - start + 1);
    if (line.starts_with("!!")) out += line;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

// The warnings as md2hls prints them.
std::string Printed(const std::vector<ConvertWarning>& warnings) {
  std::string out;
  for (const ConvertWarning& w : warnings) {
    out += w.file + ":" + std::to_string(w.line) + ":" + std::to_string(w.column) +
           ": warning: " + w.message + " [" + w.name + "]\n";
  }
  return out;
}

// Runs a built program in the current directory.
ProgramRun RunBuilt(std::string_view program, std::vector<std::string> args,
                    testsupport::ProgramOptions options = {}) {
  args.insert(args.begin(), testsupport::BuiltProgram(program));
  return testsupport::RunProgram(args, options);
}

class Md2hlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(testsupport::BuiltProgram("corvilc"))) {
      GTEST_SKIP() << "corvilc not built";
    }
    dir_ = testsupport::EnterTempDir();
  }
  void TearDown() override {
    if (!dir_.path.empty()) testsupport::LeaveTempDir(dir_);
  }
  // Compiles a source with corvilc: its status, and its messages.
  ProgramRun Compile(const std::string& source, const std::string& name = "out.hls") {
    testsupport::WriteHostFile(dir_.path + "/" + name, source);
    return RunBuilt("corvilc", {"-q", name});
  }
  testsupport::TempDir dir_;
};

struct SourceCase {
  const char* name;
  const char* markdown;
  const char* memories;  // the text memory lines the source defines
  const char* body;      // the source from the fixture's own category on
  const char* warnings;
};

// Each construct of Markdown as the source it becomes, and every such source compiles with no
// error and no warning of the compiler.
TEST_F(Md2hlsTest, EachConstructGivesItsSource) {
  const std::vector<SourceCase> cases = {
      {"Paragraph",
       "One two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen "
       "sixteen.\n"
       "And a hard  \n"
       "break, then a word longer than a line: "
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa "
       "end.\n",
       "",
       R"md(!CATEGORY=DOC "  doc  "
!AUTOPAGE
One two three four five six seven eight nine ten eleven twelve thirteen
fourteen fifteen sixteen. And a hard
break, then a word longer than a line:
aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
aaaaaaaaaaaa end.
)md",
       ""},
      {"Emphasis", "Some *em*, **strong**, `code` and ~~old~~ words, *a **nested** span*.\n", "",
       R"md(!CATEGORY=DOC "  doc  "
!AUTOPAGE
Some ~C(27,1)em~C(0), ~C(31,15)strong~C(0), ~C(26,15)code~C(0) and ~C(19,7)old~C(0) words, ~C(27,1)a ~C(31,15)nested~C(27,1) span~C(0).
)md",
       ""},
      {"Lists",
       "- one\n"
       "- two\n"
       "  - inner\n"
       "\n"
       "9. nine\n"
       "10. ten\n"
       "\n"
       "- [ ] open\n"
       "- [x] done\n"
       "\n"
       "1) loose\n"
       "\n"
       "2) list\n",
       "",
       R"md(!CATEGORY=DOC "  doc  "
!AUTOPAGE
∙ one
∙ two
  ∙ inner

 9. nine
10. ten

∙ [ ] open
∙ [x] done

1) loose

2) list
)md",
       ""},
      {"QuoteAndRule",
       "> quoted *text*\n"
       "> > inner\n"
       "\n"
       "---\n"
       "\n"
       "After.\n",
       "",
       R"md(!CATEGORY=DOC "  doc  "
!AUTOPAGE
~C(27,15)│ ~C(0)quoted ~C(27,1)text~C(0)
~C(27,15)│~C(0)
~C(27,15)│ │ ~C(0)inner

──────────────────────────────────────────────────────────────────────────────

After.
)md",
       ""},
      {"CodeBlocks",
       "```sh\n"
       "first\tline\n"
       "~~~ and ~\n"
       "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\n"
       "```\n"
       "\n"
       "    indented\n"
       "\n"
       "After.\n",
       "!!T=\"~\"\n",
       R"md(!CATEGORY=DOC "  doc  "
!AUTOPAGE
~C(7,7)first   line
~C(7,7)!!(T)!!(T)!!(T) and !!(T)
xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx»
~C(0)
~C(7,7)indented
~C(0)
After.
)md",
       "doc.md:4:79: warning: code line of 80 characters is cut to 78 to fit the window "
       "[code-cut]\n"},
      {"Table",
       "| Left | Centre | Right |\n"
       "|:-----|:------:|------:|\n"
       "| a | *b* | c |\n"
       "| a longer cell that must wrap because the table is far too wide for one line | x | 12345 "
       "|\n",
       "",
       R"md(!CATEGORY=DOC "  doc  "
!AUTOPAGE
┌───────────────────────────────────────────────────────────┬────────┬───────┐
│ Left                                                      │ Centre │ Right │
╞═══════════════════════════════════════════════════════════╪════════╪═══════╡
│ a                                                         │   ~C(27,1)b~C(0)    │     c │
│ a longer cell that must wrap because the table is far too │   x    │ 12345 │
│ wide for one line                                         │        │       │
└───────────────────────────────────────────────────────────┴────────┴───────┘
)md",
       ""},
      {"Addresses",
       "See [the site](https://example.org/a), [again](https://example.org/a), "
       "[other](http://other.example) and <https://auto.example>.\n"
       "\n"
       "![a logo](logo.png) and [![badge](b.svg)](https://ci.example)\n",
       "",
       R"md(!CATEGORY=DOC "  doc  "
!AUTOPAGE
See the site[1], again[1], other[2] and https://auto.example.

[image: a logo] and [image: badge][3]

[1] https://example.org/a
[2] http://other.example
[3] https://ci.example
)md",
       ""},
      {"Html",
       "<div align=\"center\">\n"
       "<b>x</b>\n"
       "</div>\n"
       "\n"
       "Text with <br> inline <em>html</em>.\n",
       "",
       R"md(!CATEGORY=DOC "  doc  "
!AUTOPAGE
Text with inline html.
)md",
       "doc.md:1:1: warning: an HTML block is left out [html]\ndoc.md:5:11: warning: inline HTML "
       "is left out (here and further on) [html]\n"},
      {"Characters",
       "\u201cQuoted\u201d \u2018single\u2019 \u2013 en \u2014 em \u2026 \u2190 \u2192 \u00ae "
       "\u00e3 \u0151 "
       "\U0001F600 x\u200bz no\u00a0break \u00e9\u00fc\u00b0\n",
       "",
       R"md(!CATEGORY=DOC "  doc  "
!AUTOPAGE
"Quoted" 'single' - en -- em ... <- -> (R) a o ? xz no break éü°
)md",
       "doc.md:1:1: warning: curly quotes and primes are written as ' and \" "
       "[characters]\ndoc.md:1:1: warning: dashes are written as - and -- "
       "[characters]\ndoc.md:1:1: warning: ellipses are written as ... [characters]\ndoc.md:1:1: "
       "warning: arrows are written as -> <- ^ v [characters]\ndoc.md:1:1: warning: accented "
       "letters that code page 437 lacks are written without their accent "
       "[characters]\ndoc.md:1:1: warning: typographic spaces are written as blanks "
       "[characters]\ndoc.md:1:1: warning: zero-width characters and soft hyphens are left out "
       "[characters]\ndoc.md:1:1: warning: symbols that code page 437 lacks are written in a usual "
       "form such as (c) or TM [characters]\ndoc.md:1:1: warning: characters that code page 437 "
       "lacks and that have no usual form are written as ? [characters]\n"},
      {"Markup",
       "# Doc\n"
       "\n"
       "!important\n"
       "\n"
       "A \\~tilde and !!(name) and !!!( and a \\~C(1) mark.\n"
       "\n"
       "\\~lead, then [Cat](#doc)Calls.\n",
       "!!T=\"~\"\n!!BANG=\"!\"\n",
       R"md(!CATEGORY=DOC "  Doc  "
!AUTOPAGE
~C(63,15)Doc
~C(0)
~C(0)!important

A !!(T)tilde and !!(BANG)!(name) and !!!(BANG)!( and a !!(T)C(1) mark.

~C(0)!!(T)lead, then ~(DOC)Cat~~C(0)Calls.
)md",
       ""},
  };
  for (const SourceCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ConvertResult r = Convert({{"doc.md", c.markdown}});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(Memories(r.source), c.memories);
    EXPECT_EQ(Body(r.source), c.body);
    EXPECT_EQ(Printed(r.warnings), c.warnings);
    const ProgramRun compiled = Compile(r.source);
    EXPECT_EQ(compiled.status, 0) << compiled.error;
    EXPECT_EQ(compiled.error, "");
  }
}

// The directive lines of a source, one per line.
std::string Directives(const std::string& source) {
  std::string out;
  std::size_t start = 0;
  while (start < source.size()) {
    const std::size_t end = source.find('\n', start);
    const std::string line = source.substr(start, end - start);
    if (line.starts_with("!") && !line.starts_with("!.") && !line.starts_with("!!")) {
      out += line + "\n";
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

std::string Repeated(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// Headings become categories and pages, the contents links them all, and links to headings of
// the same file (inline, by reference, to a repeated heading) and of another file are links.
TEST_F(Md2hlsTest, HeadingsGiveCategoriesPagesAndLinks) {
  const ConvertResult r =
      Convert({{"guide.md",
                "# Guide\n\nRead [Install](#install-it), [the API][api], [again](#api-1), "
                "[Missing](#nowhere) and [Part](other.md#part-two).\n\n## Install it\n\nSteps."
                "\n\n### Details\n\nMore.\n\n## API\n\nCalls.\n\n## API\n\nSame name.\n\n"
                "[api]: #api\n"},
               {"docs/other.md", "Lead text, back to [guide](guide.md).\n\n## Part Two\n"}});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.source, R"md(!. Help source made by md2hls from guide.md docs/other.md
!. Categories:
!.   CONTENTS      Guide
!.   GUIDE         Guide
!.   INSTALLIT     Install it
!.   API           API
!.   API2          API
!.   OTHER         other
!.   PARTTWO       Part Two
!CATEGORY=CONTENTS "  Guide  "
!AUTOPAGE
~C(63,15)Guide
~C(0)
~(GUIDE)Guide~
~(INSTALLIT)Install it~
  ~(INSTALLIT,2)Details~
~(API)API~
~(API2)API~
~(OTHER)other~
~(PARTTWO)Part Two~
!CATEGORY=GUIDE "  Guide  "
!AUTOPAGE
~C(63,15)Guide
~C(0)
Read ~(INSTALLIT)Install~, ~(API)the API~, ~(API2)again~, Missing and ~(PARTTWO)Part~.
!CATEGORY=INSTALLIT "  Install it  "
!AUTOPAGE
~C(63,15)Install it
~C(0)
Steps.
!PAGE 2 "  Details  "
!AUTOPAGE
~C(63,15)Details
~C(0)
More.
!CATEGORY=API "  API  "
!AUTOPAGE
~C(63,15)API
~C(0)
Calls.
!CATEGORY=API2 "  API  "
!AUTOPAGE
~C(63,15)API
~C(0)
Same name.
!CATEGORY=OTHER "  other  "
!AUTOPAGE
Lead text, back to ~(GUIDE)guide~.
!CATEGORY=PARTTWO "  Part Two  "
!AUTOPAGE
~C(63,15)Part Two
)md");
  EXPECT_EQ(
      Printed(r.warnings),
      "guide.md:3:63: warning: no heading has the anchor #nowhere: the link is text [link]\n");
  EXPECT_EQ(r.categories, 7);
  const ProgramRun compiled = Compile(r.source);
  EXPECT_EQ(compiled.status, 0) << compiled.error;
  EXPECT_EQ(compiled.error, "");
}

// Sections longer than the window are paged, and the page numbers md2hls gives the later pages
// are the compiler's: a link to each page lands on its heading (checked through hlp2txt).
TEST_F(Md2hlsTest, LongSectionsArePagedAndLinksFindTheirPages) {
  struct PagingCase {
    const char* name;
    int firstLines;   // paragraphs of the first section
    int secondLines;  // of the page that follows
  };
  const std::vector<PagingCase> cases = {
      {"short", 3, 3},
      {"two pages", 30, 3},
      {"category exactly full", 21, 3},  // heading, blank and 21 lines: 23
      {"page exactly full", 3, 21},
      {"two full pages", 44, 21},
  };
  for (const PagingCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string markdown = "# Top\n\n[first](#top) [second](#second) [third](#third)\n\n";
    for (int i = 1; i < c.firstLines; ++i) markdown += "line " + std::to_string(i) + "\n\n";
    markdown += "### Second\n\n";
    for (int i = 0; i < c.secondLines; ++i) markdown += "text " + std::to_string(i) + "\n\n";
    markdown += "### Third\n\nlast\n";
    const ConvertResult r = Convert({{"doc.md", markdown}});
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(Compile(r.source).status, 0);
    EXPECT_EQ(Compile(r.source).error, "");
    const ProgramRun text = RunBuilt("hlp2txt", {"--links", "out.hlp"});
    // Each link's page begins with its heading.
    for (const char* heading : {"Second", "Third"}) {
      const std::size_t link = text.output.find(std::string(heading) + " [\u2192 TOP:");
      ASSERT_NE(link, std::string::npos) << heading;
      const std::size_t colon = text.output.find(':', link);
      const std::string page =
          text.output.substr(colon + 1, text.output.find(']', colon) - colon - 1);
      EXPECT_NE(text.output.find("TOP:" + page + "  " + heading + "\n" + heading + "\n"),
                std::string::npos)
          << heading << " on page " << page << "\n"
          << Directives(r.source);
    }
    EXPECT_EQ(text.output.find("\n\n\n\n"), std::string::npos) << "an empty page";
  }
}

// Where the headings would give more categories than a help file holds, categories begin at a
// shallower level, then one per file; beyond that the files are refused, naming the limit. A
// category longer than a link can reach goes on in a category of its own.
TEST_F(Md2hlsTest, LimitsAreMetBySplittingOrRefused) {
  std::string many = "# One\n\n" + Repeated("## Part\n\ntext\n\n", 150) + "# Two\n\n" +
                     Repeated("## Part\n\ntext\n\n", 150);
  ConvertResult r = Convert({{"many.md", many}});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.split, 1);
  EXPECT_EQ(r.categories, 3);
  EXPECT_EQ(Printed(r.warnings),
            "many.md:1:1: warning: headings down to level 2 would give 303 categories, more than "
            "the 254 a help file holds: categories begin at level 1 instead [split]\n");
  ProgramRun compiled = Compile(r.source);
  EXPECT_EQ(compiled.status, 0) << compiled.error;
  EXPECT_EQ(compiled.error, "");

  std::vector<md2hls::MarkdownFile> files;
  for (int i = 0; i < 260; ++i) files.push_back({"f" + std::to_string(i) + ".md", "# T\n\nx\n"});
  r = Convert(files);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "260 files need 261 categories, more than the 254 a help file holds");

  r = Convert({{"huge.md", "```\n" + Repeated("code\n", 2001 * 23) + "```\n"}});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "the text needs 2002 pages, more than the 2000 a help file holds");

  r = Convert({{"long.md", "# Long\n\n[last](#p-259)\n\n" + Repeated("### P\n\nx\n\n", 260)}});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(Printed(r.warnings),
            "long.md:1017:1: warning: category LONG would have more than the 254 pages a link "
            "can reach: the section \"P\" begins a category of its own [split]\n");
  compiled = Compile(r.source);
  EXPECT_EQ(compiled.status, 0) << compiled.error;
  EXPECT_EQ(compiled.error, "");
  EXPECT_NE(r.source.find("~(P,7)last~"), std::string::npos);
}

// A page selects at most 80 links, and a source line holds 255 characters: the links beyond
// the first 80 of a page are text, and a line whose colour changes would be longer is written
// without them. Nothing of the text is lost, and the compiler has nothing to warn about.
TEST_F(Md2hlsTest, LinkAndLineLimitsKeepTheText) {
  const std::string markdown = "# Top\n\n" + Repeated("[a](#top) ", 100) + "\n\n" +
                               Repeated("`c` ", 30) + "\n\n```\n" + Repeated("~", 78) + "\n```\n";
  const ConvertResult r = Convert({{"doc.md", markdown}});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(Printed(r.warnings),
            "doc.md:1:1: warning: page 1 of the section \"Top\" would have more than 80 links: "
            "the others are text [link-count]\n");
  const ProgramRun compiled = Compile(r.source);
  EXPECT_EQ(compiled.status, 0) << compiled.error;
  EXPECT_EQ(compiled.error, "");
  const ProgramRun text = RunBuilt("hlp2txt", {"out.hlp"});
  EXPECT_NE(text.output.find(Repeated("a ", 38) + "a\n"), std::string::npos) << text.output;
  EXPECT_NE(text.output.find(Repeated("c ", 29) + "c\n"), std::string::npos) << text.output;
  EXPECT_NE(text.output.find(Repeated("~", 78) + "\n"), std::string::npos) << text.output;
}

// What the help language reads as markup shows as itself, and a link followed by a C stays a
// link.
TEST_F(Md2hlsTest, MarkupCharactersShowAsThemselves) {
  const ConvertResult r =
      Convert({{"doc.md",
                "# Doc\n\n!important\n\nA \\~tilde, !!(name), !!!( and \\~C(1).\n\n\\~lead, then "
                "[Cat](#doc)Calls.\n"}});
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(Compile(r.source).status, 0);
  const ProgramRun text = RunBuilt("hlp2txt", {"--links", "out.hlp"});
  EXPECT_NE(text.output.find("DOC:1  Doc\nDoc\n\n!important\n\nA ~tilde, !!(name), !!!( and "
                             "~C(1).\n\n~lead, then Cat [\u2192 DOC:1]Calls.\n"),
            std::string::npos)
      << text.output;
}

// A file name is any bytes: in the comment at the top of the source it is written in code page
// 437 with its control bytes as "?", so a line feed in it cannot begin a directive line.
TEST_F(Md2hlsTest, FileNamesCannotEndTheComment) {
  const ConvertResult r = Convert({{"na\xC3\xAFve\n!CATEGORY=X.md", "text\n"}});
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(r.source.starts_with(
      "!. Help source made by md2hls from na\xC3\xAFve?!CATEGORY=X.md\n!. Categories:\n"))
      << r.source;
  EXPECT_EQ(r.source.find("\n!CATEGORY=X"), std::string::npos);
  const ProgramRun compiled = Compile(r.source);
  EXPECT_EQ(compiled.status, 0) << compiled.error;
  EXPECT_EQ(compiled.error, "");
}

// Manual pages: the NAME line is the title, each page one category named after it, and a
// reference to a page of the same run is a link to it.
TEST_F(Md2hlsTest, ManualPagesLinkEachOther) {
  const ConvertResult r =
      Convert({{"ctest.1.md",
                "# NAME\n\n**ctest** - testing driver\n\n# SEE ALSO\n\n**cmake**(1), "
                "*tool(1)*, ls(1), cmake(5)\n"},
               {"cmake.1.md",
                "CMAKE(1) - General Commands Manual\n\n# NAME\n\n**cmake** - build "
                "tool\n\n# SEE ALSO\n\nctest(1)\n"}},
              0, true);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(Body(r.source), R"md(!CATEGORY=CTEST "  ctest - testing driver  "
!AUTOPAGE
~C(63,15)NAME
~C(0)
~C(31,15)ctest~C(0) - testing driver
!PAGE 2 "  SEE ALSO  "
!AUTOPAGE
~C(63,15)SEE ALSO
~C(0)
~(CMAKE)cmake(1)~, ~C(27,1)tool(1)~C(0), ls(1), cmake(5)
!CATEGORY=CMAKE "  cmake - build tool  "
!AUTOPAGE
CMAKE(1) - General Commands Manual
!PAGE 2 "  NAME  "
!AUTOPAGE
~C(63,15)NAME
~C(0)
~C(31,15)cmake~C(0) - build tool
!PAGE 3 "  SEE ALSO  "
!AUTOPAGE
~C(63,15)SEE ALSO
~C(0)
~(CTEST)ctest(1)~
)md");
  EXPECT_NE(r.source.find("!CATEGORY=CONTENTS \"  ctest - testing driver  \""), std::string::npos);
  EXPECT_EQ(Compile(r.source).status, 0);
}

// The program: files in, the source to standard output or -o, warnings as FILE:LINE:COLUMN,
// and the exit statuses.
TEST_F(Md2hlsTest, ProgramReadsFilesAndReports) {
  testsupport::WriteHostFile(dir_.path + "/a.md", "# A\n\n<p>x</p>\n\nText.\n");
  ProgramRun r = RunBuilt("md2hls", {"a.md"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.error, "a.md:3:1: warning: an HTML block is left out [html]\n");
  EXPECT_EQ(r.output, Convert({{"a.md", "# A\n\n<p>x</p>\n\nText.\n"}}).source);

  r = RunBuilt("md2hls", {"-w", "--theme=plain", "a.md", "-o", "a.hls"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(testsupport::ReadHostFile(dir_.path + "/a.hls").find("~C("), std::string::npos);

  struct Refusal {
    std::vector<std::string> args;
    int status;
    std::string error;
  };
  const std::vector<Refusal> refusals = {
      {{"missing.md"}, 1, "md2hls: error: cannot read missing.md\n"},
      {{}, 2, "md2hls: no Markdown file given\nTry 'md2hls --help' for more information.\n"},
      {{"--split=9", "a.md"},
       2,
       "md2hls: --split takes a heading level from 0 to 6\nTry 'md2hls --help' for more "
       "information.\n"},
      {{"--colour", "a.md"},
       2,
       "md2hls: unknown option '--colour'\nTry 'md2hls --help' for more information.\n"},
      {{"a.md", "-o"},
       2,
       "md2hls: option '-o' needs an argument\nTry 'md2hls --help' for more information.\n"},
      {{"a.md", "--output="},
       2,
       "md2hls: option '--output' needs a file name\nTry 'md2hls --help' for more information.\n"},
      {{"a.md", "-o", "./a.md"},
       2,
       "md2hls: the output ./a.md would overwrite a.md\nTry 'md2hls --help' for more "
       "information.\n"},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(testsupport::Joined(refusal.args));
    r = RunBuilt("md2hls", refusal.args);
    EXPECT_EQ(r.status, refusal.status);
    EXPECT_EQ(r.error, refusal.error);
    EXPECT_EQ(r.output, "");
  }
  EXPECT_EQ(testsupport::ReadHostFile(dir_.path + "/a.md"), "# A\n\n<p>x</p>\n\nText.\n");
  r = RunBuilt("md2hls", {"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.output.starts_with("Usage: md2hls [OPTIONS] FILE.md... [-o OUT.hls]\n"));
}

// A converted page as the viewer shows it: the heading band, the list, the quote bar, the code
// block and the table, on a colour display.
TEST_F(Md2hlsTest, ConvertedPageOnScreen) {
  const ConvertResult r = Convert(
      {{"doc.md",
        "# Tool\n\nSee [usage](#usage).\n\n## Usage\n\n- *one* and **two**\n- `three`\n\n> a "
        "quote\n\n```\ncode block\n```\n\n| Key | Does |\n|-----|-----:|\n| F1 | help |\n"}});
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(Compile(r.source).status, 0);
  testsupport::ProgramOptions options;
  options.keys = "<Tab><Tab><Enter><Tab><Enter><dump>";
  const ProgramRun run = RunBuilt("runview", {"out.hlp"}, options);
  ASSERT_EQ(run.dumps.size(), 2u);
  EXPECT_TRUE(testsupport::MatchesGolden("md2hls_page", run.dumps[0]));
}

// Containers nested deeper than the window is wide stop indenting, and those nested deeper
// still are folded into the last: the text stays, and every line fits the window.
TEST_F(Md2hlsTest, DeepNestingFitsTheWindow) {
  std::string markdown = Repeated("> ", 45) + "quoted text\n\n";
  for (int i = 0; i < 45; ++i)
    markdown += std::string(2 * static_cast<std::size_t>(i), ' ') + "- item\n";
  markdown += "\n" + Repeated("> - ", 60) + "deep text\n";
  const ConvertResult r = Convert({{"deep.md", markdown}});
  ASSERT_TRUE(r.ok) << r.error;
  const ProgramRun compiled = Compile(r.source);
  EXPECT_EQ(compiled.status, 0) << compiled.error;
  EXPECT_EQ(compiled.error, "");
  const std::string text = RunBuilt("hlp2txt", {"out.hlp"}).output;
  EXPECT_NE(text.find("quoted text"), std::string::npos);
  EXPECT_NE(text.find("deep text"), std::string::npos);
  std::size_t items = 0;
  for (std::size_t at = text.find("item"); at != std::string::npos;
       at = text.find("item", at + 1)) {
    ++items;
  }
  EXPECT_EQ(items, 45u);
}

// Whatever the Markdown, the source compiles with no error and no warning of the compiler (no
// line the window cuts, no colour it cannot read, no link to a page that is not there): random
// documents from pieces that stress the wrapping, the escapes, the containers and the tables.
TEST_F(Md2hlsTest, AnyDocumentCompilesCleanly) {
  const std::vector<std::string> pieces = {
      "# Title ~ !!( \"quoted\"",
      "## Part",
      "### Page",
      "#### Deep",
      "- item",
      "  - nested",
      "1. one",
      "10) ten",
      "- [x] task",
      "> quote",
      "> > - deep *quote*",
      "```",
      "~~~",
      "    indented\tcode",
      "| a | b |\n|---|:-:|\n| `x` | ~~y~~ |",
      "---",
      "<div>html</div>",
      "text with <b>inline</b> html",
      "[link](#part) [ext](http://e.example/~x)",
      "[file](other.md#page)",
      "![alt ~](i.png)",
      "!start of line",
      "!!(MEM) and ~C(1)",
      "~~strike~~ *em **strong `code`** em*",
      std::string(100, 'w'),
      std::string(90, '~'),
      Repeated("`c` *e* ", 20),
      Repeated("[a](#title) ", 30),
      "caf\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D \xF0\x9F\x98\x80 \xC5\x91",
      "\x01\x02 control \x1B bytes \xFF\xFE",
      "Cat",
      "c",
      "",
      "",
      "text text text text text text text text text text text text text text text"};
  uint32_t seed = 12345;
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (int round = 0; round < 60; ++round) {
    std::string markdown, other = "# Page\n\nback to [doc](doc.md)\n";
    const int lines = 5 + static_cast<int>(next() % 120);
    for (int i = 0; i < lines; ++i) {
      markdown += pieces[next() % pieces.size()];
      markdown += next() % 3 == 0 ? "\n\n" : "\n";
    }
    SCOPED_TRACE("round " + std::to_string(round) + ":\n" + markdown);
    const ConvertResult r =
        Convert({{"doc.md", markdown}, {"other.md", other}}, 1 + round % 3, round % 5 == 4);
    ASSERT_TRUE(r.ok) << r.error;
    const ProgramRun compiled = Compile(r.source);
    EXPECT_EQ(compiled.status, 0) << compiled.error;
    EXPECT_EQ(compiled.error, "");
    if (compiled.status != 0 || !compiled.error.empty()) break;
  }
}

}  // namespace
