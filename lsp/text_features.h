// The language features that need a source's text alone, no compile: folding ranges, colour
// swatches and their presentations, and semantic tokens, as the protocol's JSON values.
#pragma once

#include "lsp/document.h"
#include "lsp/json.h"

namespace lsp {

// The protocol's Range object.
Json RangeJson(Range range);

Json FoldingRangesOf(const LineText& content);
Json DocumentColours(const LineText& content, PositionEncoding encoding);
// textDocument/colorPresentation: the number of the nearest PC colour, kept on the background
// (and blink) of the value at range.
Json ColourPresentations(const LineText& content, Range range, JsonView colour,
                         PositionEncoding encoding);
// The legend of semantic tokens, and the tokens of a text.
Json SemanticTokensLegend();
Json SemanticTokens(const LineText& content, PositionEncoding encoding);

}  // namespace lsp
