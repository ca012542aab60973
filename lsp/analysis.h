// The answers of the language features, computed from a compile's result (where categories,
// pages, links, text memories, defines and includes stand) and the texts of the sources, as the
// protocol's JSON values with positions in the client's encoding.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "compiler/compile.h"
#include "lsp/document.h"
#include "lsp/json.h"
#include "lsp/workspace.h"

namespace lsp {

struct AnalysisContext {
  const compiler::CompileResult* result = nullptr;  // null before the first compile
  // The last check without an error, when the latest one stopped at an error: completion offers
  // its names too, since a compile that stops early leaves its tables short.
  const compiler::CompileResult* lastGood = nullptr;
  // The text of a source by host path (an open document's, else the file's); null when none.
  std::function<const LineText*(const std::string& path)> textOf;
  // The URI a client knows a host path by.
  std::function<std::string(const std::string& path)> uriOf;
  PositionEncoding encoding = PositionEncoding::Utf16;
};

// Text for the client: UTF-8 kept, bytes that are not UTF-8 read as code page 437, control
// bytes shown as their code-page-437 glyphs (CR and LF of a message left out).
std::string CleanText(std::string_view text);

// The diagnostics of the result (its error with its notes and include lines as related
// information, and every warning with its name as the code), by host path of the file they
// stand in.
std::map<std::string, Json> DiagnosticsByFile(const AnalysisContext& context);

// textDocument/definition: the Location(s) of what stands at position in path, or null.
Json Definition(const AnalysisContext& context, const std::string& path, Position position);
// textDocument/references.
Json References(const AnalysisContext& context, const std::string& path, Position position,
                bool includeDeclaration);
// textDocument/documentSymbol: categories with their pages as children.
Json DocumentSymbols(const AnalysisContext& context, const std::string& path);
// workspace/symbol: categories and pages whose name or title holds query (any case), appended.
void AddWorkspaceSymbols(const AnalysisContext& context, std::string_view query, Json& symbols);
// workspace/symbol for a source of the folder that no check read: its category and page lines.
void AddFolderSymbols(const AnalysisContext& context, std::string_view query,
                      const std::string& path, const std::vector<FolderSymbol>& found,
                      Json& symbols);
// textDocument/documentLink: the names of !INCLUDE lines.
Json DocumentLinks(const AnalysisContext& context, const std::string& path);
// textDocument/completion: category, directive, text memory or define names.
Json Completion(const AnalysisContext& context, const std::string& path, Position position);
// textDocument/hover: a link's target page, a directive's help, what a colour looks like.
Json Hover(const AnalysisContext& context, const std::string& path, Position position);
// textDocument/prepareRename: the range and name to rename; false with the reason when nothing
// there can be renamed, or when the sources have an error (the tables of a compile that stopped
// early miss the uses after the error, so a rename would leave some behind).
bool PrepareRename(const AnalysisContext& context, const std::string& path, Position position,
                   Json& answer, std::string& refusal);
// textDocument/rename: the WorkspaceEdit; false with the reason when the name cannot be renamed
// or the new name breaks the language's rules or is taken.
bool Rename(const AnalysisContext& context, const std::string& path, Position position,
            std::string_view newName, Json& answer, std::string& refusal);
// textDocument/codeAction: the "did you mean" note of the error on lines of range as a quick fix.
Json CodeActions(const AnalysisContext& context, const std::string& path, Range range);
// textDocument/inlayHint: after each link in range, the page it leads to.
Json InlayHints(const AnalysisContext& context, const std::string& path, Range range);

}  // namespace lsp
