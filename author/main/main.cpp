// corvil: the authoring tool. Starts the platform, turns host paths on the command line into
// DOS names, finds the program's own directory (where its on-line help lives) and runs the tool.
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "author/startup.h"
#include "platform/platform.h"

namespace {

// A parameter is a host path when it holds a slash after its first character whose directory
// part exists ("docs/a.hls", "./a.hls", "/home/ann/a.hls"); "/c1:2", "/h..\x" and "/mono" stay
// options.
bool IsHostPath(const std::string& parameter) {
  const std::size_t slash = parameter.rfind('/');
  if (slash == std::string::npos || slash == 0) return false;
  const std::string directory = parameter.substr(0, slash);
  struct stat info {};
  return ::stat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string DosNameOf(const std::string& hostPath) {
  if (hostPath[0] == '/') return platform::DosPath(hostPath);
  std::string name = hostPath;
  for (char& c : name) {
    if (c == '/') c = '\\';
  }
  return name;
}

std::string ProgramDirectory() {
  char path[PATH_MAX + 1];
  const ssize_t n = ::readlink("/proc/self/exe", path, PATH_MAX);
  if (n <= 0) return {};
  std::string exe(path, static_cast<std::size_t>(n));
  const std::size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return {};
  return platform::DosPath(slash == 0 ? "/" : exe.substr(0, slash));
}

}  // namespace

int main(int argc, char** argv) {
  const platform::StartResult start = platform::StartPlatform();
  if (start != platform::StartResult::Ok) return static_cast<int>(start);
  std::vector<std::string> parameters;
  for (int i = 1; i < argc; ++i) {
    std::string parameter = argv[i];
    parameters.push_back(IsHostPath(parameter) ? DosNameOf(parameter) : parameter);
  }
  author::RunAuthor(parameters, ProgramDirectory());
}
