// Fuzz target for the help compiler: the input is a flag byte, a main source and, after the
// first 0x1E byte, the include file INC.HLS beside it. Both passes run (with and without check
// only, with the compile window or without); every file written must open in the viewer engine,
// every page must fetch and draw, and the same compile into memory gives the same bytes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "compiler/compile.h"
#include "compiler/compile_window.h"
#include "console/screen.h"
#include "fuzz/support/work_dir.h"
#include "platform/platform.h"
#include "viewer/help_format.h"
#include "viewer/viewer.h"

namespace {

std::string workDir;

void Setup() {
  workDir = fuzzsupport::StartInWorkDirectory("compiler");
}

void CheckCompiledFile(std::string name) {
  viewer::OpenHelpFile(name);
  viewer::ViewerEngine& engine = viewer::Engine();
  if (!engine.helpFileOpen) __builtin_trap();  // a written file must be a valid help file
  console::SaveScreen();
  for (uint16_t page = 1; page <= engine.pageCount; ++page) {
    uint32_t length = 0;
    viewer::FetchPage(page, length);
    if (engine.readError) __builtin_trap();
    int category = viewer::CategoryOfPage(engine.firstPage, engine.categoryCount, page);
    engine.navigation.currentCategory = static_cast<uint8_t>(category);
    engine.navigation.categoryPage[static_cast<std::size_t>(category)] = page;
    viewer::RunViewer(255, {});
  }
  viewer::CloseHelpFile();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static bool ready = false;
  if (!ready) {
    Setup();
    ready = true;
  }
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::size_t split = rest.find('\x1e');
  std::string_view main = rest.substr(0, split);
  std::string_view include =
      split == std::string_view::npos ? std::string_view() : rest.substr(split + 1);
  fuzzsupport::WriteWorkFile(workDir, "f.hls", main);
  fuzzsupport::WriteWorkFile(workDir, "inc.hls", include);
  std::error_code ec;
  std::filesystem::remove(workDir + "/f.hlp", ec);

  console::ResetConsole();
  viewer::ResetViewer();
  compiler::CompileRequest request;
  request.mainSource = workDir + "/f.hls";
  compiler::CompileWindow window;
  if ((flags & 2) != 0) request.progress = &window;
  const bool checkOnly = (flags & 1) != 0;
  request.output = checkOnly ? compiler::OutputKind::None : compiler::OutputKind::File;
  const compiler::CompileResult result = compiler::Compile(request);
  const bool written = std::filesystem::exists(workDir + "/f.hlp", ec);
  if (!result.ok || checkOnly) {
    if (written) __builtin_trap();  // no output file on a failure or a check
  } else {
    if (!written) __builtin_trap();
    CheckCompiledFile(result.outputDosName);
    // The same compile into memory: the same bytes, and no file touched.
    compiler::CompileRequest inMemory = request;
    inMemory.progress = nullptr;
    inMemory.output = compiler::OutputKind::Memory;
    const compiler::CompileResult again = compiler::Compile(inMemory);
    std::ifstream file(workDir + "/f.hlp", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    if (!again.ok || again.bytes != bytes) __builtin_trap();
  }
  if (platform::OpenFileCount() != 0) __builtin_trap();
  return 0;
}
