// The server's lifecycle, its answers to bad input, diagnostics after changes, and the worker:
// requests answered while a check runs, checks cancelled by newer changes, requests that wait
// for the current check. The checks here are stand-ins that report an error for a text holding
// "bad", so that what the server does with a check's result shows on its own.
#include "lsp/server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>

#include "lsp/message.h"

namespace lsp {
namespace {

// Runs a Server on message bodies passed to HandleMessage and compares what it writes back. Start
// builds the server from a test's compile function and a callback that unframes each message and
// adds its body to written. The callback can run on the server's worker while the test thread
// reads, so mutex guards written and changed wakes WaitFor. A test calls WaitIdle before it reads
// the last answer with Written, or WaitFor to catch an answer while a check still runs. The
// callback holds a pointer to the fixture, so the server must not outlive it.
class ServerTest : public ::testing::Test {
 protected:
  // What the server wrote, one body per message.
  std::vector<std::string> Written() {
    const std::lock_guard lock(mutex);
    // Returns a copy made under the lock, so the caller can walk it while the worker adds more.
    return written;
  }
  // Waits for a message that holds part, up to a few seconds; its body or "".
  std::string WaitFor(std::string_view part) {
    std::unique_lock lock(mutex);
    std::string found;
    // The condition is tested once before any waiting, so a message written earlier is found at
    // once. The loop has no break: if several bodies hold part, the newest is returned.
    changed.wait_for(lock, std::chrono::seconds(10), [&] {
      for (const std::string& body : written) {
        if (body.find(part) != std::string::npos) found = body;
      }
      return !found.empty();
    });
    return found;
  }
  std::unique_ptr<Server> Start(CompileFunction compile, int debounceMs = 0) {
    return std::make_unique<Server>(ServerOptions{std::move(compile),
                                                  [this](const std::string& framed) {
                                                    // The reader is new for each call, so each call must
                                                    // bring a whole frame; one split over two calls
                                                    // would fail the expectation below.
                                                    MessageReader reader;
                                                    FeedBytes(reader, framed);
                                                    std::string body, problem;
                                                    EXPECT_EQ(NextMessage(reader, body, problem),
                                                              ReadResult::Message);
                                                    const std::lock_guard lock(mutex);
                                                    written.push_back(body);
                                                    changed.notify_all();
                                                  },
                                                  debounceMs, "9.9"});
  }
  static compiler::CompileResult Check(const std::string& main,
                                       const std::map<std::string, std::string>& texts) {
    compiler::CompileResult result;
    result.ok = true;
    result.files = {{main, "a.hls", {}, {}}};
    // A main file without an entry in texts counts as free of errors.
    const auto text = texts.find(main);
    if (text != texts.end() && text->second.find("bad") != std::string::npos) {
      result.ok = false;
      result.error.code = 1;
      result.error.message = "Bad line";
      result.error.spot = {main, "a.hls", 2, 1, 4};
    }
    return result;
  }

  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> written;
};

// The client lists utf-16 first, yet the server is expected to choose utf-8, which the lifecycle
// test looks for in the answer.
constexpr const char* initialize =
    R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{"general":{"positionEncodings":["utf-16","utf-8"]}}}})";
constexpr const char* openBad =
    R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///nowhere/a.hls","languageId":"hls","version":1,"text":"x\nxbadx\n"}}})";

TEST_F(ServerTest, KeepsTheLifecycleAndAnswersBadInputWithErrors) {
  auto server = Start(
      [](const std::string& main, const auto& texts, const auto*) { return Check(main, texts); });
  // Values nested a million deep are refused whole: copying or writing them would recurse.
  const std::string deep = R"({"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":)" +
                           std::string(1000000, '[') + std::string(1000000, ']') + "}}";
  struct Case {
    const char* in;
    const char* out;  // "" for no answer
  };
  // The rows run in order on one server and depend on the state left by those before them: not
  // initialized, running, shut down. A moved row can need another answer. Where no usable id can
  // be read, the error carries id null. The deep message has all its brackets closed, so only its
  // nesting makes it fail. A null out marks the one answer that is checked in part.
  const Case cases[] = {
      {R"({"jsonrpc":"2.0","id":0,"method":"textDocument/hover","params":{}})",
       R"({"error":{"code":-32002,"message":"Server not initialized"},"id":0,"jsonrpc":"2.0"})"},
      {openBad, ""},          // dropped before initialize
      {initialize, nullptr},  // the capabilities, looked at below
      {initialize,
       R"({"error":{"code":-32600,"message":"initialize was sent already"},"id":1,"jsonrpc":"2.0"})"},
      {"{\"id\":2,",
       R"({"error":{"code":-32700,"message":"Parse error: the message is not JSON"},"id":null,"jsonrpc":"2.0"})"},
      {"[1,2]",
       R"({"error":{"code":-32600,"message":"Invalid request: not a JSON-RPC message"},"id":null,"jsonrpc":"2.0"})"},
      {R"({"id":{"x":1},"method":"shutdown"})",
       R"({"error":{"code":-32600,"message":"Invalid request: not a JSON-RPC message"},"id":null,"jsonrpc":"2.0"})"},
      {R"({"id":3,"method":"textDocument/formatting","params":{}})",
       R"({"error":{"code":-32601,"message":"Unknown method textDocument/formatting"},"id":3,"jsonrpc":"2.0"})"},
      {R"({"id":4,"method":"textDocument/foldingRange","params":{"textDocument":{"uri":"file:///x.hls"}}})",
       R"({"error":{"code":-32602,"message":"Document not open: file:///x.hls"},"id":4,"jsonrpc":"2.0"})"},
      {R"({"id":5,"method":"textDocument/foldingRange","params":{"textDocument":7}})",
       R"({"error":{"code":-32602,"message":"Invalid params: no textDocument.uri"},"id":5,"jsonrpc":"2.0"})"},
      {R"({"method":"textDocument/didChange","params":{"textDocument":{"uri":"file:///x.hls"}}})",
       R"({"jsonrpc":"2.0","method":"window/logMessage","params":{"message":"didChange of a document that is not open: file:///x.hls","type":2}})"},
      {R"({"method":"$/setTrace","params":{}})", ""},
      {deep.c_str(),
       R"({"error":{"code":-32700,"message":"Parse error: the message is not JSON"},"id":null,"jsonrpc":"2.0"})"},
      {R"({"id":"s","method":"shutdown"})", R"({"id":"s","jsonrpc":"2.0","result":null})"},
      {R"({"id":6,"method":"textDocument/hover","params":{}})",
       R"({"error":{"code":-32600,"message":"Server is shut down"},"id":6,"jsonrpc":"2.0"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    const std::size_t before = Written().size();
    EXPECT_TRUE(server->HandleMessage(c.in));
    // An answer may come from the worker, so the count below is only reliable once the server is
    // idle.
    server->WaitIdle();
    const std::vector<std::string> after = Written();
    // This test has to come first, because the checks further down read the first character of
    // out.
    if (c.out == nullptr) {
      ASSERT_EQ(after.size(), before + 1);
      EXPECT_NE(after.back().find(R"("positionEncoding":"utf-8")"), std::string::npos);
      EXPECT_NE(after.back().find(R"("serverInfo":{"name":"corvil-lsp","version":"9.9"})"),
                std::string::npos);
      continue;
    }
    // The exact count also catches an unwanted answer to a message that should get none.
    ASSERT_EQ(after.size(), before + (*c.out != '\0' ? 1 : 0));
    if (*c.out != '\0') {
      EXPECT_EQ(after.back(), c.out);
    }
  }
  // HandleMessage returned true for each row above, bad input and shutdown included. Only exit
  // gives false, and the exit code is 0 because shutdown came before it.
  EXPECT_FALSE(server->HandleMessage(R"({"jsonrpc":"2.0","method":"exit"})"));
  EXPECT_EQ(server->ExitCode(), 0);
}

TEST_F(ServerTest, ExitWithoutShutdownFails) {
  auto server = Start(
      [](const std::string& main, const auto& texts, const auto*) { return Check(main, texts); });
  // Here exit arrives with neither initialize nor shutdown before it: the server still stops, but
  // with code 1.
  EXPECT_FALSE(server->HandleMessage(R"({"jsonrpc":"2.0","method":"exit"})"));
  EXPECT_EQ(server->ExitCode(), 1);
}

TEST_F(ServerTest, PublishesDiagnosticsAndClearsThemWhenFixed) {
  auto server = Start(
      [](const std::string& main, const auto& texts, const auto*) { return Check(main, texts); });
  server->HandleMessage(initialize);
  server->HandleMessage(openBad);
  server->WaitIdle();
  EXPECT_EQ(
      Written().back(),
      R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"diagnostics":[)"
      R"({"code":1,"message":"Bad line","range":{"end":{"character":4,"line":1},"start":{"character":1,"line":1}},"severity":1,"source":"corvil"}],)"
      R"("uri":"file:///nowhere/a.hls","version":1}})");
  // The edit takes "bad" out of line 2 (UTF-8 positions, as negotiated).
  server->HandleMessage(
      R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":"file:///nowhere/a.hls","version":2},)"
      R"("contentChanges":[{"range":{"start":{"line":1,"character":1},"end":{"line":1,"character":4}},"text":"good"}]}})");
  server->WaitIdle();
  // An empty list is published rather than nothing, since that is what makes the client remove the
  // old error. The second line now reads "xgoodx".
  EXPECT_EQ(
      Written().back(),
      R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"diagnostics":[],"uri":"file:///nowhere/a.hls","version":2}})");
}

TEST_F(ServerTest, ChangesInQuickSuccessionGiveOneCheck) {
  // Atomic because the compile function counts on the worker while the test thread reads.
  std::atomic<int> checks{0};
  auto server = Start(
      [&](const std::string& main, const auto& texts, const auto*) {
        ++checks;
        return Check(main, texts);
      },
      300);
  server->HandleMessage(initialize);
  server->HandleMessage(openBad);
  for (int version = 2; version <= 4; ++version) {
    server->HandleMessage(
        R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":"file:///nowhere/a.hls","version":)" +
        std::to_string(version) + R"(},"contentChanges":[{"text":"fine\n"}]}})");
  }
  // WaitIdle has to cover the 300 ms delay as well as the check; if it returned during the delay,
  // the count would still be 0.
  server->WaitIdle();
  // The open and three changes were sent without a pause, and the single check is for the last of
  // them, version 4.
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(
      Written().back(),
      R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"diagnostics":[],"uri":"file:///nowhere/a.hls","version":4}})");
}

TEST_F(ServerTest, AnswersDuringACheckAndANewerChangeCancelsIt) {
  // The first check runs until it is cancelled; later ones end at once.
  std::atomic<int> checks{0};
  std::atomic<bool> firstCancelled{false};
  auto server =
      Start([&](const std::string& main, const auto& texts, const std::atomic<bool>* cancel) {
        // Only the first call takes this branch; the count goes up before the wait, which tells
        // the test thread that the check has begun.
        if (checks++ == 0) {
          // The time limit keeps the test from hanging if the cancel never comes; firstCancelled
          // then stays false and the test fails.
          const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
          while (!*cancel && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
          firstCancelled = cancel->load();
          compiler::CompileResult cancelled;
          cancelled.cancelled = true;
          return cancelled;
        }
        return Check(main, texts);
      });
  server->HandleMessage(initialize);
  server->HandleMessage(openBad);
  while (checks == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Answered at once from the text; the definition waits for the current check.
  server->HandleMessage(
      R"({"jsonrpc":"2.0","id":10,"method":"textDocument/foldingRange","params":{"textDocument":{"uri":"file:///nowhere/a.hls"}}})");
  // WaitFor and not WaitIdle: the first check is still looping here, and nothing cancels it until
  // the change further down.
  EXPECT_EQ(WaitFor(R"("id":10)"), R"({"id":10,"jsonrpc":"2.0","result":[]})");
  server->HandleMessage(
      R"({"jsonrpc":"2.0","id":11,"method":"textDocument/definition","params":{"textDocument":{"uri":"file:///nowhere/a.hls"},"position":{"line":0,"character":0}}})");
  server->HandleMessage(
      R"({"jsonrpc":"2.0","id":12,"method":"textDocument/hover","params":{"textDocument":{"uri":"file:///nowhere/a.hls"},"position":{"line":0,"character":0}}})");
  // Hover 12 waits for the check like definition 11, so it can still be cancelled. It gets an
  // error as its answer, and 11 must stay pending.
  server->HandleMessage(R"({"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":12}})");
  EXPECT_EQ(WaitFor(R"("id":12)"),
            R"({"error":{"code":-32800,"message":"Request cancelled"},"id":12,"jsonrpc":"2.0"})");
  for (const std::string& body : Written()) EXPECT_EQ(body.find(R"("id":11)"), std::string::npos);
  // Version 2 sets the cancel flag of the first check and leads to a second one, whose text no
  // longer holds "bad".
  server->HandleMessage(
      R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":"file:///nowhere/a.hls","version":2},"contentChanges":[{"text":"fine\n"}]}})");
  server->WaitIdle();
  EXPECT_TRUE(firstCancelled);
  EXPECT_EQ(checks, 2);
  // The definition outlived the cancelled check and is answered after the second one, with null as
  // nothing was found.
  EXPECT_EQ(WaitFor(R"("id":11)"), R"({"id":11,"jsonrpc":"2.0","result":null})");
  EXPECT_NE(WaitFor(R"("diagnostics":[],"uri":"file:///nowhere/a.hls","version":2)"), "");
}

}  // namespace
}  // namespace lsp
