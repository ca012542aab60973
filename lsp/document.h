// The texts of open documents and the translation between the protocol's positions (line and
// character, in UTF-16 code units or in UTF-8 bytes) and byte offsets. Lines end at LF; a CR
// before the LF is not part of the line. A line that is not valid UTF-8 (a code-page-437 file)
// counts one unit per byte, as a client shows each of its bytes as one character.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lsp {

enum class PositionEncoding : uint8_t {
  Utf16 = 0,
  Utf8 = 1,
};

struct Position {
  uint32_t line = 0;       // 0-based
  uint32_t character = 0;  // units of the position encoding
  bool operator==(const Position&) const = default;
};

struct Range {
  Position start;
  Position end;
  bool operator==(const Range&) const = default;
};

// A text with the offsets of its lines.
struct LineText {
  std::string text;
  std::vector<std::size_t> lineStarts;  // offset of each line; the first is 0
};

struct TextDocument {
  std::string uri;
  std::string path;  // absolute host path of a file: URI; empty for other schemes
  int64_t version = 0;
  // Shared with a check that reads it; a change while the check holds it makes a copy first.
  std::shared_ptr<LineText> content = std::make_shared<LineText>();
};

// Replaces the text and recomputes its line offsets.
void SetText(LineText& content, std::string text);
// The bytes of a line (0-based) without its line end; empty past the last line.
std::string_view LineAt(const LineText& content, uint32_t line);
// The byte offset of a position: a character past the line's end is its end, a line past the
// text's end is the end of the text.
std::size_t OffsetAt(const LineText& content, Position position, PositionEncoding encoding);
// The position of a byte offset (clamped to the text).
Position PositionAt(const LineText& content, std::size_t offset, PositionEncoding encoding);
// The units of the first byteColumn bytes of a line, and back.
uint32_t UnitsOfBytes(std::string_view line, std::size_t byteColumn, PositionEncoding encoding);
std::size_t BytesOfUnits(std::string_view line, uint32_t units, PositionEncoding encoding);
// The units of many columns of one line, each found from the one before (columns in rising
// order cost one walk of the line between them, not one from its start each).
class UnitCounter {
 public:
  UnitCounter(std::string_view line, PositionEncoding encoding);
  uint32_t Units(std::size_t byteColumn);

 private:
  std::string_view line_;
  PositionEncoding encoding_;
  bool utf8_ = true;
  std::size_t at_ = 0;  // the byte column counted up to
  uint32_t units_ = 0;  // its units
};

// The range of a source spot: 1-based line, 0-based byte columns.
Range SpotRange(const LineText& content, uint32_t line, uint32_t column, uint32_t endColumn,
                PositionEncoding encoding);

// Replaces the part of the text between the two positions by newText; false (text unchanged)
// when the range's end lies before its start.
bool ApplyEdit(LineText& content, Range range, std::string_view newText, PositionEncoding encoding);

// The host path of a file: URI (percent escapes decoded); false for other URIs.
bool PathOfUri(std::string_view uri, std::string& path);
// The file: URI of an absolute host path, escaping what a URI path may not hold.
std::string UriOfPath(std::string_view path);

}  // namespace lsp
