// corvil-lsp: the language server for help sources. It speaks the Language Server Protocol over
// standard input and output; editors start it for .hls files.
#include <charconv>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "lsp/check.h"
#include "lsp/message.h"
#include "lsp/server.h"
#include "platform/host_names.h"
#include "platform/platform.h"
#include "platform/version.h"

namespace {

constexpr int exitUsage = 2;

constexpr std::string_view usageText =
    "Usage: corvil-lsp [--stdio] [--debounce=MS]\n"
    "The language server for help sources (.hls): an editor starts it and speaks the Language\n"
    "Server Protocol with it over standard input and output.\n"
    "\n"
    "      --stdio          talk over standard input and output (the only way, and the default)\n"
    "      --debounce=MS    wait MS milliseconds after a change before checking (default 0)\n"
    "      --help           show this help and exit\n"
    "      --version        show the version and exit\n"
    "\n"
    "Exit status: 0 after the client's shutdown and exit, 1 when the input ended or exit came\n"
    "without shutdown, 2 bad usage.\n";

bool ParseArguments(int argc, char** argv, int& debounceMs, int& status) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument(argv[i]);
    if (argument == "--help") {
      platform::WriteStandardOutput(usageText);
      status = 0;
      return false;
    }
    if (argument == "--version") {
      platform::WriteStandardOutput(platform::VersionLine("corvil-lsp"));
      status = 0;
      return false;
    }
    if (argument == "--stdio") continue;
    constexpr std::string_view debounce = "--debounce=";
    if (argument.starts_with(debounce)) {
      const std::string_view value = argument.substr(debounce.size());
      const auto [end, error] =
          std::from_chars(value.data(), value.data() + value.size(), debounceMs);
      if (error == std::errc() && end == value.data() + value.size() && debounceMs >= 0 &&
          debounceMs <= 10000) {
        continue;
      }
    }
    platform::WriteStandardError("corvil-lsp: unknown argument " + std::string(argument) +
                                 "\nTry 'corvil-lsp --help'.\n");
    status = exitUsage;
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int debounceMs = 0, status = 0;
  if (!ParseArguments(argc, argv, debounceMs, status)) return status;
  std::ios::sync_with_stdio(false);
  lsp::Server server(
      {lsp::CheckSource,
       [](const std::string& framed) { (void)platform::WriteStandardOutputBytes(framed); },
       debounceMs, std::string(platform::corvilVersion)});
  lsp::MessageReader reader;
  std::string chunk(1 << 16, '\0');
  std::string body, problem;
  // Waits for one byte, then takes what has come with it.
  while (std::cin.peek() != std::char_traits<char>::eof()) {
    const std::streamsize got =
        std::cin.readsome(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    if (got <= 0) continue;
    lsp::FeedBytes(reader, std::string_view(chunk.data(), static_cast<std::size_t>(got)));
    while (true) {
      const lsp::ReadResult read = lsp::NextMessage(reader, body, problem);
      if (read == lsp::ReadResult::NeedMore) break;
      if (read != lsp::ReadResult::Message) {
        server.ReportReadProblem(problem);
        continue;
      }
      if (!server.HandleMessage(body)) return server.ExitCode();
    }
  }
  return server.ExitCode();
}
