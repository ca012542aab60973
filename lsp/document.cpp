// Document texts, positions in UTF-16 or UTF-8 units, incremental edits and file URIs.
#include "lsp/document.h"

#include <algorithm>

namespace lsp {

namespace {

// The length of the UTF-8 sequence at text[at] when it is a valid one, else 0.
std::size_t SequenceLength(std::string_view text, std::size_t at) {
  // The casts to unsigned char matter: where char is signed, a byte from 0x80 up would be negative
  // and compare below 0x80 as if it were ASCII.
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  uint32_t minimum = 0;
  uint32_t code = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, minimum = 0x80, code = lead & 0x1Fu;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, minimum = 0x800, code = lead & 0x0Fu;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, minimum = 0x10000, code = lead & 0x07u;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is refused before its missing bytes are read.
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: for C3 A9 the lead leaves 3, and 3 * 64 + 0x29 gives
    // 0xE9.
    code = (code << 6) | (next & 0x3Fu);
  }
  // Rejects overlong forms (C0 80 would decode to 0, below the two-byte minimum 0x80), values past
  // the end of Unicode and lone surrogates. Without it a line of such bytes would count as UTF-8.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

bool ValidUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = SequenceLength(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void SetText(LineText& content, std::string text) {
  content.text = std::move(text);
  // The entry 0 is there even for an empty text, so a text has at least one line and PositionAt
  // can step back from its search result.
  content.lineStarts.assign(1, 0);
  for (std::size_t at = content.text.find('\n'); at != std::string::npos;
       at = content.text.find('\n', at + 1)) {
    content.lineStarts.push_back(at + 1);
  }
}

// The view points into content.text, so it lasts only until that text changes.
std::string_view LineAt(const LineText& content, uint32_t line) {
  if (line >= content.lineStarts.size()) return {};
  const std::size_t start = content.lineStarts[line];
  std::size_t end =
      line + 1 < content.lineStarts.size() ? content.lineStarts[line + 1] - 1 : content.text.size();
  // The test against start keeps an empty line from looking at the byte before it, which belongs
  // to another line or lies before the text.
  if (end > start && content.text[end - 1] == '\r') --end;
  return std::string_view(content.text).substr(start, end - start);
}

// A column inside a multi-byte character counts that whole character, since the walk moves by full
// sequences. In UTF-16, "a", a four-byte character and "b" give 3 units for byte column 5: one for
// "a", two for the surrogate pair.
uint32_t UnitsOfBytes(std::string_view line, std::size_t byteColumn, PositionEncoding encoding) {
  byteColumn = std::min(byteColumn, line.size());
  if (encoding == PositionEncoding::Utf8) return static_cast<uint32_t>(byteColumn);
  // Validity is decided for the whole line, even the part after byteColumn. It also keeps the walk
  // moving: on a valid line SequenceLength cannot return 0 at a character start.
  const bool utf8 = ValidUtf8(line);
  uint32_t units = 0;
  for (std::size_t at = 0; at < byteColumn;) {
    const std::size_t length = utf8 ? SequenceLength(line, at) : 1;
    units += length == 4 ? 2 : 1;
    at += length;
  }
  return units;
}

UnitCounter::UnitCounter(std::string_view line, PositionEncoding encoding)
    : line_(line), encoding_(encoding) {
  // The line is checked once here rather than on each call of Units. Only a view of it is kept, so
  // its text must outlive the counter.
  if (encoding_ == PositionEncoding::Utf16) utf8_ = ValidUtf8(line_);
}

uint32_t UnitCounter::Units(std::size_t byteColumn) {
  byteColumn = std::min(byteColumn, line_.size());
  if (encoding_ == PositionEncoding::Utf8) return static_cast<uint32_t>(byteColumn);
  // A column before the last stop restarts the walk from the line's start. This also covers a
  // column inside the character just passed, where at_ already stands beyond it.
  if (byteColumn < at_) at_ = 0, units_ = 0;
  while (at_ < byteColumn) {
    const std::size_t length = utf8_ ? SequenceLength(line_, at_) : 1;
    units_ += length == 4 ? 2 : 1;
    at_ += length;
  }
  return units_;
}

// Units past the line's end give its size. Validity has to be judged as in UnitsOfBytes, or the
// two would not undo each other.
std::size_t BytesOfUnits(std::string_view line, uint32_t units, PositionEncoding encoding) {
  if (encoding == PositionEncoding::Utf8) return std::min<std::size_t>(units, line.size());
  const bool utf8 = ValidUtf8(line);
  std::size_t at = 0;
  uint32_t counted = 0;
  while (at < line.size() && counted < units) {
    const std::size_t length = utf8 ? SequenceLength(line, at) : 1;
    counted += length == 4 ? 2 : 1;
    // A position inside a surrogate pair stands for the character it splits.
    at += length;
  }
  return at;
}

// Since the line comes without its CR and LF, no character count can reach into the line end or
// the next line.
std::size_t OffsetAt(const LineText& content, Position position, PositionEncoding encoding) {
  if (position.line >= content.lineStarts.size()) return content.text.size();
  const std::string_view line = LineAt(content, position.line);
  return content.lineStarts[position.line] + BytesOfUnits(line, position.character, encoding);
}

Position PositionAt(const LineText& content, std::size_t offset, PositionEncoding encoding) {
  offset = std::min(offset, content.text.size());
  const auto after = std::upper_bound(content.lineStarts.begin(), content.lineStarts.end(), offset);
  const auto line = static_cast<uint32_t>(after - content.lineStarts.begin() - 1);
  const std::size_t column = offset - content.lineStarts[line];
  return Position{line, UnitsOfBytes(LineAt(content, line), column, encoding)};
}

Range SpotRange(const LineText& content, uint32_t line, uint32_t column, uint32_t endColumn,
                PositionEncoding encoding) {
  const uint32_t index = line > 0 ? line - 1 : 0;
  const std::string_view text = LineAt(content, index);
  return Range{{index, UnitsOfBytes(text, column, encoding)},
               {index, UnitsOfBytes(text, std::max(column, endColumn), encoding)}};
}

// newText must not be a view into content.text, because it is searched for line ends after that
// text has been altered.
bool ApplyEdit(LineText& content, Range range, std::string_view newText,
               PositionEncoding encoding) {
  // Both offsets are worked out from the old text and old line starts, before the replacement
  // makes them stale.
  const std::size_t from = OffsetAt(content, range.start, encoding);
  const std::size_t to = OffsetAt(content, range.end, encoding);
  if (to < from) return false;
  content.text.replace(from, to - from, newText);
  // Only the line starts inside the replaced part change; those after it move by the growth.
  std::vector<std::size_t>& starts = content.lineStarts;
  // The starts above from and up to to are those whose LF gets deleted. A start equal to from
  // stays, as its LF lies before the edit.
  const auto first = std::upper_bound(starts.begin(), starts.end(), from);
  const auto last = std::upper_bound(first, starts.end(), to);
  // Signed, since an edit may shrink the text. Replacing bytes 1 to 4 of "ab\ncd\nef" by "X" drops
  // start 3 and moves start 6 by -2 to 4, as in "aXd\nef".
  const auto shift =
      static_cast<std::ptrdiff_t>(newText.size()) - static_cast<std::ptrdiff_t>(to - from);
  for (auto it = last; it != starts.end(); ++it) {
    *it = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(*it) + shift);
  }
  std::vector<std::size_t> added;
  for (std::size_t at = newText.find('\n'); at != std::string_view::npos;
       at = newText.find('\n', at + 1)) {
    added.push_back(from + at + 1);
  }
  // The new starts go exactly where the old ones were, which keeps the list sorted for the binary
  // searches here and in PositionAt.
  const auto at = starts.erase(first, last);
  starts.insert(at, added.begin(), added.end());
  return true;
}

// The scheme is compared by exact case. When the scheme or host is refused, path keeps its old
// value; after that it is overwritten, even if the result is false.
bool PathOfUri(std::string_view uri, std::string& path) {
  constexpr std::string_view scheme = "file://";
  if (uri.substr(0, scheme.size()) != scheme) return false;
  std::string_view rest = uri.substr(scheme.size());
  // file://host/path: only the local host (empty or "localhost") names our files.
  const std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return false;
  const std::string_view host = rest.substr(0, slash);
  if (!host.empty() && host != "localhost") return false;
  rest.remove_prefix(slash);
  path.clear();
  for (std::size_t i = 0; i < rest.size(); ++i) {
    // A percent sign without two hex digits after it is kept as a plain character.
    if (rest[i] == '%' && i + 2 < rest.size() + 0 && HexValue(rest[i + 1]) >= 0 &&
        HexValue(rest[i + 2]) >= 0) {
      path.push_back(static_cast<char>(HexValue(rest[i + 1]) * 16 + HexValue(rest[i + 2])));
      // An unescaped "?" or "#" ends the path, while "%3F" and "%23" were decoded above and belong
      // to the name.
      i += 2;
    } else if (rest[i] == '?' || rest[i] == '#') {
      break;
    } else {
      path.push_back(rest[i]);
    }
  }
  // A path with a NUL byte names no file.
  return path.find('\0') == std::string::npos;
}

// The path should begin with "/", so that the host between the slashes stays empty and PathOfUri
// can read the URI back.
std::string UriOfPath(std::string_view path) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (const char c : path) {
    // Unsigned, so that the shift below gives an index from 0 to 15. A space becomes %20, and each
    // byte of a longer UTF-8 character gets its own escape.
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                       (byte >= '0' && byte <= '9') || c == '/' || c == '-' || c == '.' ||
                       c == '_' || c == '~';
    if (plain) {
      uri.push_back(c);
    } else {
      uri.push_back('%');
      uri.push_back(hex[byte >> 4]);
      uri.push_back(hex[byte & 15]);
    }
  }
  return uri;
}

}  // namespace lsp
