// The check the language server runs: one compile of a main source, nothing written, with the
// open documents' texts in place of their files.
#pragma once

#include <atomic>
#include <map>
#include <string>

#include "compiler/compile.h"

namespace lsp {

// Checks mainSource (a host path); openTexts by host path; cancel set ends the check early.
compiler::CompileResult CheckSource(const std::string& mainSource,
                                    const std::map<std::string, std::string>& openTexts,
                                    const std::atomic<bool>* cancel);

}  // namespace lsp
