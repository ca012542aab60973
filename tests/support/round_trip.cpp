#include "support/round_trip.h"

#include <stdlib.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "compiler/decompiler.h"
#include "support/golden.h"

namespace testsupport {

namespace {

std::string CorvilcPath() {
  const char* dir = std::getenv("CORVIL_BINARY_DIR");
  return std::string(dir != nullptr && *dir != '\0' ? dir : CORVIL_BINARY_DIR) + "/corvilc";
}

bool HasHelpExtension(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".hlp";
}

}  // namespace

void ExpectCompilesBack(std::string_view bytes) {
  // Tests compile the same file many times; one check per distinct file keeps this cheap.
  static std::set<std::string, std::less<>> checked;
  if (checked.find(bytes) != checked.end()) return;
  checked.emplace(bytes);
  const compiler::DecompileResult result = compiler::DecompileHelpFile(bytes);
  if (!result.helpFile) return;
  for (const compiler::DecompileProblem& p : result.problems) {
    ADD_FAILURE() << "decompiler: page " << p.page << " of " << p.category << ": " << p.what;
  }
  std::error_code ec;
  std::string pattern = (std::filesystem::temp_directory_path(ec) / "corvil-back-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr) << "mkdtemp failed";
  WriteHostFile(pattern + "/back.hls", result.source);
  const std::string command = "cd '" + pattern +
                              "' && env -u CORVIL_KEYS -u CORVIL_KEYFILE -u CORVIL_SCREEN '" +
                              CorvilcPath() + "' -q back.hls >output.txt 2>&1 </dev/null";
  const int raw = std::system(command.c_str());
  const std::string output = ReadHostFile(pattern + "/output.txt");
  const std::string again = ReadHostFile(pattern + "/back.hlp");
  std::filesystem::remove_all(pattern, ec);
  ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << output << "\n" << result.source;
  EXPECT_TRUE(again == bytes) << "the decompiled source compiles to other bytes:\n"
                              << result.source;
}

void ExpectHelpFilesCompileBack(const std::string& directory) {
  std::error_code ec;
  const auto options = std::filesystem::directory_options::skip_permission_denied;
  for (std::filesystem::recursive_directory_iterator it(directory, options, ec), end;
       !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->is_symlink(ec) || !HasHelpExtension(it->path())) continue;
    ExpectCompilesBack(ReadHostFile(it->path().string()));
  }
}

}  // namespace testsupport
