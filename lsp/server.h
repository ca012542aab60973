// The language server: the protocol's lifecycle, the open documents, and the checks that run on
// a worker thread of their own, so that the thread that reads messages answers requests while a
// long check runs. A newer change cancels a running check; requests whose answers depend on
// where things stand in the sources wait for the check of the current texts.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>

#include "compiler/compile.h"
#include "lsp/document.h"
#include "lsp/json.h"
#include "lsp/workspace.h"

namespace lsp {

// Runs one check of a main source (a host path) with the open documents' texts in place of
// their files; cancel set ends it early.
using CompileFunction = std::function<compiler::CompileResult(
    const std::string& mainSource, const std::map<std::string, std::string>& openTexts,
    const std::atomic<bool>* cancel)>;
// Writes one framed message to the client.
using WriteFunction = std::function<void(const std::string& framed)>;

struct ServerOptions {
  CompileFunction compile;
  WriteFunction write;
  int debounceMs = 0;  // quiet time after a change before its check starts
  std::string version;
};

class Server {
 public:
  explicit Server(ServerOptions options);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Handles one message body. False once "exit" came: the program ends with ExitCode().
  bool HandleMessage(std::string_view body);
  // Tells the client of a message the framing had to drop.
  void ReportReadProblem(std::string_view problem);
  int ExitCode() const { return exitCode_; }
  // Waits until no check is due or running (tests and the benchmark).
  void WaitIdle();

 private:
  struct Deferred {
    Json id;
    std::string method;
    Json params;
  };

  void HandleRequest(const Json& id, std::string_view method, JsonView params);
  void HandleNotification(std::string_view method, JsonView params);
  // The result of a request, or false with an error code and message. Called with mutex_ held.
  bool Answer(std::string_view method, JsonView params, Json& result, int& code,
              std::string& message);
  void Respond(const Json& id, Json result);
  void RespondError(const Json& id, int code, std::string_view message);
  void Notify(std::string_view method, Json params);
  void Log(int type, std::string_view message);
  void Send(const Json& message);

  void OpenDocument(JsonView params);
  void ChangeDocument(JsonView params);
  void CloseDocument(JsonView params);
  void CheckSoon();           // with mutex_ held
  void RunChecks();           // the worker thread
  void PublishDiagnostics();  // with mutex_ held
  void AnswerDeferred();      // with mutex_ held

  // With mutex_ held: the text of a path (open document or file) and the URI of a path.
  const LineText* TextOf(const std::string& path);
  std::string UriOf(const std::string& path) const;
  TextDocument* DocumentOf(JsonView params, int& code, std::string& message);

  ServerOptions options_;
  std::mutex writeMutex_;

  // --- Lifecycle (the reading thread only)
  bool initialized_ = false;
  bool shutDown_ = false;
  int exitCode_ = 1;

  // --- Shared with the worker, under mutex_
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  PositionEncoding encoding_ = PositionEncoding::Utf16;
  std::map<std::string, TextDocument> documents_;  // by URI
  std::map<std::string, std::string> uriOfPath_;   // open documents' paths
  std::map<std::string, LineText> diskTexts_;      // sources read from disk for positions
  WorkspaceIndex workspace_;
  std::map<std::string, std::shared_ptr<const compiler::CompileResult>> results_;  // by main
  // The latest result without an error of each main source.
  std::map<std::string, std::shared_ptr<const compiler::CompileResult>> goodResults_;
  std::map<std::string, std::string> published_;  // last diagnostics sent, by URI
  // The categories and pages of the folders' sources, as the last scan read them.
  std::map<std::string, std::vector<FolderSymbol>> folderSymbols_;
  std::deque<Deferred> deferred_;
  uint64_t changes_ = 0;  // counts changes of the texts
  uint64_t checked_ = 0;  // the count the results are of
  bool running_ = false;
  bool stopping_ = false;
  std::chrono::steady_clock::time_point lastChange_{};
  std::atomic<bool> cancel_{false};
  std::thread worker_;
};

}  // namespace lsp
