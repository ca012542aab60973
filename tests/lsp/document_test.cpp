// Positions in UTF-16 and UTF-8 units, incremental edits and file URIs.
#include "lsp/document.h"

#include <gtest/gtest.h>

namespace lsp {
namespace {

LineText Text(std::string text) {
  LineText content;
  SetText(content, std::move(text));
  return content;
}

TEST(Document, ConvertsPositionsInBothEncodings) {
  // "é" is 2 bytes and 1 UTF-16 unit, "😀" 4 bytes and 2 units, "\xb0" a code-page-437 byte.
  const LineText content = Text(
      "a\xc3\xa9"
      "b\r\n\xf0\x9f\x98\x80x\n\xb0z");
  struct Case {
    std::size_t offset;
    Position utf16;
    Position utf8;
  };
  const Case cases[] = {
      {0, {0, 0}, {0, 0}},  {3, {0, 2}, {0, 3}},  {4, {0, 3}, {0, 4}},  {10, {1, 2}, {1, 4}},
      {11, {1, 3}, {1, 5}}, {12, {2, 0}, {2, 0}}, {13, {2, 1}, {2, 1}}, {14, {2, 2}, {2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    EXPECT_EQ(PositionAt(content, c.offset, PositionEncoding::Utf16), c.utf16);
    EXPECT_EQ(PositionAt(content, c.offset, PositionEncoding::Utf8), c.utf8);
    EXPECT_EQ(OffsetAt(content, c.utf16, PositionEncoding::Utf16), c.offset);
    EXPECT_EQ(OffsetAt(content, c.utf8, PositionEncoding::Utf8), c.offset);
  }
  EXPECT_EQ(LineAt(content, 0),
            "a\xc3\xa9"
            "b");  // the CR is not part of the line
  // Past a line's end is its end (before the CR); past the last line is the text's end.
  EXPECT_EQ(OffsetAt(content, {0, 99}, PositionEncoding::Utf16), 4u);
  EXPECT_EQ(OffsetAt(content, {9, 0}, PositionEncoding::Utf16), content.text.size());
}

TEST(Document, AppliesIncrementalEdits) {
  LineText content = Text("one\ntwo\nthree\n");
  EXPECT_TRUE(ApplyEdit(content, {{1, 1}, {2, 2}}, "X\nY", PositionEncoding::Utf16));
  EXPECT_EQ(content.text, "one\ntX\nYree\n");
  EXPECT_EQ(content.lineStarts, (std::vector<std::size_t>{0, 4, 7, 12}));
  EXPECT_TRUE(ApplyEdit(content, {{3, 0}, {3, 0}}, "end", PositionEncoding::Utf16));
  EXPECT_EQ(content.text, "one\ntX\nYree\nend");
  // An end before the start changes nothing.
  EXPECT_FALSE(ApplyEdit(content, {{1, 1}, {0, 0}}, "zz", PositionEncoding::Utf16));
  EXPECT_EQ(content.text, "one\ntX\nYree\nend");
}

TEST(Document, KeepsLineStartsThroughManyEdits) {
  // Edits of every kind (inserting and removing line ends, at the start, the end, across lines)
  // leave the same line starts as reading the text afresh.
  LineText content = Text("a\nbb\n\nccc\r\nd");
  uint32_t seed = 7;
  const auto next = [&seed](uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % below;
  };
  const char* pieces[] = {"", "x", "\n", "yy\nz", "\r\n\n", "\xc3\xa9\n"};
  for (int round = 0; round < 500; ++round) {
    SCOPED_TRACE(round);
    const auto lines = static_cast<uint32_t>(content.lineStarts.size());
    Position start{next(lines + 1), next(6)};
    Position end{next(lines + 1), next(6)};
    if (end.line < start.line || (end.line == start.line && end.character < start.character)) {
      std::swap(start, end);
    }
    ASSERT_TRUE(ApplyEdit(content, {start, end}, pieces[next(6)], PositionEncoding::Utf8));
    const LineText fresh = Text(content.text);
    ASSERT_EQ(content.lineStarts, fresh.lineStarts) << content.text;
  }
}

TEST(Document, MapsFileUrisAndPaths) {
  std::string path;
  EXPECT_TRUE(PathOfUri("file:///home/ann/my%20help/a%2Bb.hls", path));
  EXPECT_EQ(path, "/home/ann/my help/a+b.hls");
  EXPECT_EQ(UriOfPath(path), "file:///home/ann/my%20help/a%2Bb.hls");
  EXPECT_TRUE(PathOfUri("file://localhost/x.hls", path));
  EXPECT_EQ(path, "/x.hls");
  for (const char* other : {"untitled:1", "file://server/share/x", "file:///a%00b", "http://x/"}) {
    SCOPED_TRACE(other);
    EXPECT_FALSE(PathOfUri(other, path));
  }
}

}  // namespace
}  // namespace lsp
