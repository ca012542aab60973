// The include graph of a folder's help sources.
#include "lsp/workspace.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "compiler/language.h"

namespace lsp {

namespace fs = std::filesystem;

namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
  return compiler::Capitals(a) == compiler::Capitals(b);
}

// The entry of directory whose name is name: an exact match, else one in another letter case.
std::string FindEntry(const fs::path& directory, const std::string& name) {
  // The exact name is probed first so that it wins over entries that differ only in case. If the
  // directory cannot be opened, error is set, the walk below does not start and the last return
  // applies.
  std::error_code error;
  if (fs::exists(directory / name, error)) return (directory / name).string();
  for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    const std::string entry = it->path().filename().string();
    if (EqualNoCase(entry, name)) return it->path().string();
  }
  // A name with no entry still makes a path, so the include graph keeps an edge to a file that
  // does not exist.
  return (directory / name).string();
}

bool IsSource(const fs::path& path) {
  return EqualNoCase(path.extension().string(), ".hls");
}

bool ReadFile(const fs::path& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  text = std::move(bytes).str();
  return true;
}

}  // namespace

// The strings made here are the keys that join the graph: an include and a scanned file meet only
// when both give the same text, as "/h/sub/../a.hls" and "/h/a.hls" do. The work is on the text
// alone, so symbolic links are not resolved. ScanWorkspace compares the keys of openTexts as they
// come, so they must already have this form.
std::string NormalPath(std::string_view path) {
  std::error_code error;
  fs::path absolute = fs::absolute(fs::path(path), error);
  if (error) absolute = fs::path(path);
  fs::path normal = absolute.lexically_normal();
  // A directory named with a trailing slash ("/a/b/") is the same as without it.
  if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
  return normal.string();
}

std::vector<std::string> IncludesOf(std::string_view text, const std::string& directory) {
  std::vector<std::string> includes;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    // After a last line without a line feed this is one past the size, which ends the loop.
    at = end + 1;
    if (line.size() < 8 || line[0] != '!' || !EqualNoCase(line.substr(0, 8), "!INCLUDE")) {
      continue;
    }
    line.remove_prefix(8);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    // Stopping at '\r' as well keeps the line end of a CR LF file out of the name.
    std::string name(line.substr(0, line.find_first_of(" \r")));
    if (name.empty()) continue;
    // To a POSIX host a backslash is an ordinary character of a name, so this must come before the
    // path is split. With directory "/h", "!INCLUDE sub\menu" becomes "sub/menu", then
    // "sub/menu.hls", then "/h/sub/menu.hls".
    std::replace(name.begin(), name.end(), '\\', '/');
    fs::path named(name);
    if (!named.has_extension()) named += ".hls";
    const fs::path full = named.is_absolute() ? named : fs::path(directory) / named;
    includes.push_back(NormalPath(FindEntry(full.parent_path(), full.filename().string())));
  }
  return includes;
}

std::vector<FolderSymbol> SymbolsOf(std::string_view text) {
  std::vector<FolderSymbol> symbols;
  uint32_t number = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const compiler::LineKind kind = compiler::ClassifyLine(line);
    if (kind != compiler::LineKind::Category && kind != compiler::LineKind::Page) continue;
    // A page takes its category from the symbol before it, so one ahead of the first category is
    // dropped; back() below relies on the list not being empty.
    if (kind == compiler::LineKind::Page && symbols.empty()) continue;
    FolderSymbol symbol;
    symbol.line = number;
    std::string_view rest = line;
    if (kind == compiler::LineKind::Category) {
      const std::size_t equals = line.find('=');
      // Without an equals sign from is the end of the line, which leaves both the category and the
      // title empty.
      std::size_t from = equals == std::string_view::npos ? line.size() : equals + 1;
      while (from < line.size() && line[from] == ' ') ++from;
      // After the equals sign, the text Files "All files" gives the category Files and leaves the
      // quoted part in rest for the title.
      const std::size_t nameEnd = std::min(line.find(' ', from), line.size());
      symbol.category = std::string(line.substr(from, nameEnd - from));
      rest = line.substr(nameEnd);
    } else {
      symbol.category = symbols.back().category;
      // The category's own symbol is page 1, so its first !PAGE line becomes 2 and the next 3; a
      // new category starts again at 1.
      symbol.page = symbols.back().page + 1;
    }
    const std::size_t open = rest.find('"');
    if (open != std::string_view::npos) {
      // A title with no closing quote runs to the end of the line.
      const std::size_t close = rest.find('"', open + 1);
      symbol.title = std::string(rest.substr(
          open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1));
    }
    symbols.push_back(std::move(symbol));
  }
  return symbols;
}

void ScanWorkspace(WorkspaceIndex& index,
                   const std::map<std::string, std::string_view>& openTexts) {
  std::set<std::string> folders(index.folders.begin(), index.folders.end());
  for (const auto& [path, text] : openTexts) folders.insert(fs::path(path).parent_path().string());
  std::set<std::string> seen;
  for (const std::string& folder : folders) {
    std::error_code error;
    // Both limits apply to each folder separately. visited counts entries of every kind, so a
    // large tree with few sources also comes to an end.
    std::size_t count = 0, visited = 0;
    for (fs::recursive_directory_iterator
             it(folder, fs::directory_options::skip_permission_denied, error),
         end;
         !error && it != end && count < maxFolderSources && visited < maxFolderEntries;
         it.increment(error)) {
      ++visited;
      // The folder's own entries have depth 0. Directories at depth 8 are still entered and those
      // at depth 9 are not, so the deepest files found are at depth 9.
      if (it.depth() > 8) it.disable_recursion_pending();
      if (!it->is_regular_file(error) || !IsSource(it->path())) continue;
      ++count;
      const std::string path = NormalPath(it->path().string());
      // Folders may overlap, so seen keeps a file from being handled twice. Open texts are left to
      // the loop after this one.
      if (openTexts.contains(path) || !seen.insert(path).second) continue;
      const auto modified = it->last_write_time(error);
      const uintmax_t size = it->file_size(error);
      SourceIncludes& entry = index.files[path];
      // read is part of the test because a new entry, or one left by an open text, holds nothing
      // taken from the disk.
      if (entry.modified == modified && entry.size == size && entry.read) continue;
      std::string text;
      // The path is already in seen, so a file that cannot be read keeps its entry, and its old
      // time and size make the next scan try again.
      if (!ReadFile(path, text)) continue;
      entry = {IncludesOf(text, fs::path(path).parent_path().string()), SymbolsOf(text), modified,
               size, true};
    }
  }
  for (const auto& [path, text] : openTexts) {
    // With read false, the file is read from disk again once its text is no longer open.
    index.files[path] = {IncludesOf(text, fs::path(path).parent_path().string()), {}, {}, 0, false};
    // Without this the clean-up below would drop the entries just stored.
    seen.insert(path);
  }
  // Files gone from the folders are forgotten.
  std::erase_if(index.files, [&seen](const auto& entry) { return !seen.contains(entry.first); });
}

std::vector<std::string> MainSourcesOf(const WorkspaceIndex& index, const std::string& path) {
  // The edges turned round: for each included file, the files that name it. A file missing from
  // the keys is included by nothing.
  std::map<std::string, std::vector<std::string>> includedBy;
  for (const auto& [file, entry] : index.files) {
    for (const std::string& included : entry.includes) includedBy[included].push_back(file);
  }
  // Up the graph from path to the files that nothing includes.
  std::vector<std::string> mains;
  // Marking files when they are queued makes cycles end and lists a main source once, even when
  // several routes lead to it. If a includes b and b includes c, the walk from c goes through b
  // and returns only a.
  std::set<std::string> visited{path};
  std::vector<std::string> work{path};
  while (!work.empty()) {
    const std::string file = work.back();
    work.pop_back();
    const auto found = includedBy.find(file);
    if (found == includedBy.end()) {
      if (file != path || mains.empty()) mains.push_back(file);
      continue;
    }
    for (const std::string& parent : found->second) {
      if (visited.insert(parent).second) work.push_back(parent);
    }
  }
  // A file that only a cycle includes is a main source itself.
  if (mains.empty()) mains.push_back(path);
  // Sorting makes the result independent of the order of the walk.
  std::sort(mains.begin(), mains.end());
  return mains;
}

}  // namespace lsp
