// Fuzz target for the language server: the input is a byte stream from a client, read by the
// message reader and handled message by message by a server whose checks are real compiles of
// the documents the input opens. After the stream the server must come to rest (no check left
// running), whatever the messages were.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "lsp/check.h"
#include "lsp/message.h"
#include "lsp/server.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::size_t written = 0;
  lsp::Server server({lsp::CheckSource,
                      [&written](const std::string& framed) { written += framed.size(); }, 0,
                      "fuzz"});
  lsp::MessageReader reader;
  lsp::FeedBytes(reader, std::string_view(reinterpret_cast<const char*>(data), size));
  std::string body, problem;
  for (int messages = 0; messages < 200; ++messages) {
    const lsp::ReadResult read = lsp::NextMessage(reader, body, problem);
    if (read == lsp::ReadResult::NeedMore) break;
    if (read != lsp::ReadResult::Message) {
      server.ReportReadProblem(problem);
      continue;
    }
    if (!server.HandleMessage(body)) break;
    // Each message's check is waited for, so that the requests held for it are answered.
    server.WaitIdle();
  }
  server.WaitIdle();
  return 0;
}
