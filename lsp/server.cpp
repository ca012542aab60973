// The protocol side of the language server: lifecycle, documents, the worker that checks the
// main sources, diagnostics, and the dispatch of requests to the features.
#include "lsp/server.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "lsp/analysis.h"
#include "lsp/message.h"
#include "lsp/text_features.h"

namespace lsp {

namespace {

// JSON-RPC and protocol error codes.
constexpr int parseError = -32700;
constexpr int invalidRequest = -32600;
constexpr int methodNotFound = -32601;
constexpr int invalidParams = -32602;
constexpr int serverNotInitialized = -32002;
constexpr int requestFailed = -32803;
constexpr int requestCancelled = -32800;

// window/logMessage types.
constexpr int logError = 1;
constexpr int logWarning = 2;

constexpr std::size_t maxDiskText = 64u << 20;  // bytes of a source read for its positions

bool PositionOf(JsonView view, Position& position) {
  int64_t line = 0, character = 0;
  if (!view["line"].Integer(line) || !view["character"].Integer(character) || line < 0 ||
      character < 0) {
    return false;
  }
  position.line = static_cast<uint32_t>(std::min<int64_t>(line, UINT32_MAX));
  position.character = static_cast<uint32_t>(std::min<int64_t>(character, UINT32_MAX));
  return true;
}

// When only the end is bad, range.start has been written already, so the result must be tested
// before range is used.
bool RangeOf(JsonView view, Range& range) {
  return PositionOf(view["start"], range.start) && PositionOf(view["end"], range.end);
}

// Methods whose answers say where things stand in the sources: they wait for the check of the
// current texts. The others are answered at once.
bool NeedsCurrentCheck(std::string_view method) {
  // Completion also looks at check results but is not listed, so it is answered from the last
  // finished check instead of waiting while the user types.
  static constexpr std::array<std::string_view, 10> methods = {
      "textDocument/definition",    "textDocument/references",   "textDocument/documentSymbol",
      "workspace/symbol",           "textDocument/documentLink", "textDocument/hover",
      "textDocument/prepareRename", "textDocument/rename",       "textDocument/codeAction",
      "textDocument/inlayHint",
  };
  return std::find(methods.begin(), methods.end(), method) != methods.end();
}

// Brings the host paths of a result into the form that document paths and folders have, because
// ResultFor, TextOf and UriOf find paths by plain string comparison. A spot left out here would
// not be matched to its open document when the compiler spells the path differently.
void NormalizePaths(compiler::CompileResult& result) {
  // Maps each spelling met to its normal form, so NormalPath runs once per distinct path however
  // many spots name it.
  std::map<std::string, std::string> normal;
  const auto fix = [&normal](std::string& path) {
    if (path.empty()) return;
    auto [entry, added] = normal.emplace(path, std::string());
    if (added) entry->second = NormalPath(path);
    path = entry->second;
  };
  const auto fixSpot = [&fix](compiler::SourceSpot& spot) { fix(spot.hostPath); };
  const auto fixDiagnostic = [&](compiler::CompileDiagnostic& diagnostic) {
    fixSpot(diagnostic.spot);
    for (compiler::SourceSpot& spot : diagnostic.includedFrom) fixSpot(spot);
  };
  fixDiagnostic(result.error);
  for (compiler::CompileDiagnostic& warning : result.warnings) fixDiagnostic(warning);
  for (compiler::SourceFileRead& file : result.files) {
    fix(file.hostPath);
    for (compiler::SourceSpot& spot : file.includedFrom) fixSpot(spot);
  }
  for (compiler::CategoryInfo& category : result.categories) {
    fixSpot(category.spot);
    for (compiler::PageInfo& page : category.pages) fixSpot(page.spot);
  }
  for (compiler::LinkInfo& link : result.links) fixSpot(link.spot), fixSpot(link.targetSpot);
  for (auto* symbols : {&result.memories, &result.defines}) {
    for (compiler::SymbolInfo& symbol : *symbols) {
      for (compiler::SourceSpot& spot : symbol.definitions) fixSpot(spot);
      for (compiler::SourceSpot& spot : symbol.uses) fixSpot(spot);
    }
  }
  for (compiler::IncludeInfo& include : result.includes)
    fixSpot(include.spot), fix(include.hostPath);
}

// What is announced here must agree with what HandleNotification and Answer handle. Change kind 2
// stands for incremental edits, which ChangeDocument applies, and the encoding must be the one
// kept in encoding_, as the client counts characters by it.
Json Capabilities(PositionEncoding encoding) {
  Json triggers = Json::Array().Push("(").Push("!").Push(" ");
  return Json::Object()
      .Set("positionEncoding", encoding == PositionEncoding::Utf8 ? "utf-8" : "utf-16")
      .Set("textDocumentSync", Json::Object()
                                   .Set("openClose", true)
                                   .Set("change", 2)
                                   .Set("save", Json::Object().Set("includeText", false)))
      .Set("completionProvider", Json::Object().Set("triggerCharacters", std::move(triggers)))
      .Set("hoverProvider", true)
      .Set("definitionProvider", true)
      .Set("referencesProvider", true)
      .Set("documentSymbolProvider", true)
      .Set("workspaceSymbolProvider", true)
      .Set("documentLinkProvider", Json::Object().Set("resolveProvider", false))
      .Set("foldingRangeProvider", true)
      .Set("renameProvider", Json::Object().Set("prepareProvider", true))
      .Set("codeActionProvider",
           Json::Object().Set("codeActionKinds", Json::Array().Push("quickfix")))
      .Set("colorProvider", true)
      .Set("semanticTokensProvider",
           Json::Object().Set("legend", SemanticTokensLegend()).Set("full", true))
      .Set("inlayHintProvider", true);
}

// The result of the main source path, else the first that read path.
std::shared_ptr<const compiler::CompileResult> ResultFor(
    const std::string& path,
    const std::map<std::string, std::shared_ptr<const compiler::CompileResult>>& results) {
  // A file that is itself a main source gets its own result, even if another main includes it. An
  // included file may have been read by several mains; the first in path order is taken.
  if (const auto own = results.find(path); own != results.end()) return own->second;
  for (const auto& [main, result] : results) {
    for (const compiler::SourceFileRead& file : result->files) {
      if (file.hostPath == path) return result;
    }
  }
  return nullptr;
}

}  // namespace

// The thread starts in the constructor's body, when the members are constructed, because RunChecks
// uses the mutex and the condition variable at once.
Server::Server(ServerOptions options) : options_(std::move(options)) {
  worker_ = std::thread([this] { RunChecks(); });
}

Server::~Server() {
  {
    // The flags are set under the lock so that the worker cannot miss them between testing its
    // condition and falling asleep. The block ends before join, as the worker needs the mutex to
    // wake up and return.
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    cancel_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

// Both the worker and the thread that handles messages send, often while holding mutex_. The lock
// order is therefore mutex_ first, then writeMutex_, and options_.write must not call back into
// anything that takes mutex_. Each message goes out in one write under the lock, so two messages
// cannot mix.
void Server::Send(const Json& message) {
  const std::string framed = FrameMessage(message.Dump());
  const std::lock_guard lock(writeMutex_);
  options_.write(framed);
}

void Server::Respond(const Json& id, Json result) {
  Send(Json::Object().Set("jsonrpc", "2.0").Set("id", id).Set("result", std::move(result)));
}

void Server::RespondError(const Json& id, int code, std::string_view message) {
  Send(Json::Object()
           .Set("jsonrpc", "2.0")
           .Set("id", id)
           .Set("error", Json::Object().Set("code", code).Set("message", CleanText(message))));
}

void Server::Notify(std::string_view method, Json params) {
  Send(Json::Object().Set("jsonrpc", "2.0").Set("method", method).Set("params", std::move(params)));
}

void Server::Log(int type, std::string_view message) {
  Notify("window/logMessage", Json::Object().Set("type", type).Set("message", CleanText(message)));
}

void Server::ReportReadProblem(std::string_view problem) {
  Log(logError, "Dropped " + std::string(problem));
}

// Returns false only for the exit notification, which tells the caller to stop; malformed messages
// are answered with an error and the session goes on.
bool Server::HandleMessage(std::string_view body) {
  Json message;
  if (!Json::Parse(body, message)) {
    RespondError(Json(), parseError, "Parse error: the message is not JSON");
    return true;
  }
  const JsonView view = message.View();
  const JsonView id = view["id"];
  const JsonView method = view["method"];
  const bool idValid = id.IsInteger() || id.IsString();
  // A null id is let through at this point: without a method it is taken as part of a response,
  // and with one it is refused further down with a message of its own.
  if (!view.IsObject() || (id.Exists() && !idValid && !id.IsNull()) ||
      (method.Exists() && !method.IsString())) {
    RespondError(idValid ? Json::Copy(id) : Json(), invalidRequest,
                 "Invalid request: not a JSON-RPC message");
    return true;
  }
  if (!method.Exists()) return true;  // a response: this server sends no requests
  // A message without an id must not be answered, so HandleNotification reports trouble through
  // Log instead of RespondError.
  if (!id.Exists()) {
    HandleNotification(method.String(), view["params"]);
    return method.String() != "exit";
  }
  if (!idValid) {
    RespondError(Json(), invalidRequest, "Invalid request: the id is neither number nor string");
    return true;
  }
  HandleRequest(Json::Copy(id), method.String(), view["params"]);
  return true;
}

// The order of the state tests matters: initialize is the one request accepted at the start, and
// after shutdown each request is refused, a second shutdown included.
void Server::HandleRequest(const Json& id, std::string_view method, JsonView params) {
  if (method == "initialize") {
    if (initialized_) {
      RespondError(id, invalidRequest, "initialize was sent already");
      return;
    }
    initialized_ = true;
    // A missing member gives a view of size 0, so a client that offers nothing gets UTF-16, the
    // protocol's default. "utf-8" is taken wherever it stands in the list.
    const JsonView offered = params["capabilities"]["general"]["positionEncodings"];
    PositionEncoding encoding = PositionEncoding::Utf16;
    for (std::size_t i = 0; i < offered.Size(); ++i) {
      if (offered[i].String() == "utf-8") encoding = PositionEncoding::Utf8;
    }
    std::vector<std::string> folders;
    const JsonView workspaceFolders = params["workspaceFolders"];
    for (std::size_t i = 0; i < workspaceFolders.Size(); ++i) {
      std::string path;
      if (PathOfUri(workspaceFolders[i]["uri"].String(), path)) folders.push_back(NormalPath(path));
    }
    // rootUri is the older form for a single folder and counts only if workspaceFolders gave no
    // usable path.
    if (std::string path; folders.empty() && PathOfUri(params["rootUri"].String(), path)) {
      folders.push_back(NormalPath(path));
    }
    {
      // RunChecks uses workspace_ without the lock, so the folders must not be written once checks
      // can run. Here that holds because initialize is accepted once and notifications that ask
      // for a check are ignored before it.
      const std::lock_guard lock(mutex_);
      encoding_ = encoding;
      workspace_.folders = std::move(folders);
    }
    Respond(id,
            Json::Object()
                .Set("capabilities", Capabilities(encoding))
                .Set("serverInfo",
                     Json::Object().Set("name", "corvil-lsp").Set("version", options_.version)));
    return;
  }
  if (!initialized_) {
    RespondError(id, serverNotInitialized, "Server not initialized");
    return;
  }
  if (shutDown_) {
    RespondError(id, invalidRequest, "Server is shut down");
    return;
  }
  if (method == "shutdown") {
    shutDown_ = true;
    Respond(id, Json());
    return;
  }
  // The lock is kept until the response is sent, so the worker cannot replace the results while
  // Answer reads them.
  std::unique_lock lock(mutex_);
  // The counters differ as long as some change has not been covered by a finished check. The
  // params are copied because the view dies with the message; AnswerDeferred takes the request up
  // when the check is in.
  if (NeedsCurrentCheck(method) && (changes_ != checked_ || running_)) {
    deferred_.push_back({id, std::string(method), Json::Copy(params)});
    return;
  }
  Json result;
  int code = 0;
  std::string message;
  if (Answer(method, params, result, code, message)) {
    Respond(id, std::move(result));
  } else {
    RespondError(id, code, message);
  }
}

void Server::HandleNotification(std::string_view method, JsonView params) {
  // Handled ahead of the state test so that exit works at any time. The exit code is 0 after a
  // shutdown request and 1 without one, as the protocol lays down.
  if (method == "exit") {
    exitCode_ = shutDown_ ? 0 : 1;
    return;
  }
  if (!initialized_ || shutDown_) return;
  // Settings: the server has none to change.
  if (method == "initialized" || method == "workspace/didChangeConfiguration") return;
  if (method == "textDocument/didOpen") {
    OpenDocument(params);
  } else if (method == "textDocument/didChange") {
    ChangeDocument(params);
  } else if (method == "textDocument/didClose") {
    CloseDocument(params);
  } else if (method == "textDocument/didSave" || method == "workspace/didChangeWatchedFiles" ||
             method == "workspace/didChangeWorkspaceFolders") {
    // Files on disk may have changed although no open document did, and the check reads those too.
    const std::lock_guard lock(mutex_);
    CheckSoon();
  } else if (method == "$/cancelRequest") {
    // Ids are compared as JSON text, which keeps the number 7 apart from the string "7". Only a
    // request still waiting in deferred_ can be cancelled; for one already answered nothing is
    // found and no second response goes out.
    const std::string id = params["id"].Dump();
    const std::lock_guard lock(mutex_);
    for (auto it = deferred_.begin(); it != deferred_.end(); ++it) {
      if (it->id.Dump() != id) continue;
      RespondError(it->id, requestCancelled, "Request cancelled");
      deferred_.erase(it);
      break;
    }
  } else if (!method.starts_with("$/")) {
    // The protocol lets a server ignore unknown notifications that begin with "$/", so only other
    // names are logged.
    Log(logWarning, "Unknown notification " + std::string(method));
  }
}

void Server::OpenDocument(JsonView params) {
  const JsonView item = params["textDocument"];
  if (!item["uri"].IsString() || !item["text"].IsString()) {
    Log(logWarning, "didOpen without the document's uri and text");
    return;
  }
  TextDocument document;
  document.uri = item["uri"].String();
  // A document without a host path keeps an empty path: it is stored like the others, but
  // RunChecks leaves it out.
  if (PathOfUri(document.uri, document.path)) document.path = NormalPath(document.path);
  document.version = item["version"].IntegerOr(0);
  // The text is prepared before the lock is taken, so a long document does not hold up the worker.
  SetText(*document.content, std::string(item["text"].String()));
  const std::lock_guard lock(mutex_);
  // This must come before the next line, which moves the document away. Opening a uri that is
  // already open replaces its document.
  if (!document.path.empty()) uriOfPath_[document.path] = document.uri;
  documents_[document.uri] = std::move(document);
  CheckSoon();
}

void Server::ChangeDocument(JsonView params) {
  const std::string uri(params["textDocument"]["uri"].String());
  const std::lock_guard lock(mutex_);
  const auto found = documents_.find(uri);
  if (found == documents_.end()) {
    Log(logWarning, "didChange of a document that is not open: " + uri);
    return;
  }
  TextDocument& document = found->second;
  document.version = params["textDocument"]["version"].IntegerOr(document.version);
  const JsonView changes = params["contentChanges"];
  // A check may still read the text: the change goes into a copy of its own then.
  if (document.content.use_count() > 1) {
    document.content = std::make_shared<LineText>(*document.content);
  }
  // The order counts: each range refers to the text as the changes before it left it. A change
  // that cannot be applied is logged and the loop goes on with the next.
  for (std::size_t i = 0; i < changes.Size(); ++i) {
    const JsonView change = changes[i];
    Range range;
    if (!change["text"].IsString()) {
      Log(logWarning, "A change without its text in " + uri);
    } else if (!change["range"].Exists()) {
      // A change without a range carries the whole new text.
      SetText(*document.content, std::string(change["text"].String()));
    } else if (!RangeOf(change["range"], range) ||
               !ApplyEdit(*document.content, range, change["text"].String(), encoding_)) {
      Log(logWarning, "A change with an invalid range in " + uri);
    }
  }
  CheckSoon();
}

void Server::CloseDocument(JsonView params) {
  const std::string uri(params["textDocument"]["uri"].String());
  const std::lock_guard lock(mutex_);
  const auto found = documents_.find(uri);
  if (found == documents_.end()) {
    Log(logWarning, "didClose of a document that is not open: " + uri);
    return;
  }
  // From here on TextOf reads the path from disk and UriOf builds its uri. The entry goes first
  // because its key is read from the document, which the next line destroys.
  uriOfPath_.erase(found->second.path);
  documents_.erase(found);
  CheckSoon();
}

// Call with mutex_ held. A counter is used rather than a flag so that a change during a check
// shows: if a check began at change 4 and changes_ is 5 when it ends, its results are discarded
// and a new round starts. Setting cancel_ lets the compile in progress give up early.
void Server::CheckSoon() {
  ++changes_;
  lastChange_ = std::chrono::steady_clock::now();
  cancel_ = true;
  wake_.notify_all();
}

// Waits until a finished check covers the latest change. Don't call it with mutex_ held or from
// the worker, which has to take the lock and finish the round for the wait to end.
void Server::WaitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return changes_ == checked_ && !running_; });
}

// The worker's loop. The lock is held while it waits, takes the texts and stores or publishes
// results, but not while it scans and compiles, so messages are handled during a long check.
void Server::RunChecks() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stopping_ || changes_ != checked_; });
    const auto quiet = std::chrono::milliseconds(options_.debounceMs);
    // Each change moves lastChange_, so the deadline is worked out afresh: with debounceMs at 200
    // and changes at 0 and 150 ms, the check starts at 350 ms. The loop also absorbs early
    // wake-ups.
    while (!stopping_ && std::chrono::steady_clock::now() < lastChange_ + quiet) {
      wake_.wait_until(lock, lastChange_ + quiet);
    }
    if (stopping_) return;
    const uint64_t round = changes_;
    // The texts are taken as they are now, without copying them while the lock is held.
    std::map<std::string, std::shared_ptr<const LineText>> taken;
    for (const auto& [uri, document] : documents_) {
      if (!document.path.empty()) taken[document.path] = document.content;
    }
    running_ = true;
    // Cleared under the same lock that covers reading changes_ and the texts. If it were cleared
    // after unlocking, it could wipe out the signal of a newer change.
    cancel_ = false;
    lock.unlock();
    std::map<std::string, std::string> texts;
    for (const auto& [path, content] : taken) texts[path] = content->text;
    // Lets go of the shared texts, so that ChangeDocument can edit in place again rather than copy
    // the whole document.
    taken.clear();

    // These views point into texts, which therefore must not be changed while they are in use.
    std::map<std::string, std::string_view> views(texts.begin(), texts.end());
    ScanWorkspace(workspace_, views);
    // A copy, because workspace_ stays with the worker and is used without the lock, while
    // folderSymbols_ is read by Answer under it.
    std::map<std::string, std::vector<FolderSymbol>> symbols;
    for (const auto& [path, entry] : workspace_.files) {
      if (!entry.symbols.empty()) symbols[path] = entry.symbols;
    }
    // Several open files can lead to the same main source; the set has it compiled once.
    std::set<std::string> mains;
    for (const auto& [path, text] : texts) {
      for (const std::string& main : MainSourcesOf(workspace_, path)) mains.insert(main);
    }
    std::map<std::string, std::shared_ptr<const compiler::CompileResult>> fresh;
    bool cancelled = false;
    for (const std::string& main : mains) {
      compiler::CompileResult result = options_.compile(main, texts, &cancel_);
      // cancel_ is tested as well, since a compile can end normally although a change came in
      // meanwhile. The remaining mains are then skipped.
      if (result.cancelled || cancel_) {
        cancelled = true;
        break;
      }
      NormalizePaths(result);
      fresh[main] = std::make_shared<const compiler::CompileResult>(std::move(result));
    }

    lock.lock();
    running_ = false;
    // Stored even when the round was cancelled, as the scan had finished before the first compile
    // began.
    folderSymbols_ = std::move(symbols);
    // A round counts as a whole or not at all. If it was overtaken, results_ and checked_ stay as
    // they were, the counters still differ, and the wait at the top of the loop lets the next
    // round begin.
    if (!cancelled && round == changes_) {
      results_ = std::move(fresh);
      // goodResults_ holds the last successful result of each main that is still checked. A main
      // that fails now keeps its older entry, which Answer falls back on; a main no longer checked
      // loses it.
      std::erase_if(goodResults_,
                    [this](const auto& entry) { return !results_.contains(entry.first); });
      for (const auto& [main, result] : results_) {
        if (result->ok) goodResults_[main] = result;
      }
      checked_ = round;
      // Emptied before diagnostics and deferred answers are built, so that both read the files on
      // disk anew instead of texts cached during an earlier round.
      diskTexts_.clear();
      PublishDiagnostics();
      AnswerDeferred();
    }
    idle_.notify_all();
  }
}

// Call with mutex_ held. Diagnostics are gathered per uri over all results before anything is
// sent, because each notification replaces the client's whole list for that uri.
void Server::PublishDiagnostics() {
  std::map<std::string, Json> byUri;
  std::map<std::string, std::set<std::string>> seen;
  for (const auto& [main, result] : results_) {
    AnalysisContext context{result.get(), nullptr,
                            [this](const std::string& path) { return TextOf(path); },
                            [this](const std::string& path) { return UriOf(path); }, encoding_};
    for (auto& [path, list] : DiagnosticsByFile(context)) {
      const std::string uri = UriOf(path);
      auto [entry, added] = byUri.emplace(uri, Json::Array());
      const JsonView items = list.View();
      for (std::size_t i = 0; i < items.Size(); ++i) {
        // A file included by two mains can yield the same diagnostic from each; the JSON text
        // serves as the key that lets it through once per uri.
        if (seen[uri].insert(items[i].Dump()).second) entry->second.Push(Json::Copy(items[i]));
      }
    }
  }
  // emplace leaves a list that is already there alone, so this adds empty lists just for open
  // documents without diagnostics.
  for (const auto& [uri, document] : documents_) byUri.emplace(uri, Json::Array());
  // A client shows a list until another replaces it, so a uri whose last list had entries gets an
  // empty one now. "[]" marks a uri already cleared, which need not be cleared again.
  for (const auto& [uri, last] : published_) {
    if (last != "[]") byUri.emplace(uri, Json::Array());
  }
  for (auto& [uri, list] : byUri) {
    // The text must be taken before the list is moved into the params below.
    published_[uri] = list.Dump();
    Json params = Json::Object().Set("uri", uri);
    const auto open = documents_.find(uri);
    if (open != documents_.end()) params.Set("version", open->second.version);
    Notify("textDocument/publishDiagnostics", params.Set("diagnostics", std::move(list)));
  }
}

// Call with mutex_ held and current results in place. Requests are answered in the order they
// came.
void Server::AnswerDeferred() {
  while (!deferred_.empty()) {
    // Moved out of the queue first, as pop_front destroys the element while the method, params and
    // id are still needed.
    const Deferred request = std::move(deferred_.front());
    deferred_.pop_front();
    Json result;
    int code = 0;
    std::string message;
    if (Answer(request.method, request.params.View(), result, code, message)) {
      Respond(request.id, std::move(result));
    } else {
      RespondError(request.id, code, message);
    }
  }
}

// Call with mutex_ held, and don't keep the pointer beyond it: it leads into an open document or
// the disk cache. An open document wins over its file, so unsaved text is what positions refer to.
// Null means the file cannot be read or exceeds 64 MiB; that outcome is not cached, so the next
// call tries again.
const LineText* Server::TextOf(const std::string& path) {
  if (const auto uri = uriOfPath_.find(path); uri != uriOfPath_.end()) {
    return documents_.at(uri->second).content.get();
  }
  if (const auto cached = diskTexts_.find(path); cached != diskTexts_.end()) {
    return &cached->second;
  }
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error || size > maxDiskText) return nullptr;
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  LineText& text = diskTexts_[path];
  SetText(text, std::move(bytes).str());
  return &text;
}

// Prefers the uri the client opened the document with, so that answers name it in the client's own
// spelling.
std::string Server::UriOf(const std::string& path) const {
  const auto uri = uriOfPath_.find(path);
  return uri != uriOfPath_.end() ? uri->second : UriOfPath(path);
}

TextDocument* Server::DocumentOf(JsonView params, int& code, std::string& message) {
  const JsonView uri = params["textDocument"]["uri"];
  if (!uri.IsString()) {
    code = invalidParams, message = "Invalid params: no textDocument.uri";
    return nullptr;
  }
  const auto found = documents_.find(std::string(uri.String()));
  if (found == documents_.end()) {
    code = invalidParams, message = "Document not open: " + std::string(uri.String());
    return nullptr;
  }
  return &found->second;
}

// Call with mutex_ held, as it reads documents_ and the results and may fill diskTexts_. On true,
// result is the answer; on false, code and message describe the error, and the caller sends either
// one.
bool Server::Answer(std::string_view method, JsonView params, Json& result, int& code,
                    std::string& message) {
  if (method == "workspace/symbol") {
    result = Json::Array();
    for (const auto& [main, compiled] : results_) {
      const AnalysisContext context{
          compiled.get(), nullptr, [this](const std::string& path) { return TextOf(path); },
          [this](const std::string& path) { return UriOf(path); }, encoding_};
      AddWorkspaceSymbols(context, params["query"].String(), result);
    }
    // The folders' other sources, which no check read, from their lines.
    std::set<std::string> read;
    // Files read by a check are covered by the loop above; collecting them keeps their symbols
    // from being listed a second time from the folder scan.
    for (const auto& [main, compiled] : results_) {
      for (const compiler::SourceFileRead& file : compiled->files) read.insert(file.hostPath);
    }
    const AnalysisContext context{
        nullptr, nullptr, [this](const std::string& path) { return TextOf(path); },
        [this](const std::string& path) { return UriOf(path); }, encoding_};
    for (const auto& [path, found] : folderSymbols_) {
      if (!read.contains(path))
        AddFolderSymbols(context, params["query"].String(), path, found, result);
    }
    return true;
  }
  static constexpr std::array<std::string_view, 14> documentMethods = {
      "textDocument/definition",
      "textDocument/references",
      "textDocument/documentSymbol",
      "textDocument/documentLink",
      "textDocument/hover",
      "textDocument/prepareRename",
      "textDocument/rename",
      "textDocument/codeAction",
      "textDocument/inlayHint",
      "textDocument/completion",
      "textDocument/foldingRange",
      "textDocument/documentColor",
      "textDocument/colorPresentation",
      "textDocument/semanticTokens/full",
  };
  // The method is tested before the document, so an unknown method is reported as such and not as
  // a missing or unopened document.
  if (std::find(documentMethods.begin(), documentMethods.end(), method) == documentMethods.end()) {
    code = methodNotFound, message = "Unknown method " + std::string(method);
    return false;
  }
  TextDocument* document = DocumentOf(params, code, message);
  if (document == nullptr) return false;
  const std::shared_ptr<const compiler::CompileResult> compiled =
      ResultFor(document->path, results_);
  std::shared_ptr<const compiler::CompileResult> good;
  // Looked up only when the current result failed, so that the features also have the last
  // successful one at hand while the source is broken.
  if (compiled != nullptr && !compiled->ok) good = ResultFor(document->path, goodResults_);
  const AnalysisContext context{compiled.get(), good.get(),
                                [this](const std::string& path) { return TextOf(path); },
                                [this](const std::string& path) { return UriOf(path); }, encoding_};
  // Untitled documents have no host path: their text stands in for one.
  const std::string path = document->path.empty() ? document->uri : document->path;
  // Written anew for each request, since edits change the document but not this entry. The uri
  // serves as the path, and TextOf finds the text under it in the cache.
  if (document->path.empty()) diskTexts_[path] = *document->content;
  Position position;
  Range range;
  // Both are tried for each method without failing yet, because whether one is required depends on
  // the method; the branches below refuse the request where it is.
  const bool hasPosition = PositionOf(params["position"], position);
  const bool hasRange = RangeOf(params["range"], range);
  const auto invalid = [&](const char* what) {
    code = invalidParams, message = std::string("Invalid params: no ") + what;
    return false;
  };
  if (method == "textDocument/foldingRange") {
    result = FoldingRangesOf(*document->content);
  } else if (method == "textDocument/documentColor") {
    result = DocumentColours(*document->content, encoding_);
  } else if (method == "textDocument/semanticTokens/full") {
    result = SemanticTokens(*document->content, encoding_);
  } else if (method == "textDocument/colorPresentation") {
    if (!hasRange) return invalid("range");
    result = ColourPresentations(*document->content, range, params["color"], encoding_);
  } else if (method == "textDocument/documentSymbol") {
    result = DocumentSymbols(context, path);
  } else if (method == "textDocument/documentLink") {
    result = DocumentLinks(context, path);
  } else if (method == "textDocument/codeAction") {
    if (!hasRange) return invalid("range");
    result = CodeActions(context, path, range);
  } else if (method == "textDocument/inlayHint") {
    if (!hasRange) return invalid("range");
    result = InlayHints(context, path, range);
  } else if (!hasPosition) {
    // The branches after this one may rely on position. A method that needs none has to be placed
    // above, or it would be refused here.
    return invalid("position");
  } else if (method == "textDocument/definition") {
    result = Definition(context, path, position);
  } else if (method == "textDocument/references") {
    result =
        References(context, path, position, params["context"]["includeDeclaration"].BoolOr(false));
  } else if (method == "textDocument/hover") {
    result = Hover(context, path, position);
  } else if (method == "textDocument/completion") {
    result = Completion(context, path, position);
  } else if (method == "textDocument/prepareRename") {
    if (!PrepareRename(context, path, position, result, message)) {
      code = requestFailed;
      return false;
    }
  } else if (method == "textDocument/rename") {
    if (!params["newName"].IsString()) return invalid("newName");
    if (!Rename(context, path, position, params["newName"].String(), result, message)) {
      code = requestFailed;
      return false;
    }
  }
  return true;
}

}  // namespace lsp
