// The fuzz targets' shared start: the script front end, and a work directory of the process's
// own for the files each input is compiled from, memory-backed where there is one.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace fuzzsupport {

// Starts the script front end and makes the directory /dev/shm/corvil-fuzz-NAME-PID (or in
// the temporary directory without /dev/shm); its path.
inline std::string StartInWorkDirectory(std::string_view name) {
  std::string error;
  if (!platform::StartScript("", platform::ScriptEnd::ReturnEsc, error)) std::abort();
  std::error_code ec;
  std::filesystem::path base = "/dev/shm";
  if (!std::filesystem::is_directory(base, ec)) base = std::filesystem::temp_directory_path(ec);
  const std::string directory =
      (base / ("corvil-fuzz-" + std::string(name) + "-" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(directory, ec);
  return directory;
}

// Writes bytes as the file name in directory, replacing it.
inline void WriteWorkFile(const std::string& directory, const std::string& name,
                          std::string_view bytes) {
  std::ofstream out(directory + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace fuzzsupport
