#include "support/round_trip.h"

#include <cctype>
#include <filesystem>
#include <set>

#include "compiler/decompiler.h"
#include "support/golden.h"
#include "support/run_program.h"

namespace testsupport {

namespace {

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
  // Entered before the check, so bytes that fail are reported once and not again by each later
  // walk over the same directory.
  checked.emplace(bytes);
  const compiler::DecompileResult result = compiler::DecompileHelpFile(bytes);
  if (!result.helpFile) return;
  for (const compiler::DecompileProblem& p : result.problems) {
    ADD_FAILURE() << "decompiler: page " << p.page << " of " << p.category << ": " << p.what;
  }
  const std::string directory = UniqueDirectory(TemporaryBase(), "corvil-back");
  ASSERT_FALSE(directory.empty());
  WriteHostFile(directory + "/back.hls", result.source);
  ProgramOptions options;
  options.directory = directory;
  options.unset = {"CORVIL_KEYS", "CORVIL_KEYFILE", "CORVIL_SCREEN"};
  options.errorIntoOutput = true;
  const ProgramRun run = RunProgram({BuiltProgram("corvilc"), "-q", "back.hls"}, options);
  const std::string again = ReadHostFile(directory + "/back.hlp");
  // Removed before the assertions, because a failing ASSERT returns from here at once.
  std::error_code ec;
  std::filesystem::remove_all(directory, ec);
  ASSERT_EQ(run.status, 0) << run.output << "\n" << result.source;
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
