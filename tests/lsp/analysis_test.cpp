// The language features on a hand-built compile result of two small sources: a main source and
// the file it includes, with links both ways, a text memory and a define.
#include "lsp/analysis.h"

#include <gtest/gtest.h>

namespace lsp {
namespace {

using compiler::SourceSpot;

const char* const mainText =
    "!!KIT=\"Corvil\"\n"                                 // 1
    "!DEFINE FULL\n"                                     // 2
    "!CATEGORY=Contents \"  Start  \"\n"                 // 3
    "See ~(Keys)the keys~ and ~(keys,2)m\xc3\xb6re~.\n"  // 4
    "!IF FULL\n"                                         // 5
    "Made by !!(KIT), ~C(30)in colour~C(0).\n"           // 6
    "!ENDIF\n"                                           // 7
    "!INCLUDE part\n";                                   // 8
// KEYS has two pages here, the second opened by !PAGE 2. The hover and symbol tests read the page
// bodies and line lengths from this text, not only the spots.
const char* const partText =
    "!CATEGORY=Keys \"  Keys  \"\n"      // 1
    "~C(14)Esc~C(0) leaves !!(KIT).\n"   // 2
    "!PAGE 2 \"  More keys  \"\n"        // 3
    "Back to ~(CONTENTS)the start~.\n";  // 4

SourceSpot Spot(const char* path, uint32_t line, uint32_t column, uint32_t endColumn) {
  return SourceSpot{path, path + 3, line, column, endColumn};
}

// GoogleTest builds a new fixture for each test, so a test may change the texts, the result or the
// context without disturbing another one.
class AnalysisTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetText(texts["/w/main.hls"], mainText);
    SetText(texts["/w/part.hls"], partText);
    result.ok = true;
    result.files = {{"/w/main.hls", "main.hls", {}, {}},
                    {"/w/part.hls", "part.hls", {Spot("/w/main.hls", 8, 9, 13)}, {}}};
    // Names are stored in capitals although the sources write Contents and Keys. Page numbers
    // start again in each category, while the second number of a page runs on through both: 0,
    // then 1 and 2. Page 1 shares the spot of the category name, and page 2 has the spot of its
    // own !PAGE directive.
    result.categories = {
        {"CONTENTS",
         "  Start  ",
         Spot("/w/main.hls", 3, 10, 18),
         {{1, 0, "  Start  ", Spot("/w/main.hls", 3, 10, 18)}}},
        {"KEYS",
         "  Keys  ",
         Spot("/w/part.hls", 1, 10, 14),
         {{1, 1, "  Keys  ", Spot("/w/part.hls", 1, 10, 14)},
          {2, 2, "  More keys  ", Spot("/w/part.hls", 3, 0, 7)}}},
    };
    // The first spot of a link covers the link, the second only what stands in its parentheses.
    // The number after the name is an index into the categories above, and the next is the page as
    // written, 0 when there is none: "keys,2" gives 1 and 2, "CONTENTS" gives 0 and 0. Reordering
    // the categories would make these indexes point at the wrong ones.
    result.links = {
        {Spot("/w/main.hls", 3 + 1, 4, 20), Spot("/w/main.hls", 4, 6, 10), "Keys", 1, 0, -1, 0, 1,
         "the keys"},
        {Spot("/w/main.hls", 4, 25, 39), Spot("/w/main.hls", 4, 27, 33), "keys,2", 1, 2, -1, 0, 1,
         "m\xc3\xb6re"},
        {Spot("/w/part.hls", 4, 8, 29), Spot("/w/part.hls", 4, 10, 18), "CONTENTS", 0, 0, -1, 1, 2,
         "the start"},
    };
    // A memory and a define each list where they are declared and, apart from that, where they are
    // used. References and Rename depend on that split.
    result.memories = {{"KIT",
                        {Spot("/w/main.hls", 1, 2, 5)},
                        {Spot("/w/main.hls", 6, 11, 14), Spot("/w/part.hls", 2, 24, 27)}}};
    result.defines = {{"FULL", {Spot("/w/main.hls", 2, 8, 12)}, {Spot("/w/main.hls", 5, 4, 8)}}};
    result.includes = {{Spot("/w/main.hls", 8, 9, 13), "part", "/w/part.hls"}};
    // The context keeps a pointer to the member, so what a test later changes in the result is
    // seen without setting this again.
    context.result = &result;
    // A path without a text gives null, which is how a source outside the compile looks to the
    // features. The pointers lead into a std::map, whose elements stay in place when others are
    // added.
    context.textOf = [this](const std::string& path) -> const LineText* {
      const auto found = texts.find(path);
      return found == texts.end() ? nullptr : &found->second;
    };
    context.uriOf = [](const std::string& path) { return "file://" + path; };
  }

  std::map<std::string, LineText> texts;
  compiler::CompileResult result;
  AnalysisContext context;
};

TEST_F(AnalysisTest, GoesToDefinitions) {
  struct Case {
    const char* name;
    const char* path;
    Position at;
    const char* expected;
  };
  const Case cases[] = {
      {"link to a category",
       "/w/main.hls",
       {3, 14},
       R"([{"range":{"end":{"character":14,"line":0},"start":{"character":10,"line":0}},"uri":"file:///w/part.hls"}])"},
      {"link to page 2",
       "/w/main.hls",
       {3, 28},
       R"([{"range":{"end":{"character":7,"line":2},"start":{"character":0,"line":2}},"uri":"file:///w/part.hls"}])"},
      {"link back",
       "/w/part.hls",
       {3, 12},
       R"([{"range":{"end":{"character":18,"line":2},"start":{"character":10,"line":2}},"uri":"file:///w/main.hls"}])"},
      {"memory use",
       "/w/part.hls",
       {1, 25},
       R"([{"range":{"end":{"character":5,"line":0},"start":{"character":2,"line":0}},"uri":"file:///w/main.hls"}])"},
      {"define use",
       "/w/main.hls",
       {4, 5},
       R"([{"range":{"end":{"character":12,"line":1},"start":{"character":8,"line":1}},"uri":"file:///w/main.hls"}])"},
      {"include",
       "/w/main.hls",
       {7, 10},
       R"([{"range":{"end":{"character":0,"line":0},"start":{"character":0,"line":0}},"uri":"file:///w/part.hls"}])"},
      {"plain text", "/w/main.hls", {3, 1}, "null"},
      {"a file not compiled", "/w/other.hls", {0, 0}, "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Definition(context, c.path, c.at).Dump(), c.expected);
  }
}

TEST_F(AnalysisTest, ALinkToACategoryBeyondTheTablesLeadsNowhere) {
  // A compile that stopped at an error has the links before it, some to categories whose
  // tables it never reached.
  result.ok = false;
  // Only CONTENTS is left, so both links of main.hls still carry index 1 into a table of size 1.
  // Each feature has to check the index before it uses it.
  result.categories.pop_back();
  for (const Position at : {Position{3, 7}, Position{3, 28}}) {
    EXPECT_TRUE(Definition(context, "/w/main.hls", at).View().IsNull());
    EXPECT_TRUE(References(context, "/w/main.hls", at, true).View().IsNull());
    EXPECT_TRUE(Hover(context, "/w/main.hls", at).View().IsNull());
  }
  EXPECT_EQ(InlayHints(context, "/w/main.hls", {{0, 0}, {10, 0}}).Dump(), "[]");
}

TEST_F(AnalysisTest, FindsReferences) {
  // Every link to KEYS, with the declaration first when asked for.
  EXPECT_EQ(
      References(context, "/w/part.hls", {0, 11}, true).Dump(),
      R"([{"range":{"end":{"character":14,"line":0},"start":{"character":10,"line":0}},"uri":"file:///w/part.hls"},)"
      R"({"range":{"end":{"character":10,"line":3},"start":{"character":6,"line":3}},"uri":"file:///w/main.hls"},)"
      R"({"range":{"end":{"character":33,"line":3},"start":{"character":27,"line":3}},"uri":"file:///w/main.hls"}])");
  // Asked from the declaration of KIT but without declarations, the answer holds only the uses,
  // and those come from both files.
  EXPECT_EQ(
      References(context, "/w/main.hls", {0, 3}, false).Dump(),
      R"([{"range":{"end":{"character":14,"line":5},"start":{"character":11,"line":5}},"uri":"file:///w/main.hls"},)"
      R"({"range":{"end":{"character":27,"line":1},"start":{"character":24,"line":1}},"uri":"file:///w/part.hls"}])");
}

TEST_F(AnalysisTest, RenamesAcrossTheMainSourceAndItsInclude) {
  Json answer;
  std::string refusal;
  // Position {3, 7} is on a link, not the declaration, yet the declaration in part.hls changes
  // too. The target "keys,2" spans 27 to 33, but its edit stops at 31, so the page number survives
  // the rename.
  ASSERT_TRUE(Rename(context, "/w/main.hls", {3, 7}, "Index", answer, refusal)) << refusal;
  EXPECT_EQ(
      answer.Dump(),
      R"({"changes":{"file:///w/main.hls":[)"
      R"({"newText":"Index","range":{"end":{"character":10,"line":3},"start":{"character":6,"line":3}}},)"
      R"({"newText":"Index","range":{"end":{"character":31,"line":3},"start":{"character":27,"line":3}}}],)"
      R"("file:///w/part.hls":[)"
      R"({"newText":"Index","range":{"end":{"character":14,"line":0},"start":{"character":10,"line":0}}}]}})");

  struct Refused {
    Position at;
    const char* newName;
    const char* reason;
  };
  // Names are compared without regard to case: "special" meets the reserved word and "contents"
  // the existing category. The limits are tried one step beyond: 13 letters for a category, 9 for
  // a define.
  const Refused refused[] = {
      {{3, 7}, "two words", "A category name is 1 to 12 of the letters A..Z and digits 0..9"},
      {{3, 7}, "ABCDEFGHIJKLM", "A category name is 1 to 12 of the letters A..Z and digits 0..9"},
      {{3, 7}, "special", "SPECIAL is a reserved word"},
      {{3, 7}, "contents", "A category CONTENTS exists already"},
      {{0, 3}, "K-T", "A text memory name is made of the letters A..Z and digits 0..9"},
      // KIT holds "Corvil": 53 letters, "=" and its 6 make 60; 54 make one too many.
      {{0, 3},
       "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZAB",
       "A text memory's name, \"=\" and text are at most 60 characters"},
      {{1, 9}, "NINECHARS", "A define name is 1 to 8 characters without blanks"},
      {{3, 1}, "X", "Only a category, a text memory or a define can be renamed"},
      {{7, 10}, "X", "Only a category, a text memory or a define can be renamed"},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.newName);
    EXPECT_FALSE(Rename(context, "/w/main.hls", r.at, r.newName, answer, refusal));
    EXPECT_EQ(refusal, r.reason);
  }
  // The same memory with 53 letters is accepted: 53 + 1 + 6 is exactly 60, which shows the limit
  // is inclusive.
  ASSERT_TRUE(Rename(context, "/w/main.hls", {0, 3},
                     "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZA", answer, refusal))
      << refusal;
  // The placeholder is the name as this link writes it, in small letters and without ",2", rather
  // than the stored KEYS.
  ASSERT_TRUE(PrepareRename(context, "/w/main.hls", {3, 28}, answer, refusal));
  EXPECT_EQ(
      answer.Dump(),
      R"({"placeholder":"keys","range":{"end":{"character":31,"line":3},"start":{"character":27,"line":3}}})");
}

TEST_F(AnalysisTest, HoversOnLinksDirectivesAndColours) {
  struct Case {
    const char* name;
    const char* path;
    Position at;
    const char* value;
  };
  // A link's hover is the category as its declaration writes it, the page number, the trimmed
  // title and then the page's text. That text comes without colour codes and link marks, and with
  // !!(KIT) replaced by "Corvil". A link that names no page shows page 1. A colour is split into
  // foreground plus 16 times background, so 30 is 14 on 1.
  const Case cases[] = {
      {"link", "/w/main.hls", {3, 15}, "Keys:1 Keys\n\nEsc leaves Corvil."},
      {"link to page 2", "/w/main.hls", {3, 36}, "Keys:2 More keys\n\nBack to the start."},
      {"directive",
       "/w/main.hls",
       {2, 3},
       "!CATEGORY=Name \"Title\" Display=A..F  Define new category/title/animation\n"
       "eg. !Category=Contents  \" CONTENTS \""},
      {"colour", "/w/main.hls", {5, 21}, "yellow on blue, 30 = 14 + 16 \u00d7 1"},
      {"colour 0", "/w/main.hls", {5, 35}, "0 goes back to the page's text colour"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Json hover = Hover(context, c.path, c.at);
    EXPECT_EQ(hover.View()["contents"]["value"].String(), c.value);
  }
  EXPECT_TRUE(Hover(context, "/w/main.hls", {3, 1}).View().IsNull());
}

TEST_F(AnalysisTest, CompletesNamesByContext) {
  SetText(texts["/w/main.hls"], std::string(mainText) + "~(K\n!IF \n!!(\n!PA\n");
  const auto labels = [&](Position at) {
    std::string shown;
    const Json items = Completion(context, "/w/main.hls", at);
    for (std::size_t i = 0; i < items.View().Size(); ++i) {
      shown += std::string(items.View()[i]["label"].String()) + " ";
    }
    return shown;
  };
  // Contents is offered although a K is typed already: the list depends on what opened the name,
  // "~(", "!IF ", "!!(" or "!", and is not narrowed by the letters after it.
  EXPECT_EQ(labels({8, 3}), "Contents Keys SPECIAL ");
  EXPECT_EQ(labels({9, 4}), "FULL ");
  EXPECT_EQ(labels({10, 3}), "KIT ");
  EXPECT_EQ(labels({11, 3}),
            "AUTOPAGE BORDER CATEGORY COLORS DEFINE DELAY ELSE END. ENDIF IF INCLUDE OVERLAY "
            "PAGE WINDOW REM ");
  // PAGE is the thirteenth label of the list above, hence index 12; a directive added before it
  // shifts this index.
  const Json items = Completion(context, "/w/main.hls", {11, 3});
  EXPECT_EQ(items.View()[12]["documentation"].String(),
            "!PAGE #   Start a new page in current category. Cancels !AUTOPAGE\n"
            "eg. !Page 2   Pages must be numbered sequentially.");
}

TEST_F(AnalysisTest, ReportsDiagnosticsWithNotesAndOffersTheSuggestion) {
  result.ok = false;
  // The quoted word in the note is what CodeActions turns into its replacement, so the wording of
  // the note matters. The note is reported at the error's own spot, and the include chain follows
  // as "included from here".
  result.error = {1,
                  compiler::WarningKind::LinkPage,
                  "Category KYES not found",
                  Spot("/w/part.hls", 4, 10, 14),
                  {Spot("/w/main.hls", 8, 9, 13)},
                  {"did you mean 'KEYS'?"}};
  // A warning carries number 0 and is reported under the name of its kind, "unused-define", with
  // severity 2, where the error shows its number 1. The line end closing the message is dropped.
  result.warnings = {{0,
                      compiler::WarningKind::UnusedDefine,
                      "FULL is never tested\r\n",
                      Spot("/w/main.hls", 2, 8, 12),
                      {},
                      {}}};
  SetText(texts["/w/part.hls"], "!CATEGORY=Keys\nx\ny\nBack to ~(kyes)the start~.\n");
  const std::map<std::string, Json> byFile = DiagnosticsByFile(context);
  ASSERT_EQ(byFile.size(), 2u);
  EXPECT_EQ(
      byFile.at("/w/main.hls").Dump(),
      R"([{"code":"unused-define","message":"FULL is never tested","range":{"end":{"character":12,"line":1},"start":{"character":8,"line":1}},"severity":2,"source":"corvil"}])");
  const std::string error =
      R"({"code":1,"message":"Category KYES not found","range":{"end":{"character":14,"line":3},"start":{"character":10,"line":3}},)"
      R"("relatedInformation":[{"location":{"range":{"end":{"character":14,"line":3},"start":{"character":10,"line":3}},"uri":"file:///w/part.hls"},"message":"did you mean 'KEYS'?"},)"
      R"({"location":{"range":{"end":{"character":13,"line":7},"start":{"character":9,"line":7}},"uri":"file:///w/main.hls"},"message":"included from here"}],"severity":1,"source":"corvil"})";
  EXPECT_EQ(byFile.at("/w/part.hls").Dump(), "[" + error + "]");
  // The asked range is empty and sits at the start of the line, while the error begins at column
  // 10. Sharing the line is enough to be offered the change.
  EXPECT_EQ(
      CodeActions(context, "/w/part.hls", {{3, 0}, {3, 0}}).Dump(),
      R"([{"diagnostics":[)" + error +
          R"(],"edit":{"changes":{"file:///w/part.hls":[{"newText":"KEYS","range":{"end":{"character":14,"line":3},"start":{"character":10,"line":3}}}]}},"isPreferred":true,"kind":"quickfix","title":"Change to 'KEYS'"}])");
  EXPECT_EQ(CodeActions(context, "/w/part.hls", {{0, 0}, {1, 0}}).Dump(), "[]");

  // A compile that stopped at an error misses the uses after it: no rename then.
  Json answer;
  std::string refusal;
  EXPECT_FALSE(Rename(context, "/w/main.hls", {3, 7}, "Index", answer, refusal));
  EXPECT_EQ(refusal, "The sources have an error: rename once it is mended");
  // Completion offers the names of the last check without an error as well.
  compiler::CompileResult good;
  good.ok = true;
  good.categories = {{"EXTRA", "", Spot("/w/gone.hls", 1, 10, 15), {}}};
  // The context only points at this local result, so it must live until the completion below is
  // done. Its source has no text here, and the name is shown as stored.
  context.lastGood = &good;
  SetText(texts["/w/main.hls"], "~(\n");
  std::string labels;
  const Json items = Completion(context, "/w/main.hls", {0, 2});
  for (std::size_t i = 0; i < items.View().Size(); ++i) {
    labels += std::string(items.View()[i]["label"].String()) + " ";
  }
  EXPECT_EQ(labels, "CONTENTS Keys EXTRA SPECIAL ");  // the text no longer writes Contents
}

TEST_F(AnalysisTest, ListsSymbolsHintsAndIncludeLinks) {
  EXPECT_EQ(
      DocumentSymbols(context, "/w/part.hls").Dump(),
      R"([{"children":[{"detail":"More keys","kind":20,"name":"Page 2","range":{"end":{"character":30,"line":3},"start":{"character":0,"line":2}},"selectionRange":{"end":{"character":7,"line":2},"start":{"character":0,"line":2}}}],)"
      R"("detail":"Keys","kind":2,"name":"Keys","range":{"end":{"character":30,"line":3},"start":{"character":0,"line":0}},"selectionRange":{"end":{"character":14,"line":0},"start":{"character":10,"line":0}}}])");
  // A hint stands where its link's spot ends. For the second link that is byte column 39 but
  // character 38, because the ö before it takes two bytes and one UTF-16 unit.
  EXPECT_EQ(
      InlayHints(context, "/w/main.hls", {{0, 0}, {10, 0}}).Dump(),
      R"([{"label":"→ Keys:1 Keys","paddingLeft":true,"position":{"character":20,"line":3}},)"
      R"({"label":"→ Keys:2 More keys","paddingLeft":true,"position":{"character":38,"line":3}}])");
  EXPECT_EQ(
      DocumentLinks(context, "/w/main.hls").Dump(),
      R"([{"range":{"end":{"character":13,"line":7},"start":{"character":9,"line":7}},"target":"file:///w/part.hls"}])");
  Json symbols = Json::Array();
  // Matches are appended to the array passed in, so it has to be an array beforehand. "more" finds
  // page 2 through its title "More keys", whatever the case, since its name "Keys:2" does not
  // contain the word.
  AddWorkspaceSymbols(context, "more", symbols);
  EXPECT_EQ(
      symbols.Dump(),
      R"([{"containerName":"More keys","kind":20,"location":{"range":{"end":{"character":7,"line":2},"start":{"character":0,"line":2}},"uri":"file:///w/part.hls"},"name":"Keys:2"}])");
}

}  // namespace
}  // namespace lsp
