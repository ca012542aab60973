// Colour swatches, colour presentations and semantic tokens of a small text.
#include "lsp/text_features.h"

#include <gtest/gtest.h>

namespace lsp {
namespace {

TEST(TextFeatures, GivesColoursTokensAndPresentations) {
  LineText content;
  SetText(content, "!COLORS 31 0 x 94\n~C(30)a~(K)b~ !!(KIT)\n");
  EXPECT_EQ(
      DocumentColours(content, PositionEncoding::Utf16).Dump(),
      R"([{"color":{"alpha":1.0,"blue":1.0,"green":1.0,"red":1.0},"range":{"end":{"character":10,"line":0},"start":{"character":8,"line":0}}},)"
      R"({"color":{"alpha":1.0,"blue":0.3333333333333333,"green":1.0,"red":1.0},"range":{"end":{"character":17,"line":0},"start":{"character":15,"line":0}}},)"
      R"({"color":{"alpha":1.0,"blue":0.3333333333333333,"green":1.0,"red":1.0},"range":{"end":{"character":5,"line":1},"start":{"character":3,"line":1}}}])");
  Json red;
  ASSERT_TRUE(Json::Parse(R"({"red":0.9,"green":0.3,"blue":0.3,"alpha":1})", red));
  // 94 is yellow on magenta: the nearest PC colour to the red picked is 12, kept on magenta.
  EXPECT_EQ(
      ColourPresentations(content, {{0, 15}, {0, 17}}, red.View(), PositionEncoding::Utf16).Dump(),
      R"([{"label":"92","textEdit":{"newText":"92","range":{"end":{"character":17,"line":0},"start":{"character":15,"line":0}}}}])");
  // keyword !COLORS, four numbers; ~C( operator, 30 number; link; link end; memory use.
  EXPECT_EQ(
      SemanticTokens(content, PositionEncoding::Utf16).Dump(),
      R"({"data":[0,0,7,0,0,0,8,2,5,0,0,3,1,5,0,0,2,1,5,0,0,2,2,5,0,1,0,3,3,0,0,3,2,5,0,0,4,4,2,0,0,5,1,3,0,0,2,7,6,0]})");
}

TEST(TextFeatures, ReadsOnlyWhatTheCompilerReadsOfAHugeLine) {
  // 4 MB on one line, a colour change every 6 bytes: only those in the first 1020 bytes count.
  std::string line;
  while (line.size() < (4u << 20)) line += "~C(1)x";
  LineText content;
  SetText(content, line);
  EXPECT_EQ(DocumentColours(content, PositionEncoding::Utf16).View().Size(), 170u);
  // Each colour change is two tokens ("~C(" and its number), of five numbers each.
  EXPECT_EQ(SemanticTokens(content, PositionEncoding::Utf16).View()["data"].Size(), 170u * 10);
}

}  // namespace
}  // namespace lsp
