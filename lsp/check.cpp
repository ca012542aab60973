// The language server's check: the compiler library with unsaved texts and no output.
#include "lsp/check.h"

namespace lsp {

compiler::CompileResult CheckSource(const std::string& mainSource,
                                    const std::map<std::string, std::string>& openTexts,
                                    const std::atomic<bool>* cancel) {
  compiler::UnsavedSources sources;
  for (const auto& [path, text] : openTexts) sources.texts[path] = compiler::SourceBytes{text};
  compiler::CompileRequest request;
  request.mainSource = mainSource;
  request.sources = &sources;
  request.output = compiler::OutputKind::None;
  request.cancel = cancel;
  return compiler::Compile(request);
}

}  // namespace lsp
