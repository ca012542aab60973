// Content-Length framing of protocol messages.
#include "lsp/message.h"

#include <algorithm>
#include <charconv>

namespace lsp {

namespace {

// Lower case of ASCII letters, for the case-insensitive header names.
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The prefix has to be given in lower case, as only the text is folded: "Content-Length: 5" starts
// with "content-length:", but no text starts with a prefix that holds a capital.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (Lower(text[i]) != prefix[i]) return false;
  }
  return true;
}

// header-block = *( name ":" value CR LF ) CR LF; the length comes from "Content-Length".
bool ParseHeader(std::string_view block, std::size_t& length, std::string& problem) {
  bool found = false;
  // Lines with other names are passed over. The loop does not stop at a hit, so of two valid
  // Content-Length lines the last counts, and a bad one fails the whole block.
  while (!block.empty()) {
    const std::size_t end = block.find("\r\n");
    const std::string_view line = block.substr(0, end);
    block = end == std::string_view::npos ? std::string_view() : block.substr(end + 2);
    if (!StartsWithNoCase(line, "content-length:")) continue;
    std::string_view value = line.substr(15);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
      value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    std::size_t parsed = 0;
    const auto [at, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
    // from_chars stops at the first character that is no digit, so the number must reach the end
    // of the value: "12x" stops after two characters and is refused, as are "-1", an empty value
    // and a number too large for size_t.
    if (value.empty() || error != std::errc() || at != value.data() + value.size()) {
      problem = "Content-Length is not a number";
      return false;
    }
    length = parsed;
    found = true;
  }
  if (!found) problem = "a message header without Content-Length";
  return found;
}

// Erasing the front moves all the bytes behind it, so consumed bytes stay until they exceed 65536
// and half of the buffer: with start at 70000, a buffer of 100000 is cut to 30000, while one of
// 200000 is left alone. Views into the buffer must not be used afterwards.
void Compact(MessageReader& reader) {
  if (reader.start == reader.buffer.size()) {
    reader.buffer.clear();
    reader.start = 0;
  } else if (reader.start > (1u << 16) && reader.start * 2 > reader.buffer.size()) {
    reader.buffer.erase(0, reader.start);
    reader.start = 0;
  }
}

}  // namespace

void FeedBytes(MessageReader& reader, std::string_view bytes) {
  if (reader.skip > 0) {
    const std::size_t dropped = std::min(reader.skip, bytes.size());
    reader.skip -= dropped;
    bytes.remove_prefix(dropped);
  }
  reader.buffer.append(bytes);
}

ReadResult NextMessage(MessageReader& reader, std::string& body, std::string& problem) {
  const std::string_view unread = std::string_view(reader.buffer).substr(reader.start);
  const std::size_t blockEnd = unread.find("\r\n\r\n");
  if (blockEnd == std::string_view::npos) {
    if (unread.size() <= maxHeaderBytes) return ReadResult::NeedMore;
    // No header ends within the limit: drop all but what could begin the next one.
    reader.start = reader.buffer.size() - 3;
    Compact(reader);
    problem = "a message header longer than " + std::to_string(maxHeaderBytes) + " bytes";
    return ReadResult::BadHeader;
  }
  std::size_t length = 0;
  if (blockEnd > maxHeaderBytes || !ParseHeader(unread.substr(0, blockEnd + 2), length, problem)) {
    if (blockEnd > maxHeaderBytes) {
      problem = "a message header longer than " + std::to_string(maxHeaderBytes) + " bytes";
    }
    reader.start += blockEnd + 4;
    Compact(reader);
    return ReadResult::BadHeader;
  }
  const std::size_t bodyStart = blockEnd + 4;
  if (length > maxMessageBytes) {
    // Perhaps only part of the body is here: for a length of 300000000 with 1000 bytes present,
    // start moves past those 1000 and skip becomes 299999000, which FeedBytes drops as they
    // arrive.
    const std::size_t have = unread.size() - bodyStart;
    const std::size_t dropped = std::min(have, length);
    reader.start += bodyStart + dropped;
    reader.skip = length - dropped;
    Compact(reader);
    problem = "a message of " + std::to_string(length) + " bytes, above the limit of " +
              std::to_string(maxMessageBytes);
    return ReadResult::TooLarge;
  }
  // Nothing is consumed yet, so the next call parses the same header again.
  if (unread.size() - bodyStart < length) return ReadResult::NeedMore;
  // The copy must come before Compact, which can move the bytes that unread points to.
  body.assign(unread.substr(bodyStart, length));
  reader.start += bodyStart + length;
  Compact(reader);
  return ReadResult::Message;
}

std::string FrameMessage(std::string_view body) {
  std::string framed = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  framed.append(body);
  return framed;
}

}  // namespace lsp
