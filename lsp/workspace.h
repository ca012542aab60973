// The main sources of a folder of help sources: which file includes which (read from the
// "!INCLUDE" lines of every .hls file), so that an included file is checked as part of the
// sources that include it, and a file that nothing includes as a main source of its own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace lsp {

constexpr std::size_t maxFolderSources = 2000;  // .hls files read from one folder
// Entries looked at in one folder and below it: a folder such as / or a home directory is
// searched this far and no further.
constexpr std::size_t maxFolderEntries = 20000;

// A category or page of a source as its lines write it (memories in titles not expanded), for
// the symbols of a folder whose files no check has read.
struct FolderSymbol {
  std::string category;  // the name as written
  int page = 1;          // 1 for the !CATEGORY line, then each !PAGE line counts on
  std::string title;     // between the line's first two double quotes
  uint32_t line = 0;     // 1-based
  bool operator==(const FolderSymbol&) const = default;
};

struct SourceIncludes {
  std::vector<std::string> includes;  // host paths the file's !INCLUDE lines name
  std::vector<FolderSymbol> symbols;
  std::filesystem::file_time_type modified{};
  uintmax_t size = 0;
  bool read = false;  // the entry holds what the file said at that time and size
};

struct WorkspaceIndex {
  std::vector<std::string> folders;             // absolute host paths
  std::map<std::string, SourceIncludes> files;  // by absolute host path
};

// The host paths named by the "!INCLUDE" lines of a text (any letter case; ".hls" added to a
// name without an extension; relative names from directory, each found in any letter case).
std::vector<std::string> IncludesOf(std::string_view text, const std::string& directory);
// The categories and pages of a text, from its !CATEGORY and !PAGE lines.
std::vector<FolderSymbol> SymbolsOf(std::string_view text);
// Reads the .hls files of the folders (again only where a file changed), with the open texts in
// place of their files, and the directories of the open texts as folders too.
void ScanWorkspace(WorkspaceIndex& index, const std::map<std::string, std::string_view>& openTexts);
// The main sources that include path, directly or through other files; path itself when none
// does.
std::vector<std::string> MainSourcesOf(const WorkspaceIndex& index, const std::string& path);
// An absolute, lexically normal host path.
std::string NormalPath(std::string_view path);

}  // namespace lsp
