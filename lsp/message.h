// The protocol's framing: each message is a header block ("Content-Length: N", optionally
// "Content-Type: ...", each line ended by CR LF, the block by an empty line) and N bytes of JSON.
// The reader is a pure state machine over the bytes fed to it, so it can be tested and fuzzed
// without a pipe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lsp {

constexpr std::size_t maxHeaderBytes = 8192;
constexpr std::size_t maxMessageBytes = 256u << 20;  // a body above this is skipped

struct MessageReader {
  std::string buffer;     // bytes fed and not yet taken
  std::size_t start = 0;  // where the unread part of buffer begins
  std::size_t skip = 0;   // bytes of a refused body still to be dropped
};

enum class [[nodiscard]] ReadResult : uint8_t{
    Message = 0,    // body holds one message
    NeedMore = 1,   // feed more bytes
    BadHeader = 2,  // a header block without a valid Content-Length was dropped; problem says why
    TooLarge = 3,   // a body above maxMessageBytes is being dropped
};

void FeedBytes(MessageReader& reader, std::string_view bytes);
// Takes the next message out of what was fed. After BadHeader or TooLarge the reader has moved
// past the fault, so calling again goes on with the next message.
ReadResult NextMessage(MessageReader& reader, std::string& body, std::string& problem);

// A message body with its header, ready to write.
std::string FrameMessage(std::string_view body);

}  // namespace lsp
