// Folding, colours and semantic tokens from the lines of a source.
#include "lsp/text_features.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "lsp/source_scan.h"

namespace lsp {

// Turns the scanned pieces and folding ranges of a source into the JSON the editor receives.
// Scanned columns count bytes while the client counts units of the agreed encoding, so they are
// converted on the way out, and a position from the client is converted back before it is compared
// with a piece. The colour functions work as a pair: one reports the foreground of each value, the
// other writes a picked colour back into the number. The token function refers to the legend by
// index, so the two must change together.
Json RangeJson(Range range) {
  return Json::Object()
      .Set("start",
           Json::Object().Set("line", range.start.line).Set("character", range.start.character))
      .Set("end", Json::Object().Set("line", range.end.line).Set("character", range.end.character));
}

Json FoldingRangesOf(const LineText& content) {
  Json ranges = Json::Array();
  for (const FoldingRange& range : FoldingRanges(content)) {
    ranges.Push(Json::Object().Set("startLine", range.startLine).Set("endLine", range.endLine));
  }
  return ranges;
}

Json DocumentColours(const LineText& content, PositionEncoding encoding) {
  Json colours = Json::Array();
  for (uint32_t index = 0; index < content.lineStarts.size(); ++index) {
    const std::string_view line = LineAt(content, index);
    // Colour values come only from "~C" changes and directive lines, so other lines are passed
    // over without a scan.
    if (line.find('~') == std::string_view::npos && !line.starts_with("!")) continue;
    UnitCounter units(line, encoding);
    for (const LinePiece& piece : ScanLine(line)) {
      if (piece.kind != PieceKind::ColourValue) continue;
      // Values of !COLORS count by their low byte, so 286 is shown as 30. The remainder of a
      // negative number is not positive in C++, so the next test drops it, along with 0.
      const int64_t value = piece.slot >= 2 ? piece.value % 256 : piece.value;
      if (value <= 0 || value > 255) continue;
      // Only the foreground is shown: 30 & 15 is 14, yellow.
      const PcColour& colour = pcColours[static_cast<std::size_t>(value & 15)];
      const uint32_t start = units.Units(piece.column);
      colours.Push(
          Json::Object()
              .Set("range", RangeJson({{index, start}, {index, units.Units(piece.endColumn)}}))
              .Set("color", Json::Object()
                                .Set("red", colour.red / 255.0)
                                .Set("green", colour.green / 255.0)
                                .Set("blue", colour.blue / 255.0)
                                .Set("alpha", 1.0)));
    }
  }
  return colours;
}

Json ColourPresentations(const LineText& content, Range range, JsonView colour,
                         PositionEncoding encoding) {
  const auto component = [&colour](std::string_view name) {
    const std::string dumped = colour[name].Dump();
    double value = 0;
    // The components are numbers between 0 and 1; anything else counts as 0.
    if (!dumped.empty() && (dumped[0] == '-' || (dumped[0] >= '0' && dumped[0] <= '9'))) {
      value = std::strtod(dumped.c_str(), nullptr);
    }
    // A number too large for a double is read as infinity and becomes 0 instead of being clamped
    // to 1.
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
  };
  const int nearest = NearestPcColour(component("red"), component("green"), component("blue"));
  // The value at range keeps its background and blink bit.
  int64_t keep = 0;
  const std::string_view line = LineAt(content, range.start.line);
  const auto column = static_cast<uint32_t>(BytesOfUnits(line, range.start.character, encoding));
  for (const LinePiece& piece : ScanLine(line)) {
    // The piece is found by its first byte alone. If none begins there, nothing is kept and the
    // new value is the bare foreground number.
    if (piece.kind == PieceKind::ColourValue && piece.column == column) {
      // Picking light red, 12, for the value 158 keeps 144 and gives 156, still blinking on blue.
      keep = (piece.slot >= 2 ? piece.value % 256 : piece.value) & 0xF0;
    }
  }
  // The new text is decimal, even where it replaces a "$" hex word.
  const std::string label = std::to_string(nearest + keep);
  return Json::Array().Push(
      Json::Object()
          .Set("label", label)
          .Set("textEdit", Json::Object().Set("range", RangeJson(range)).Set("newText", label)));
}

Json SemanticTokensLegend() {
  Json types = Json::Array();
  // The position in this list is the type number that SemanticTokens sends, so reordering it
  // changes the meaning of the tokens.
  for (const char* type :
       {"keyword", "comment", "function", "operator", "parameter", "number", "variable"}) {
    types.Push(type);
  }
  return Json::Object().Set("tokenTypes", std::move(types)).Set("tokenModifiers", Json::Array());
}

Json SemanticTokens(const LineText& content, PositionEncoding encoding) {
  // Token type of each piece kind, as indexes into the legend.
  static constexpr std::array<int, 10> typeOf = {0, 1, 2, 3, 4, 3, 5, 6, 6, 6};
  // Catches a piece kind added at the end of the enum without a type here; a changed order of the
  // kinds would go unnoticed.
  static_assert(typeOf.size() == static_cast<std::size_t>(PieceKind::DefineName) + 1);
  Json data = Json::Array();
  uint32_t lastLine = 0, lastStart = 0;
  for (uint32_t index = 0; index < content.lineStarts.size(); ++index) {
    const std::string_view line = LineAt(content, index);
    uint32_t covered = 0;  // tokens may not overlap: a piece inside another one is left out
    UnitCounter units(line, encoding);
    for (const LinePiece& piece : ScanLine(line)) {
      // A colour change is its "~C(" and then a token for each value.
      const uint32_t to = piece.kind == PieceKind::ColourChange
                              ? std::min<uint32_t>(piece.column + 3, piece.endColumn)
                              : piece.endColumn;
      if (piece.column < covered) continue;
      covered = to;
      const uint32_t start = units.Units(piece.column);
      const uint32_t length = units.Units(to) - start;
      if (length == 0) continue;
      data.Push(index - lastLine)
          .Push(index == lastLine ? start - lastStart : start)
          .Push(length)
          .Push(typeOf[static_cast<std::size_t>(piece.kind)])
          .Push(0);
      // Updated only for tokens really sent, because the client adds up the differences from
      // those.
      lastLine = index, lastStart = start;
    }
  }
  return Json::Object().Set("data", std::move(data));
}

}  // namespace lsp
