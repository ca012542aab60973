// Golden screens and other shared test helpers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// Compares one or more screen dumps (the platform's dump format, concatenated) with the golden
// file tests/golden/<name>.txt. The golden shows each text row between bars so that trailing
// blanks are visible. A missing golden fails; CORVIL_UPDATE_GOLDEN=1 writes it instead (review
// every such rewrite as a diff). On a mismatch the actual screens are written beside the golden
// as <name>.actual.txt and the differing rows are printed.
::testing::AssertionResult MatchesGolden(std::string_view name, std::string_view dumps);

// The current video memory as a dump.
std::string ScreenNow();

// The text of one screen row (1-based) of the current video memory, as code-page-437 bytes.
std::string ScreenRowText(int row);
// The attribute of the cell at (column, row), 1-based.
uint8_t ScreenAttr(int column, int row);

// Starts the in-process script front end with keys; a bad script fails the test. Further reads
// after the script give Esc (see platform::ScriptEnd::ReturnEsc).
void StartKeys(std::string_view keys, bool monochrome = false);

// A fresh temporary directory, made the current directory while the object lives; removed with
// everything in it at the end.
struct TempDir {
  std::string path;     // host path
  std::string oldPath;  // the current directory before
};
TempDir EnterTempDir();
void LeaveTempDir(TempDir& dir);

// Whole-file helpers on host paths.
std::string ReadHostFile(const std::string& path);
void WriteHostFile(const std::string& path, std::string_view bytes);

// Hex text of bytes, 16 per line, for readable comparisons of binary files.
std::string HexLines(std::string_view bytes);

}  // namespace testsupport
