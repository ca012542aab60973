// corvil-lsp: the language server for help sources. It speaks the Language Server Protocol over
// standard input and output; editors start it for .hls files.
#include <charconv>
#include <iostream>
#include <string>
#include <string_view>

#include "common/command_line.h"
#include "lsp/check.h"
#include "lsp/message.h"
#include "lsp/server.h"
#include "platform/host_names.h"
#include "platform/platform.h"
#include "platform/version.h"

namespace {

// The bound is also spelled out in the usage text and in the message of ParseOptions; change all
// three together.
constexpr int maxDebounceMs = 10000;

constexpr std::string_view usageText =
    "Usage: corvil-lsp [--stdio] [--debounce=MS]\n"
    "The language server for help sources (.hls): an editor starts it and speaks the Language\n"
    "Server Protocol with it over standard input and output.\n"
    "\n"
    "      --stdio          talk over standard input and output (the only way, and the default)\n"
    "      --debounce=MS    wait until no change came for MS milliseconds (0 to 10000, default\n"
    "                       0) before checking; a change during a check ends it either way\n"
    "      --help           show this help and exit\n"
    "      --version        show the version and exit\n"
    "\n"
    "Exit status: 0 after the client's shutdown and exit, 1 when the input ended or exit came\n"
    "without shutdown, 2 bad usage.\n";

// Codes from 256 up lie past every character, so none can equal a short option or the '?' that
// getopt_long returns for an error.
constexpr int optionStdio = 256, optionDebounce = 257, optionHelp = 258, optionVersion = 259;
constexpr option longOptions[] = {
    {"stdio", no_argument, nullptr, optionStdio},
    {"debounce", required_argument, nullptr, optionDebounce},
    {"help", no_argument, nullptr, optionHelp},
    {"version", no_argument, nullptr, optionVersion},
    {nullptr, 0, nullptr, 0},
};

// Reads the command line; returns -1 to go on, else the exit status.
int ParseOptions(int argc, char** argv, int& debounceMs) {
  return tools::ReadCommandLine(
      argc, argv, "corvil-lsp", "", longOptions, [&](int code, const char* value) {
        switch (code) {
          case optionStdio:
            return tools::goOn;
          case optionDebounce: {
            const std::string_view text(value);
            const auto [end, error] =
                std::from_chars(text.data(), text.data() + text.size(), debounceMs);
            // from_chars stops at the first character that is no digit, so the end has to be
            // compared too: "250ms" yields 250 with end at the "m" and is refused. A number too
            // big for int comes back as an error, and "-5" parses but falls to the range check.
            if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
                debounceMs < 0 || debounceMs > maxDebounceMs) {
              return tools::UsageError("corvil-lsp",
                                       "--debounce takes milliseconds from 0 to 10000, not '" +
                                           platform::ShownText(text) + "'");
            }
            return tools::goOn;
          }
          case optionHelp:
            platform::WriteStandardOutput(usageText);
            return 0;
          case optionVersion:
            platform::WriteStandardOutput(platform::VersionLine("corvil-lsp"));
            return 0;
          default:  // an operand
            return tools::UsageError("corvil-lsp",
                                     "takes no operand: '" + platform::ShownText(value) + "'");
        }
      });
}

}  // namespace

int main(int argc, char** argv) {
  int debounceMs = 0;
  const int status = ParseOptions(argc, argv, debounceMs);
  if (status != tools::goOn) return status;
  // Has to come before the first read: while synchronized with stdio, libstdc++'s cin keeps no
  // buffer, readsome would find nothing and the loop below would spin.
  std::ios::sync_with_stdio(false);
  // Standard output carries the protocol from here on; any other text printed there would break
  // the client's framing.
  lsp::Server server(
      {lsp::CheckSource,
       [](const std::string& framed) { (void)platform::WriteStandardOutputBytes(framed); },
       debounceMs, std::string(platform::corvilVersion)});
  lsp::MessageReader reader;
  // This limits one read, not one message: a message of 150000 bytes gathers in reader over at
  // least three rounds of 65536.
  std::string chunk(std::size_t{1} << 16, '\0');
  std::string body, problem;
  // Waits for one byte, then takes what has come with it.
  while (std::cin.peek() != std::char_traits<char>::eof()) {
    // readsome takes only what is already buffered. A plain read would block until the whole chunk
    // was full, while the client waits for the answer to a short request.
    const std::streamsize got =
        std::cin.readsome(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    if (got <= 0) continue;
    lsp::FeedBytes(reader, std::string_view(chunk.data(), static_cast<std::size_t>(got)));
    // A chunk may hold several messages or part of one; all complete ones are handled before peek
    // can block again.
    while (true) {
      const lsp::ReadResult read = lsp::NextMessage(reader, body, problem);
      if (read == lsp::ReadResult::NeedMore) break;
      if (read != lsp::ReadResult::Message) {
        server.ReportReadProblem(problem);
        continue;
      }
      // False ends the program at once, leaving any later messages unhandled.
      if (!server.HandleMessage(body)) return server.ExitCode();
    }
  }
  return server.ExitCode();
}
