// Golden screen comparison, key script start and temporary directories for tests.
#include "support/golden.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/platform.h"

namespace testsupport {
namespace {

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

// Puts the text rows of each dump between bars; "--", attribute rows and "==" stay as they are.
std::string ToGoldenForm(std::string_view dumps) {
  std::string out;
  bool inText = true;
  for (const std::string& line : SplitLines(dumps)) {
    if (line == "--") {
      inText = false;
      out += line + "\n";
    } else if (line == "==") {
      inText = true;
      out += line + "\n";
    } else if (inText) {
      out += "|" + line + "|\n";
    } else {
      out += line + "\n";
    }
  }
  return out;
}

}  // namespace

::testing::AssertionResult MatchesGolden(std::string_view name, std::string_view dumps) {
  const std::string path = std::string(CORVIL_SOURCE_DIR) + "/tests/golden/" + std::string(name) + ".txt";
  const std::string actual = ToGoldenForm(dumps);
  const char* update = std::getenv("CORVIL_UPDATE_GOLDEN");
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
  const std::string expected = ReadHostFile(path);
  if (expected == actual) return ::testing::AssertionSuccess();
  WriteHostFile(path + ".actual.txt", actual);
  auto failure = ::testing::AssertionFailure();
  failure << "screen differs from " << path << "\n";
  const auto want = SplitLines(expected);
  const auto got = SplitLines(actual);
  const std::size_t n = std::max(want.size(), got.size());
  int shown = 0;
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

std::string ScreenNow() { return platform::FormatScreenDump(); }

std::string ScreenRowText(int row) {
  const uint8_t* video = platform::VideoMemory();
  std::string text;
  for (int column = 1; column <= platform::screenColumns; ++column) {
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
  ASSERT_TRUE(ok) << error;
}

TempDir EnterTempDir() {
  TempDir dir;
  std::error_code ec;
  dir.oldPath = std::filesystem::current_path(ec).string();
  std::string pattern = (std::filesystem::temp_directory_path(ec) / "corvil-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp failed";
    return dir;
  }
  dir.path = pattern;
  std::filesystem::current_path(dir.path, ec);
  return dir;
}

void LeaveTempDir(TempDir& dir) {
  std::error_code ec;
  if (!dir.oldPath.empty()) std::filesystem::current_path(dir.oldPath, ec);
  if (!dir.path.empty()) std::filesystem::remove_all(dir.path, ec);
  dir.path.clear();
}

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
    std::snprintf(cell, sizeof cell, "%02X", static_cast<unsigned>(static_cast<uint8_t>(bytes[i])));
    out += cell;
    out += (i % 16 == 15 || i + 1 == bytes.size()) ? "\n" : " ";
  }
  return out;
}

}  // namespace testsupport
