// Fuzz target for md2hls: the input is a flag byte (split level, manual pages) and Markdown.
// Whatever the Markdown, the conversion gives a source, or refuses at a limit of the help file;
// a source must compile with no error and no warning of the compiler.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "compiler/compile.h"
#include "fuzz/support/work_dir.h"
#include "platform/platform.h"
#include "tools/md2hls/convert.h"

namespace {

std::string workDir;

void Setup() {
  workDir = fuzzsupport::StartInWorkDirectory("md2hls");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static bool ready = false;
  if (!ready) {
    Setup();
    ready = true;
  }
  if (size == 0) return 0;
  md2hls::ConvertRequest request;
  request.split = data[0] % 4;
  request.man = (data[0] & 4) != 0;
  request.files.push_back(
      {"doc.md", std::string(reinterpret_cast<const char*>(data + 1), size - 1)});
  request.files.push_back({"other.md", "# Other\n\nback to [doc](doc.md#top)\n"});
  const md2hls::ConvertResult result = md2hls::ConvertMarkdown(request);
  if (!result.ok) {
    if (result.error.empty()) __builtin_trap();  // a refusal says why
    return 0;
  }
  fuzzsupport::WriteWorkFile(workDir, "doc.hls", result.source);
  // A check only, as corvilc --check compiles it.
  compiler::CompileRequest check;
  check.mainSource = workDir + "/doc.hls";
  check.output = compiler::OutputKind::None;
  const compiler::CompileResult compiled = compiler::Compile(check);
  if (!compiled.ok || !compiled.warnings.empty()) __builtin_trap();
  return 0;
}
