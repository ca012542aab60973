// Fuzz target for the help compiler: the input is a flag byte, a main source and, after the
// first 0x1E byte, the include file INC.HLS beside it. Both passes run (with and without check
// only); every file written must open in the viewer engine, and every page must fetch and draw.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "compiler/compiler.h"
#include "console/screen.h"
#include "platform/platform.h"
#include "viewer/help_format.h"
#include "viewer/viewer.h"

namespace {

std::string workDir;

void WriteFile(const std::string& name, std::string_view bytes) {
  std::ofstream out(workDir + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void Setup() {
  std::string error;
  if (!platform::StartScript("", platform::ScriptEnd::ReturnEsc, error)) std::abort();
  std::error_code ec;
  // Memory-backed when there is one: every compile forces its output to the disk.
  std::filesystem::path base = "/dev/shm";
  if (!std::filesystem::is_directory(base, ec)) base = std::filesystem::temp_directory_path(ec);
  workDir = (base / ("corvil-fuzz-compiler-" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(workDir, ec);
}

void CheckCompiledFile() {
  std::string name = compiler::Compiler().runFileName;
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
  WriteFile("f.hls", main);
  WriteFile("inc.hls", include);
  std::error_code ec;
  std::filesystem::remove(workDir + "/f.hlp", ec);

  // Includes are found in the current directory: work there for this input only, so that
  // the fuzzer's own relative paths stay valid.
  const std::filesystem::path before = std::filesystem::current_path(ec);
  std::filesystem::current_path(workDir, ec);
  console::ResetConsole();
  viewer::ResetViewer();
  compiler::ResetCompiler();
  compiler::SetInteractive((flags & 2) != 0);
  const bool checkOnly = (flags & 1) != 0;
  std::string errorText;
  uint8_t errorCode = 0;
  compiler::CompileHelpSource("F.HLS", errorText, errorCode, checkOnly);
  const bool written = std::filesystem::exists(workDir + "/f.hlp", ec);
  if (errorCode != 0 || checkOnly) {
    if (written) __builtin_trap();  // no output file on a failure or a check
  } else {
    if (!written) __builtin_trap();
    CheckCompiledFile();
  }
  if (platform::OpenFileCount() != 0) __builtin_trap();
  std::filesystem::current_path(before, ec);
  return 0;
}
