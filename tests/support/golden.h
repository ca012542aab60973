// Golden screens and other shared test helpers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// Compares one or more screen dumps (the platform's dump format, concatenated) with the golden
// file tests/golden/<name>.txt; the FreshDirectory names of the current test in them are read as
// their stable names first. The golden shows each text row between bars so that trailing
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

// A new, empty directory <base>/<stem>-<suffix> that no other test or run shares: the suffix is
// randomLength random lower-case letters and digits, and the directory is made exclusively (a
// name that exists is never reused). Empty, with the test failed, when none can be made.
std::string UniqueDirectory(const std::string& base, std::string_view stem,
                            std::size_t randomLength = 6);
// Where temporary files go: $TMPDIR when set, else /tmp.
std::string TemporaryBase();

// A new, empty directory of the current test's own, /tmp/<stem>-<suffix>, removed with
// everything in it when the test ends. Screens show such paths, so the suffix is as long as the
// test's mark (a number from its name), and MatchesGolden reads the directory as
// <stem>-<mark>: the screens stay the same from run to run. Always under /tmp, whatever TMPDIR
// says, so that a path on a screen is as long as in the golden file.
std::string FreshDirectory(std::string_view stem);

// A fresh temporary directory (UniqueDirectory under TemporaryBase), made the current directory
// until LeaveTempDir, which removes it with everything in it.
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
