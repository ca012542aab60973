// Golden screen comparison, key script start and temporary directories for tests.
#include "support/golden.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/platform.h"
#include "support/golden_form.h"

namespace testsupport {
namespace {

// The final line feed ends the last line and opens no empty one after it: "a\n\nb\n" gives "a", ""
// and "b". The lines are copies, so they do not depend on text staying alive.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// A FreshDirectory of the current test: its host path, its last component and the stable name
// that component has on golden screens.
struct FreshEntry {
  std::string path;
  std::string name;
  std::string stableName;
};

// The FreshDirectory entries of the test that runs; removed when it ends.
std::vector<FreshEntry> freshDirectories;

// Errors go into ec and are dropped. Clearing the list makes a second call harmless, which matters
// because both listener events below end up here.
void RemoveFreshDirectories() {
  std::error_code ec;
  for (const FreshEntry& entry : freshDirectories) std::filesystem::remove_all(entry.path, ec);
  freshDirectories.clear();
}

// The end of the program also empties the list, for a directory made after the last test has
// ended.
class FreshDirectoryRemover : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override { RemoveFreshDirectories(); }
  void OnTestProgramEnd(const ::testing::UnitTest&) override { RemoveFreshDirectories(); }
};

// The current test's mark: a number from its name, up to five digits.
std::string TestMark() {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  if (test == nullptr) return "00000";
  uint32_t mark = 5381;
  // The sum wraps modulo 2^32, which is well defined for unsigned arithmetic. A test named "A"
  // gives 5381 * 33 + 65 = 177638, so its mark is "77638". Small remainders are not padded.
  for (const char* c = test->name(); *c != '\0'; ++c) mark = mark * 33 + static_cast<uint8_t>(*c);
  return std::to_string(mark % 100000);
}

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so a replacement that contains from is not
  // replaced again. from must not be empty, since an empty string matches at every position.
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
}

// The dumps with each fresh directory's name, as the host has it and as DOS shows it, written
// as its stable name.
std::string WithStableNames(std::string_view dumps) {
  std::string text(dumps);
  for (const FreshEntry& entry : freshDirectories) {
    ReplaceAll(text, entry.name, entry.stableName);
    ReplaceAll(text, Upper(entry.name), Upper(entry.stableName));
  }
  return text;
}

}  // namespace

::testing::AssertionResult MatchesGolden(std::string_view name, std::string_view dumps) {
  const std::string path =
      std::string(CORVIL_SOURCE_DIR) + "/tests/golden/" + std::string(name) + ".txt";
  const std::string actual = GoldenForm(WithStableNames(dumps));
  const char* update = std::getenv("CORVIL_UPDATE_GOLDEN");
  // Only the exact value 1 rewrites the golden, and the test then passes without a comparison.
  if (update != nullptr && std::string_view(update) == "1") {
    WriteHostFile(path, actual);
    return ::testing::AssertionSuccess();
  }
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    WriteHostFile(path + ".actual.txt", actual);
    return ::testing::AssertionFailure()
           << "missing golden " << path << " (actual written to " << path << ".actual.txt)";
  }
  const std::string expected = FromHexGolden(ReadHostFile(path));
  // The whole texts decide the result; the line lists below only explain a difference. A missing
  // last line feed alone therefore fails with no line listed.
  if (expected == actual) return ::testing::AssertionSuccess();
  WriteHostFile(path + ".actual.txt", actual);
  auto failure = ::testing::AssertionFailure();
  failure << "screen differs from " << path << "\n";
  const auto want = SplitLines(expected);
  const auto got = SplitLines(actual);
  const std::size_t n = std::max(want.size(), got.size());
  int shown = 0;
  // The limit counts differing lines, not lines looked at, so a late difference is still reached.
  for (std::size_t i = 0; i < n && shown < 40; ++i) {
    const std::string w = i < want.size() ? want[i] : "<none>";
    const std::string g = i < got.size() ? got[i] : "<none>";
    if (w != g) {
      failure << "line " << (i + 1) << "\n  want " << w << "\n  got  " << g << "\n";
      ++shown;
    }
  }
  return failure;
}

std::string ScreenNow() {
  return platform::FormatScreenDump();
}

std::string ScreenRowText(int row) {
  const uint8_t* video = platform::VideoMemory();
  std::string text;
  for (int column = 1; column <= platform::screenColumns; ++column) {
    // A row takes 160 bytes, two per cell: the character, then its attribute. Column 3 of row 2
    // has its character at 160 + 4 = 164 and its attribute at 165.
    text.push_back(static_cast<char>(video[(row - 1) * 160 + (column - 1) * 2]));
  }
  return text;
}

uint8_t ScreenAttr(int column, int row) {
  return platform::VideoMemory()[(row - 1) * 160 + (column - 1) * 2 + 1];
}

void StartKeys(std::string_view keys, bool monochrome) {
  std::string error;
  const bool ok = platform::StartScript(keys, platform::ScriptEnd::ReturnEsc, error, monochrome);
  // ASSERT_TRUE returns from this function only, so the calling test runs on after a bad script
  // unless it checks for the fatal failure itself.
  ASSERT_TRUE(ok) << error;
}

std::string UniqueDirectory(const std::string& base, std::string_view stem,
                            std::size_t randomLength) {
  static constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device device;
  std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::string path = base + "/" + std::string(stem) + "-";
    for (std::size_t i = 0; i < randomLength; ++i) path += letters[pick(device)];
    // mkdir tests for the name and claims it in one step, so two processes cannot both get it.
    // Only a taken name leads to another attempt; any other error would recur and ends the search.
    // base must exist already, as only the last component is made.
    if (::mkdir(path.c_str(), 0700) == 0) return path;
    if (errno != EEXIST) {
      ADD_FAILURE() << "cannot make " << path << ": " << std::strerror(errno);
      return "";
    }
  }
  ADD_FAILURE() << "no free name for a directory " << base << "/" << stem << "-...";
  return "";
}

std::string TemporaryBase() {
  const char* base = std::getenv("TMPDIR");
  return base != nullptr && *base != '\0' ? base : "/tmp";
}

std::string FreshDirectory(std::string_view stem) {
  static bool removerInstalled = false;
  // The listener is appended once per process, and googletest owns it from then on.
  if (!removerInstalled) {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshDirectoryRemover);
    removerInstalled = true;
  }
  const std::string mark = TestMark();
  // The random suffix is as long as the mark, so putting the stable name in place of the real one
  // shifts no column on a screen. With stem "help" and mark "4711", "/tmp/help-x7k2" is read as
  // "/tmp/help-4711".
  std::string path = UniqueDirectory("/tmp", stem, mark.size());
  if (!path.empty()) {
    freshDirectories.push_back(
        {path, path.substr(path.rfind('/') + 1), std::string(stem) + "-" + mark});
  }
  return path;
}

TempDir EnterTempDir() {
  TempDir dir;
  std::error_code ec;
  dir.oldPath = std::filesystem::current_path(ec).string();
  dir.path = UniqueDirectory(TemporaryBase(), "corvil-test");
  // Without a new directory the current one stays as it was, and path is left empty for the caller
  // to see.
  if (!dir.path.empty()) std::filesystem::current_path(dir.path, ec);
  return dir;
}

void LeaveTempDir(TempDir& dir) {
  std::error_code ec;
  // The process leaves the directory before it is removed, so that it does not stand in a deleted
  // one.
  if (!dir.oldPath.empty()) std::filesystem::current_path(dir.oldPath, ec);
  if (!dir.path.empty()) std::filesystem::remove_all(dir.path, ec);
  dir.path.clear();
}

// A file that cannot be opened reads as an empty string, just like an empty file. RunProgram
// relies on this for captures that a run did not create.
std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteHostFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string HexLines(std::string_view bytes) {
  std::string out;
  char cell[4];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // The cast through uint8_t keeps bytes from 80 up from being sign-extended: E9 prints as "E9",
    // not "FFFFFFE9", and fits the cell.
    std::snprintf(cell, sizeof cell, "%02X", static_cast<unsigned>(static_cast<uint8_t>(bytes[i])));
    out += cell;
    out += (i % 16 == 15 || i + 1 == bytes.size()) ? "\n" : " ";
  }
  return out;
}

}  // namespace testsupport
