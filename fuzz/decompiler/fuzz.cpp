// Fuzz target for the decompiler, with the property hlp2hls gives its exit status by: whatever
// it decompiles without a problem compiles back to the same bytes. Each input is tried both
// ways: as a compiled file (decompiled, and when no problem is reported, compiled again from
// a file on disk), and, as the compiler's fuzz target reads it (a flag byte, the main source
// and, after the first 0x1E byte, the include file INC.HLS), as a source whose compiled file
// must come back without a problem and byte for byte.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "compiler/compile.h"
#include "compiler/decompiler.h"
#include "fuzz/support/work_dir.h"
#include "platform/platform.h"

namespace {

std::string workDir;

void Setup() {
  workDir = fuzzsupport::StartInWorkDirectory("decompiler");
}

// Compiles main (with include as INC.HLS beside it) from the work directory into memory: the
// compiled bytes, or empty when the source does not compile.
std::string CompileSource(std::string_view main, std::string_view include) {
  fuzzsupport::WriteWorkFile(workDir, "f.hls", main);
  fuzzsupport::WriteWorkFile(workDir, "inc.hls", include);
  compiler::CompileRequest request;
  request.mainSource = workDir + "/f.hls";
  request.output = compiler::OutputKind::Memory;
  const compiler::CompileResult result = compiler::Compile(request);
  if (platform::OpenFileCount() != 0) __builtin_trap();
  return result.ok ? result.bytes : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static bool ready = false;
  if (!ready) {
    Setup();
    ready = true;
  }
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  // As a compiled file: no problem means it compiles back byte for byte, in either form.
  const compiler::DecompileResult asFile = compiler::DecompileHelpFile(input);
  if (asFile.helpFile && asFile.problems.empty()) {
    if (CompileSource(asFile.source, "") != input) __builtin_trap();
    if (CompileSource(compiler::Utf8Source(asFile.source), "") != input) __builtin_trap();
  }

  // As a source: what the compiler writes comes back.
  if (size == 0) return 0;
  const std::string_view rest = input.substr(1);
  const std::size_t split = rest.find('\x1e');
  const std::string_view include =
      split == std::string_view::npos ? std::string_view() : rest.substr(split + 1);
  const std::string compiled = CompileSource(rest.substr(0, split), include);
  if (compiled.empty()) return 0;
  const compiler::DecompileResult back = compiler::DecompileHelpFile(compiled);
  if (!back.helpFile || !back.problems.empty()) __builtin_trap();
  if (CompileSource(back.source, "") != compiled) __builtin_trap();
  if (!compiler::CompilesBack(compiler::Utf8Source(back.source), compiled)) __builtin_trap();
  return 0;
}
