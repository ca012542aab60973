// Language features from a compile's result and the source texts.
#include "lsp/analysis.h"

#include <algorithm>
#include <array>
#include <set>
#include <tuple>

#include "compiler/language.h"
#include "editor/directive_help.h"
#include "lsp/source_scan.h"
#include "lsp/text_features.h"
#include "platform/codepage.h"

namespace lsp {

namespace {

using compiler::SourceSpot;

// Answers an editor's requests about help sources (diagnostics, definitions, references, symbols,
// completion, hover, rename, quick fixes, inlay hints) as JSON drawn from a compile result and the
// current texts. Requests made at a cursor mostly go through PlaceOf, which turns an editor
// position into a 1-based line and a byte column, and SymbolAt, which finds what the result
// records there; RangeOfSpot converts back for the reply. The AnalysisContext supplies the result,
// the texts, the URIs and the position encoding, and is only read. Text and result can differ in
// age and a text can be absent, so helpers check lines before cutting names out of them.
enum class SymbolKind : uint8_t { None = 0, Category, Memory, Define, Include };

// What stands at a place: the thing, and the span of its name there.
struct SymbolRef {
  // Stays None for a link to SPECIAL, although nameSpot and special are then filled; test special
  // first where the difference matters.
  SymbolKind kind = SymbolKind::None;
  // Meaningful only when kind is not None, and only with the same compile result it was found in.
  std::size_t index = 0;  // into categories, memories, defines or includes
  SourceSpot nameSpot;
  int page = 0;          // a link's page (0: the remembered page)
  bool special = false;  // a link to SPECIAL
};

// ASCII only and independent of the locale: a byte of 0x80 or above ends a name.
bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Strips blanks at both ends but leaves tabs and other control characters.
std::string Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

std::string_view SpotLine(const AnalysisContext& context, const SourceSpot& spot) {
  const LineText* text = context.textOf(spot.hostPath);
  if (text == nullptr || spot.line == 0) return {};
  return LineAt(*text, spot.line - 1);
}

Range RangeOfSpot(const AnalysisContext& context, const SourceSpot& spot) {
  const LineText* text = context.textOf(spot.hostPath);
  if (text == nullptr) {
    // Without the text, byte columns cannot be converted and are passed on as character offsets,
    // which is exact for ASCII lines. The end is kept from falling before the start.
    const uint32_t line = spot.line > 0 ? spot.line - 1 : 0;
    return {{line, spot.column}, {line, std::max(spot.column, spot.endColumn)}};
  }
  return SpotRange(*text, spot.line, spot.column, spot.endColumn, context.encoding);
}

Json LocationJson(const AnalysisContext& context, const SourceSpot& spot) {
  return Json::Object()
      .Set("uri", context.uriOf(spot.hostPath))
      .Set("range", RangeJson(RangeOfSpot(context, spot)));
}

// The span is half open: for columns 5 to 9, column 9 matches only with endInclusive. Names use
// that form so that a cursor just behind the last letter still finds them; links do not, so a
// cursor between two adjoining links belongs to the second.
bool Holds(const SourceSpot& spot, const std::string& path, uint32_t line, uint32_t column,
           bool endInclusive) {
  if (spot.line != line || spot.hostPath != path || column < spot.column) return false;
  return endInclusive ? column <= spot.endColumn : column < spot.endColumn;
}

// The span of the category name at the start of a link's target.
SourceSpot LinkNameSpot(const AnalysisContext& context, const compiler::LinkInfo& link) {
  // Narrows the target to its leading name characters: a target "Keys:2" at column 10 gives 10 to
  // 14, stopping at the colon. A rename thus leaves the page number alone.
  SourceSpot spot = link.targetSpot;
  const std::string_view line = SpotLine(context, spot);
  uint32_t end = spot.column;
  while (end < line.size() && end < spot.endColumn && IsNameChar(line[end])) ++end;
  // With no line to scan, the length comes from the name the compiler recorded.
  if (line.empty()) end = spot.column + static_cast<uint32_t>(link.targetName.size());
  spot.endColumn = end;
  return spot;
}

// Line (1-based) and byte column of a position in path.
bool PlaceOf(const AnalysisContext& context, const std::string& path, Position position,
             uint32_t& line, uint32_t& column) {
  const LineText* text = context.textOf(path);
  if (text == nullptr) return false;
  line = position.line + 1;
  // The editor counts in units of the agreed encoding, the compiler in bytes: a two-byte UTF-8
  // letter before the cursor is one UTF-16 unit but moves the byte column by two.
  column = static_cast<uint32_t>(
      BytesOfUnits(LineAt(*text, position.line), position.character, context.encoding));
  return true;
}

// The first match wins, in the order links, category lines, text memories, defines, includes. A
// cursor anywhere in a link resolves to the category it leads to, while nameSpot covers just the
// name in its target. A missing result or text gives kind None.
SymbolRef SymbolAt(const AnalysisContext& context, const std::string& path, Position position) {
  SymbolRef found;
  uint32_t line = 0, column = 0;
  const compiler::CompileResult* result = context.result;
  if (result == nullptr || !PlaceOf(context, path, position, line, column)) return found;
  for (const compiler::LinkInfo& link : result->links) {
    if (!Holds(link.spot, path, line, column, false)) continue;
    found.nameSpot = LinkNameSpot(context, link);
    found.page = link.targetPage;
    // Leaves kind at None, so lookups that need a category answer nothing, while special lets
    // PrepareRename give its own refusal.
    if (link.targetCategory < 0 || link.specialCode >= 0) {
      found.special = true;
      return found;
    }
    // A compile that stopped at an error knows the names of later categories, not their tables.
    if (static_cast<std::size_t>(link.targetCategory) >= result->categories.size()) return found;
    found.kind = SymbolKind::Category;
    found.index = static_cast<std::size_t>(link.targetCategory);
    return found;
  }
  for (std::size_t i = 0; i < result->categories.size(); ++i) {
    if (Holds(result->categories[i].spot, path, line, column, true)) {
      return {SymbolKind::Category, i, result->categories[i].spot, 0, false};
    }
  }
  // Looks through definitions and uses alike, so a cursor on either finds the same symbol;
  // nameSpot is the span that was hit.
  const auto inSymbols = [&](const std::vector<compiler::SymbolInfo>& symbols, SymbolKind kind) {
    for (std::size_t i = 0; i < symbols.size(); ++i) {
      for (const auto* spots : {&symbols[i].definitions, &symbols[i].uses}) {
        for (const SourceSpot& spot : *spots) {
          if (Holds(spot, path, line, column, true)) {
            found = {kind, i, spot, 0, false};
            return true;
          }
        }
      }
    }
    return false;
  };
  if (inSymbols(result->memories, SymbolKind::Memory)) return found;
  if (inSymbols(result->defines, SymbolKind::Define)) return found;
  for (std::size_t i = 0; i < result->includes.size(); ++i) {
    if (Holds(result->includes[i].spot, path, line, column, true)) {
      return {SymbolKind::Include, i, result->includes[i].spot, 0, false};
    }
  }
  return found;
}

// Pages count from 1. Page 0 and a page past the end both give the first one: page 3 of a two-page
// category is page 1. Null is returned only when there are no pages, and the pointer is into
// category.
const compiler::PageInfo* TargetPage(const compiler::CategoryInfo& category, int page) {
  if (category.pages.empty()) return nullptr;
  const auto index = static_cast<std::size_t>(page > 0 ? page - 1 : 0);
  return index < category.pages.size() ? &category.pages[index] : &category.pages.front();
}

// The category's name as its !CATEGORY line writes it.
// The name of a !CATEGORY line as written: after "=" and blanks, up to the next blank.
std::string_view NameOnCategoryLine(std::string_view line) {
  // For "!CATEGORY = Keys 2" this gives "Keys". Without a further blank, find returns npos and min
  // cuts at the line's end; nothing after "=" gives an empty name.
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return {};
  std::size_t from = equals + 1;
  while (from < line.size() && line[from] == ' ') ++from;
  const std::size_t end = std::min(line.find(' ', from), line.size());
  return line.substr(from, end - from);
}

// The category's name as its !CATEGORY line writes it. A result of an earlier text may name
// a line that has moved since: then the name is looked for in the file as it is now.
std::string WrittenName(const AnalysisContext& context, const compiler::CategoryInfo& category) {
  const std::string_view line = SpotLine(context, category.spot);
  // The span dates from the compile and the line from now. The bounds check keeps substr within a
  // line that has become shorter, and the comparison in capitals proves that the span still covers
  // this name.
  if (category.spot.endColumn > category.spot.column && category.spot.endColumn <= line.size()) {
    const std::string_view name =
        line.substr(category.spot.column, category.spot.endColumn - category.spot.column);
    if (compiler::Capitals(name) == category.name) return CleanText(name);
  }
  if (const LineText* text = context.textOf(category.spot.hostPath)) {
    for (uint32_t index = 0; index < text->lineStarts.size(); ++index) {
      const std::string_view other = LineAt(*text, index);
      if (compiler::ClassifyLine(other) != compiler::LineKind::Category) continue;
      const std::string_view name = NameOnCategoryLine(other);
      if (compiler::Capitals(name) == category.name) return CleanText(name);
    }
  }
  // Reached when no present line carries the name; the compiler's spelling in capitals stands in.
  return category.name;
}

// "Keys:1 Esc leaves": where a link leads.
std::string PageLabel(const AnalysisContext& context, const compiler::CategoryInfo& category,
                      int page) {
  // With page 0 the label shows the number of the first page, and a category without pages gets
  // ":1" and no title.
  const compiler::PageInfo* target = TargetPage(category, page);
  std::string label =
      WrittenName(context, category) + ":" + std::to_string(target != nullptr ? target->number : 1);
  const std::string title = target != nullptr ? Trimmed(CleanText(target->title)) : "";
  if (!title.empty()) label += " " + title;
  return label;
}

void AddSpots(const AnalysisContext& context, const std::vector<SourceSpot>& spots, Json& out) {
  for (const SourceSpot& spot : spots) out.Push(LocationJson(context, spot));
}

// The first text lines of a page as the reader sees them.
std::vector<std::string> FirstLines(const AnalysisContext& context, const SourceSpot& pageSpot,
                                    std::size_t count) {
  std::vector<std::string> lines;
  const LineText* text = context.textOf(pageSpot.hostPath);
  if (text == nullptr || context.result == nullptr) return lines;
  // Memories are gathered from every file the compile read, since a page may use one that another
  // file defines.
  std::map<std::string, std::string> memories;
  for (const compiler::SourceFileRead& file : context.result->files) {
    if (const LineText* source = context.textOf(file.hostPath)) CollectMemories(*source, memories);
  }
  for (uint32_t index = pageSpot.line; index < text->lineStarts.size() && lines.size() < count;
       ++index) {
    const std::string_view line = LineAt(*text, index);
    const compiler::LineKind kind = compiler::ClassifyLine(line);
    // The next page, the next category or the end closes this page. Other lines that are not text
    // are passed over and do not count towards the limit.
    if (kind == compiler::LineKind::Page || kind == compiler::LineKind::Category ||
        kind == compiler::LineKind::End) {
      break;
    }
    if (kind == compiler::LineKind::Text) lines.push_back(CleanText(ReaderText(line, memories)));
  }
  while (!lines.empty() && Trimmed(lines.back()).empty()) lines.pop_back();
  return lines;
}

// The refusal of a new name, or empty when the language takes it for that kind of thing.
std::string NameProblem(const AnalysisContext& context, const SymbolRef& symbol,
                        std::string_view newName) {
  // Needs a result and an index that is valid in it; Rename gets both by letting PrepareRename
  // succeed first.
  const compiler::CompileResult& result = *context.result;
  // Names are compared in capitals, so "keys" clashes with an existing "KEYS".
  const std::string caps = compiler::Capitals(newName);
  switch (symbol.kind) {
    case SymbolKind::Category:
      if (caps.empty() || caps.size() > 12 || !std::all_of(caps.begin(), caps.end(), IsNameChar)) {
        return "A category name is 1 to 12 of the letters A..Z and digits 0..9";
      }
      if (caps == "SPECIAL") return "SPECIAL is a reserved word";
      for (std::size_t i = 0; i < result.categories.size(); ++i) {
        // The thing's own entry is skipped, which allows a rename that changes nothing but letter
        // case.
        if (i != symbol.index && result.categories[i].name == caps) {
          return "A category " + caps + " exists already";
        }
      }
      return {};
    case SymbolKind::Memory:
      if (caps.empty() || !std::all_of(caps.begin(), caps.end(), IsNameChar)) {
        return "A text memory name is made of the letters A..Z and digits 0..9";
      }
      for (std::size_t i = 0; i < result.memories.size(); ++i) {
        if (i != symbol.index && compiler::Capitals(result.memories[i].name) == caps) {
          return "A text memory " + caps + " exists already";
        }
      }
      // The name, "=" and the text (memories in it expanded) make one entry of bounded length.
      {
        std::map<std::string, std::string> memories;
        for (const compiler::SourceFileRead& file : result.files) {
          if (const LineText* text = context.textOf(file.hostPath))
            CollectMemories(*text, memories);
        }
        const auto found = memories.find(compiler::Capitals(result.memories[symbol.index].name));
        // The sum is the new name, one for "=" and the text: a 5-character name with 20 characters
        // of text makes 26. When the present sources no longer define the memory, this check is
        // passed over.
        if (found != memories.end() &&
            caps.size() + 1 + found->second.size() > compiler::maxTextMemoryEntry) {
          return "A text memory's name, \"=\" and text are at most " +
                 std::to_string(compiler::maxTextMemoryEntry) + " characters";
        }
      }
      return {};
    case SymbolKind::Define:
      // Wider than the other two kinds: punctuation is allowed, and only blanks, control
      // characters and 127 are refused. The cast matters, as a byte of 0x80 or above could be
      // negative as a char and would then count as a blank.
      if (caps.empty() || caps.size() > compiler::maxDefineName ||
          std::any_of(caps.begin(), caps.end(),
                      [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 127; })) {
        return "A define name is 1 to 8 characters without blanks";
      }
      for (std::size_t i = 0; i < result.defines.size(); ++i) {
        if (i != symbol.index && compiler::Capitals(result.defines[i].name) == caps) {
          return "A define " + caps + " exists already";
        }
      }
      return {};
    default:
      return "Only a category, a text memory or a define can be renamed";
  }
}

// Every span that names the thing, in every source of the result.
std::vector<SourceSpot> NameSpots(const AnalysisContext& context, const SymbolRef& symbol) {
  const compiler::CompileResult& result = *context.result;
  std::vector<SourceSpot> spots;
  if (symbol.kind == SymbolKind::Category) {
    spots.push_back(result.categories[symbol.index].spot);
    for (const compiler::LinkInfo& link : result.links) {
      // A link that writes no category name has nothing to replace, so it is left out here, though
      // References does list it.
      if (link.targetCategory == static_cast<int>(symbol.index) && !link.targetName.empty()) {
        spots.push_back(LinkNameSpot(context, link));
      }
    }
  } else if (symbol.kind == SymbolKind::Memory || symbol.kind == SymbolKind::Define) {
    const compiler::SymbolInfo& info = symbol.kind == SymbolKind::Memory
                                           ? result.memories[symbol.index]
                                           : result.defines[symbol.index];
    spots = info.definitions;
    // The same span can occur twice in this list; Rename drops the repeats.
    spots.insert(spots.end(), info.uses.begin(), info.uses.end());
  }
  return spots;
}

// A cancelled compile is not ok either, but it has no error to show, hence null. The pointer is
// into result and lives no longer than it.
const compiler::CompileDiagnostic* ErrorOf(const compiler::CompileResult& result) {
  return result.ok || result.cancelled ? nullptr : &result.error;
}

Json DiagnosticJson(const AnalysisContext& context, const compiler::CompileDiagnostic& diagnostic,
                    bool error) {
  SourceSpot spot = diagnostic.spot;
  const std::string_view line = SpotLine(context, spot);
  // An empty span is widened by one byte so that the editor has something to mark: column 7 of a
  // 20-byte line becomes 7 to 8. At column 20 of that line the span stays empty, and the max keeps
  // the end from falling before a column past the line.
  if (spot.endColumn <= spot.column) {
    spot.endColumn = std::min<uint32_t>(spot.column + 1, static_cast<uint32_t>(line.size()));
    spot.endColumn = std::max(spot.endColumn, spot.column);
  }
  Json diagnosticJson = Json::Object()
                            .Set("range", RangeJson(RangeOfSpot(context, spot)))
                            .Set("severity", error ? 1 : 2);
  if (error) {
    diagnosticJson.Set("code", diagnostic.code);
  } else {
    // The kind is used as an index, so the order of warningNames has to match the order of the
    // warning kinds.
    diagnosticJson.Set("code", compiler::warningNames[static_cast<std::size_t>(diagnostic.kind)]);
  }
  diagnosticJson.Set("source", "corvil").Set("message", CleanText(diagnostic.message));
  Json related = Json::Array();
  // Notes carry no place of their own and are given the diagnostic's; the include chain below has
  // its own places.
  for (const std::string& note : diagnostic.notes) {
    related.Push(Json::Object()
                     .Set("location", LocationJson(context, diagnostic.spot))
                     .Set("message", CleanText(note)));
  }
  for (const SourceSpot& from : diagnostic.includedFrom) {
    related.Push(Json::Object()
                     .Set("location", LocationJson(context, from))
                     .Set("message", "included from here"));
  }
  // The key is left out altogether when there are no notes and no includes.
  if (related.View().Size() > 0) diagnosticJson.Set("relatedInformation", std::move(related));
  return diagnosticJson;
}

// The suggestion of a "did you mean 'X'?" note.
bool Suggestion(const compiler::CompileDiagnostic& error, std::string& suggestion) {
  for (const std::string& note : error.notes) {
    constexpr std::string_view prefix = "did you mean '";
    if (note.starts_with(prefix) && note.ends_with("'?")) {
      // For "did you mean 'KEYS'?" the prefix is 14 characters and the ending 2, so 20 - 14 - 2
      // leaves the 4 of the name. The first note of this form decides, even when its name is
      // empty.
      suggestion = note.substr(prefix.size(), note.size() - prefix.size() - 2);
      return !suggestion.empty();
    }
  }
  return false;
}

// The misspelt name an error names, as the suggestion would replace it.
std::string MisspeltName(const compiler::CompileDiagnostic& error, std::string_view line) {
  const std::string& message = error.message;
  // These texts must match the compiler's messages to the letter; a reworded message falls through
  // to the directive case. "Category KEYZ not found" yields "KEYZ".
  for (const auto& [prefix, suffix] : std::array<std::pair<std::string_view, std::string_view>, 2>{
           {{"Category ", " not found"}, {"Text memory ", " not defined"}}}) {
    if (message.starts_with(prefix) && message.ends_with(suffix) &&
        message.size() > prefix.size() + suffix.size()) {
      return message.substr(prefix.size(), message.size() - prefix.size() - suffix.size());
    }
  }
  // Otherwise the error is taken to be about the directive that starts the line: counting from 1
  // steps over the "!", so "!Pgae 2" gives "!PGAE". A line that does not begin with "!" gives an
  // empty name, which CodeActions takes as no fix.
  std::size_t end = 1;
  while (end < line.size() && IsNameChar(line[end])) ++end;
  return line.starts_with("!") ? compiler::Capitals(line.substr(0, end)) : std::string();
}

}  // namespace

// Makes source bytes fit for a JSON string. Text that is neither UTF-8 nor plain ASCII is
// converted whole to glyphs; the rest is copied byte by byte, with control characters turned into
// visible glyphs.
std::string CleanText(std::string_view text) {
  if (!platform::IsUtf8Text(text) && !std::all_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x80;
      })) {
    return platform::GlyphsUtf8(text);
  }
  std::string clean;
  clean.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Line ends are dropped, not drawn as glyphs, so text that goes through this loop comes out as
    // a single line.
    if (c == '\r' || c == '\n') continue;
    if (byte < 0x20 || byte == 0x7F) {
      platform::AppendGlyphUtf8(byte, clean);
    } else {
      clean.push_back(c);
    }
  }
  return clean;
}

std::map<std::string, Json> DiagnosticsByFile(const AnalysisContext& context) {
  std::map<std::string, Json> byFile;
  if (context.result == nullptr) return byFile;
  for (const compiler::SourceFileRead& file : context.result->files) {
    // A file without findings still gets an empty list, because in the language server protocol
    // publishing an empty list is what clears a file's earlier marks.
    byFile.emplace(file.hostPath, Json::Array());
  }
  const auto add = [&](const compiler::CompileDiagnostic& diagnostic, bool error) {
    // Finds the file's list, or makes one when the diagnostic names a file that is not among those
    // read.
    auto [entry, added] = byFile.emplace(diagnostic.spot.hostPath, Json::Array());
    entry->second.Push(DiagnosticJson(context, diagnostic, error));
  };
  if (const compiler::CompileDiagnostic* error = ErrorOf(*context.result)) {
    // An error without a path has no document to be shown in and is left out.
    if (!error->spot.hostPath.empty()) add(*error, true);
  }
  // Warnings are added after a failed compile too, beside its error.
  for (const compiler::CompileDiagnostic& warning : context.result->warnings) add(warning, false);
  return byFile;
}

Json Definition(const AnalysisContext& context, const std::string& path, Position position) {
  const SymbolRef symbol = SymbolAt(context, path, position);
  // A null answer means nothing was found. Past this point the result is known to be there, since
  // SymbolAt returns None without one.
  if (symbol.kind == SymbolKind::None) return Json();
  const compiler::CompileResult& result = *context.result;
  Json locations = Json::Array();
  switch (symbol.kind) {
    case SymbolKind::Category: {
      const compiler::CategoryInfo& category = result.categories[symbol.index];
      // A link that gives a page leads to that page's line. One without, and a cursor on the
      // category line itself, lead to the category line.
      const compiler::PageInfo* page =
          symbol.page > 0 ? TargetPage(category, symbol.page) : nullptr;
      locations.Push(LocationJson(context, page != nullptr ? page->spot : category.spot));
      break;
    }
    case SymbolKind::Memory:
      AddSpots(context, result.memories[symbol.index].definitions, locations);
      break;
    case SymbolKind::Define:
      AddSpots(context, result.defines[symbol.index].definitions, locations);
      break;
    case SymbolKind::Include: {
      // Columns stay 0, which makes an empty range at the start of the included file. That works
      // without its text, as RangeOfSpot can do without it.
      SourceSpot start;
      start.hostPath = result.includes[symbol.index].hostPath;
      start.line = 1;
      locations.Push(LocationJson(context, start));
      break;
    }
    case SymbolKind::None:
      break;
  }
  return locations;
}

Json References(const AnalysisContext& context, const std::string& path, Position position,
                bool includeDeclaration) {
  const SymbolRef symbol = SymbolAt(context, path, position);
  if (symbol.kind == SymbolKind::None || symbol.kind == SymbolKind::Include) return Json();
  const compiler::CompileResult& result = *context.result;
  Json locations = Json::Array();
  if (symbol.kind == SymbolKind::Category) {
    if (includeDeclaration)
      locations.Push(LocationJson(context, result.categories[symbol.index].spot));
    for (const compiler::LinkInfo& link : result.links) {
      // Matches by index, not by spelling, and reports the whole target, page number included.
      // Links that write no name count as well.
      if (link.targetCategory == static_cast<int>(symbol.index)) {
        locations.Push(LocationJson(context, link.targetSpot));
      }
    }
    return locations;
  }
  // Only Memory and Define are left here: None and Include returned at the top, Category just
  // above.
  const compiler::SymbolInfo& info = symbol.kind == SymbolKind::Memory
                                         ? result.memories[symbol.index]
                                         : result.defines[symbol.index];
  if (includeDeclaration) AddSpots(context, info.definitions, locations);
  AddSpots(context, info.uses, locations);
  return locations;
}

Json DocumentSymbols(const AnalysisContext& context, const std::string& path) {
  Json symbols = Json::Array();
  const LineText* text = context.textOf(path);
  if (context.result == nullptr || text == nullptr) return symbols;
  // Where each category and page of this file begins, to end each range before the next.
  std::vector<uint32_t> starts;
  for (const compiler::CategoryInfo& category : context.result->categories) {
    for (const compiler::PageInfo& page : category.pages) {
      // The included files of a compile share one result, so entries standing in other files are
      // passed over.
      if (page.spot.hostPath == path) starts.push_back(page.spot.line);
    }
    if (category.spot.hostPath == path) starts.push_back(category.spot.line);
  }
  // upper_bound in endOf needs the order; the result's own order need not follow the lines of this
  // file.
  std::sort(starts.begin(), starts.end());
  uint32_t lastLine = static_cast<uint32_t>(text->lineStarts.size());
  // An empty last line, as after a final newline, is not counted as part of the last page.
  if (lastLine > 1 && LineAt(*text, lastLine - 1).empty()) --lastLine;
  // A page ends before the next page or category, a category before the next category.
  const auto endOf = [&](uint32_t line, bool category) {
    uint32_t end = lastLine;
    for (const compiler::CategoryInfo& other : context.result->categories) {
      if (other.spot.hostPath == path && other.spot.line > line) {
        end = std::min(end, other.spot.line - 1);
      }
    }
    if (category) return end;
    // Looks for a start strictly after line, so a first page sharing its category's line does not
    // end before it begins.
    const auto next = std::upper_bound(starts.begin(), starts.end(), line);
    return next == starts.end() ? end : std::min(end, *next - 1);
  };
  const auto lineRange = [&](uint32_t from, uint32_t to) {
    const auto toIndex = to > 0 ? to - 1 : 0;
    return Range{{from - 1, 0},
                 {toIndex, UnitsOfBytes(LineAt(*text, toIndex), SIZE_MAX, context.encoding)}};
  };
  for (const compiler::CategoryInfo& category : context.result->categories) {
    if (category.spot.hostPath != path) continue;
    Json children = Json::Array();
    for (const compiler::PageInfo& page : category.pages) {
      // The first page is shown as the category itself, not as a child. Pages from an included
      // file are left out, as their lines mean nothing in this document.
      if (page.spot.hostPath != path || page.number == 1) continue;
      const std::string title = Trimmed(CleanText(page.title));
      children.Push(
          Json::Object()
              .Set("name", "Page " + std::to_string(page.number))
              .Set("detail", title)
              .Set("kind", 20)
              .Set("range", RangeJson(lineRange(page.spot.line, endOf(page.spot.line, false))))
              .Set("selectionRange", RangeJson(RangeOfSpot(context, page.spot))));
    }
    const std::string title =
        category.pages.empty() ? "" : Trimmed(CleanText(category.pages.front().title));
    // Children are moved in last, after their ranges have been worked out; each page ends no later
    // than its category.
    symbols.Push(
        Json::Object()
            .Set("name", WrittenName(context, category))
            .Set("detail", title)
            .Set("kind", 2)
            .Set("range", RangeJson(lineRange(category.spot.line, endOf(category.spot.line, true))))
            .Set("selectionRange", RangeJson(RangeOfSpot(context, category.spot)))
            .Set("children", std::move(children)));
  }
  return symbols;
}

namespace {

// Whether a symbol's name or title holds the query, in any letter case.
bool Matches(std::string_view query, std::string_view name, std::string_view title) {
  // An empty query is found in any name, so it lists everything.
  const std::string wanted = compiler::Capitals(query);
  return compiler::Capitals(name).find(wanted) != std::string::npos ||
         compiler::Capitals(title).find(wanted) != std::string::npos;
}

}  // namespace

void AddWorkspaceSymbols(const AnalysisContext& context, std::string_view query, Json& symbols) {
  if (context.result == nullptr) return;
  const auto matches = [query](std::string_view a, std::string_view b) {
    return Matches(query, a, b);
  };
  for (const compiler::CategoryInfo& category : context.result->categories) {
    // Worked out once per category, because it may have to search the whole file for a line that
    // has moved.
    const std::string name = WrittenName(context, category);
    for (const compiler::PageInfo& page : category.pages) {
      const std::string title = Trimmed(CleanText(page.title));
      const std::string pageName = name + ":" + std::to_string(page.number);
      // The test uses the name with its page number even for page 1, so "keys:1" finds the entry
      // that is then shown as plain "Keys". A category without pages gives no entry.
      if (!matches(pageName, title)) continue;
      Json symbol = Json::Object()
                        .Set("name", page.number == 1 ? name : pageName)
                        .Set("kind", page.number == 1 ? 2 : 20)
                        .Set("location", LocationJson(context, page.spot));
      if (!title.empty()) symbol.Set("containerName", title);
      symbols.Push(std::move(symbol));
    }
  }
}

void AddFolderSymbols(const AnalysisContext& context, std::string_view query,
                      const std::string& path, const std::vector<FolderSymbol>& found,
                      Json& symbols) {
  // Works from symbols found by a scan and not from a compile, so no result is needed and the
  // names are taken as they were scanned.
  for (const FolderSymbol& symbol : found) {
    const std::string name = CleanText(symbol.category);
    const std::string pageName = name + ":" + std::to_string(symbol.page);
    const std::string title = Trimmed(CleanText(symbol.title));
    if (!Matches(query, pageName, title)) continue;
    SourceSpot spot;
    spot.hostPath = path;
    spot.line = symbol.line;
    const std::string_view line = SpotLine(context, spot);
    // The place is the whole line. Without the text the line is empty and the range shrinks to the
    // line's start.
    spot.endColumn = static_cast<uint32_t>(line.size());
    Json entry = Json::Object()
                     .Set("name", symbol.page == 1 ? name : pageName)
                     .Set("kind", symbol.page == 1 ? 2 : 20)
                     .Set("location", LocationJson(context, spot));
    if (!title.empty()) entry.Set("containerName", title);
    symbols.Push(std::move(entry));
  }
}

Json DocumentLinks(const AnalysisContext& context, const std::string& path) {
  Json links = Json::Array();
  if (context.result == nullptr) return links;
  for (const compiler::IncludeInfo& include : context.result->includes) {
    // An include written inside another included file belongs to that file's links, not to this
    // one's.
    if (include.spot.hostPath != path) continue;
    links.Push(Json::Object()
                   .Set("range", RangeJson(RangeOfSpot(context, include.spot)))
                   .Set("target", context.uriOf(include.hostPath)));
  }
  return links;
}

Json Completion(const AnalysisContext& context, const std::string& path, Position position) {
  Json items = Json::Array();
  const LineText* text = context.textOf(path);
  if (text == nullptr) return items;
  const std::string_view line = LineAt(*text, position.line);
  const auto column =
      static_cast<uint32_t>(BytesOfUnits(line, position.character, context.encoding));
  const CompletionContext where = CompletionAt(line, column);
  const compiler::CompileResult* result = context.result;
  // Labels already offered. The first one added wins, so the order of the sources below decides
  // whose detail is shown.
  std::set<std::string> seen;
  const auto add = [&](const std::string& label, int kind, const std::string& detail,
                       const std::string& documentation) {
    if (!seen.insert(label).second) return;
    Json item = Json::Object().Set("label", label).Set("kind", kind);
    if (!detail.empty()) item.Set("detail", detail);
    if (!documentation.empty()) item.Set("documentation", documentation);
    items.Push(std::move(item));
  };
  std::vector<const compiler::CompileResult*> results;
  // The current result comes first and the last good one fills in the names that a compile stopped
  // by an error did not reach. When both are the same, seen drops the repeats.
  for (const compiler::CompileResult* from : {result, context.lastGood}) {
    if (from != nullptr) results.push_back(from);
  }
  switch (where.kind) {
    case CompletionKind::Category:
      for (const compiler::CompileResult* from : results) {
        for (const compiler::CategoryInfo& category : from->categories) {
          // The spelling comes from the present text even for a category of the older result.
          add(WrittenName(context, category), 9,
              category.pages.empty() ? "" : Trimmed(CleanText(category.pages.front().title)), "");
        }
      }
      // Offered without any result too, since it is part of the language and not of the sources.
      add("SPECIAL", 14, "special functions", "");
      break;
    case CompletionKind::Directive:
      for (const editor::DirectiveHelp& help : editor::directiveHelpTable) {
        const std::string name(help.name);
        // The table entries "." and "!" are not offered as completions.
        if (name == "." || name == "!") continue;
        add(name, 14, "",
            Trimmed(CleanText("!" + name + help.first)) + "\n" + Trimmed(CleanText(help.second)));
      }
      break;
    case CompletionKind::Memory:
      for (const compiler::CompileResult* from : results) {
        for (const compiler::SymbolInfo& memory : from->memories) add(memory.name, 6, "", "");
      }
      break;
    case CompletionKind::Define:
      for (const compiler::CompileResult* from : results) {
        for (const compiler::SymbolInfo& define : from->defines) add(define.name, 21, "", "");
      }
      break;
    case CompletionKind::None:
      break;
  }
  return items;
}

Json Hover(const AnalysisContext& context, const std::string& path, Position position) {
  const LineText* text = context.textOf(path);
  if (text == nullptr) return Json();
  const std::string_view line = LineAt(*text, position.line);
  const auto column =
      static_cast<uint32_t>(BytesOfUnits(line, position.character, context.encoding));
  // Takes byte columns on the cursor's line; RangeOfSpot turns them into editor units.
  const auto hover = [&](const std::string& value, uint32_t from, uint32_t to) {
    SourceSpot spot;
    spot.hostPath = path;
    spot.line = position.line + 1, spot.column = from, spot.endColumn = to;
    return Json::Object()
        .Set("contents", Json::Object().Set("kind", "plaintext").Set("value", value))
        .Set("range", RangeJson(RangeOfSpot(context, spot)));
  };
  // Colour values and directive keywords are read from the line itself.
  for (const LinePiece& piece : ScanLine(line)) {
    if (column < piece.column || column >= piece.endColumn) continue;
    if (piece.kind == PieceKind::ColourValue) {
      static constexpr std::array<std::string_view, 4> roles = {"frame", "text", "link",
                                                                "selected link"};
      std::string value;
      // Slots from 2 on are two groups of four, colour first and then mono: slot 3 gives k = 1,
      // "text on colour displays", and slot 8 gives k = 6, "link on mono displays".
      if (piece.slot >= 2) {
        const auto k = static_cast<std::size_t>(piece.slot - 2);
        value =
            std::string(roles[k % 4]) + (k < 4 ? " on colour displays: " : " on mono displays: ");
        // The low byte alone counts here, so 256 reads as 0 and keeps the colour in force.
        value += piece.value % 256 == 0 ? std::string("0 keeps the colour in force")
                                        : DescribeAttribute(piece.value % 256);
      } else if (piece.slot == 0 && piece.value == 0) {
        value = "0 goes back to the page's text colour";
      } else {
        value = (piece.slot == 1 ? "on mono displays: " : "") + DescribeAttribute(piece.value);
      }
      return hover(value, piece.column, piece.endColumn);
    }
    if (piece.kind == PieceKind::Directive) {
      const int found = editor::FindDirectiveHelp(line);
      // A directive without help is no end: the search goes on, and the cursor may still be on a
      // symbol below.
      if (found < 0) continue;
      const editor::DirectiveHelp& help =
          editor::directiveHelpTable[static_cast<std::size_t>(found)];
      return hover(Trimmed(CleanText("!" + std::string(help.name) + help.first)) + "\n" +
                       Trimmed(CleanText(help.second)),
                   piece.column, piece.endColumn);
    }
  }
  const SymbolRef symbol = SymbolAt(context, path, position);
  // Text memories, defines, includes and links to SPECIAL have no hover. A Category also proves
  // that the result exists, which the next lines rely on.
  if (symbol.kind != SymbolKind::Category || symbol.nameSpot.hostPath.empty()) return Json();
  const compiler::CategoryInfo& category = context.result->categories[symbol.index];
  std::string value = PageLabel(context, category, symbol.page);
  if (const compiler::PageInfo* page = TargetPage(category, symbol.page)) {
    const std::vector<std::string> lines = FirstLines(context, page->spot, 3);
    // This newline and the one before each line together leave a blank line between the label and
    // the page's text.
    if (!lines.empty()) value += "\n";
    for (const std::string& shown : lines) value += "\n" + shown;
  }
  for (const compiler::LinkInfo& link : context.result->links) {
    // With the cursor in a link, the whole link is marked and not just the name in its target; on
    // a category line the name alone is.
    if (Holds(link.spot, path, position.line + 1, column, false)) {
      return hover(value, link.spot.column, link.spot.endColumn);
    }
  }
  return hover(value, symbol.nameSpot.column, symbol.nameSpot.endColumn);
}

bool PrepareRename(const AnalysisContext& context, const std::string& path, Position position,
                   Json& answer, std::string& refusal) {
  const SymbolRef symbol = SymbolAt(context, path, position);
  // A compile that stopped at an error may not know every use, and a rename from it would change
  // some and miss others. With no result at all, the request fails further down as nothing found.
  if (context.result != nullptr && !context.result->ok) {
    refusal = "The sources have an error: rename once it is mended";
    return false;
  }
  // Has to come before the test for None, because such a link has that kind and would get the
  // general refusal.
  if (symbol.special) {
    refusal = "SPECIAL names the special functions and cannot be renamed";
    return false;
  }
  if (symbol.kind == SymbolKind::None || symbol.kind == SymbolKind::Include ||
      symbol.nameSpot.endColumn <= symbol.nameSpot.column) {
    refusal = "Only a category, a text memory or a define can be renamed";
    return false;
  }
  const std::string_view line = SpotLine(context, symbol.nameSpot);
  // The name as the source spells it now; empty when the line has become shorter than the recorded
  // span.
  const std::string placeholder =
      symbol.nameSpot.endColumn <= line.size()
          ? std::string(line.substr(symbol.nameSpot.column,
                                    symbol.nameSpot.endColumn - symbol.nameSpot.column))
          : std::string();
  answer = Json::Object()
               .Set("range", RangeJson(RangeOfSpot(context, symbol.nameSpot)))
               .Set("placeholder", CleanText(placeholder));
  return true;
}

bool Rename(const AnalysisContext& context, const std::string& path, Position position,
            std::string_view newName, Json& answer, std::string& refusal) {
  Json unused;
  // Repeats the checks for a client that did not ask first. Success also guarantees the result and
  // index that NameProblem and NameSpots use unchecked.
  if (!PrepareRename(context, path, position, unused, refusal)) return false;
  const SymbolRef symbol = SymbolAt(context, path, position);
  refusal = NameProblem(context, symbol, newName);
  if (!refusal.empty()) return false;
  std::map<std::string, Json> edits;
  std::set<std::tuple<std::string, uint32_t, uint32_t>> done;
  for (const SourceSpot& spot : NameSpots(context, symbol)) {
    // A place can be listed more than once, for example as both a definition and a use. Two edits
    // of the same range would overlap, which the protocol forbids.
    if (!done.insert({spot.hostPath, spot.line, spot.column}).second) continue;
    auto [entry, added] = edits.emplace(context.uriOf(spot.hostPath), Json::Array());
    // The new name is written as typed; capitals serve only for the checks.
    entry->second.Push(Json::Object()
                           .Set("range", RangeJson(RangeOfSpot(context, spot)))
                           .Set("newText", std::string(newName)));
  }
  Json changes = Json::Object();
  for (auto& [uri, list] : edits) changes.Set(uri, std::move(list));
  answer = Json::Object().Set("changes", std::move(changes));
  return true;
}

Json CodeActions(const AnalysisContext& context, const std::string& path, Range range) {
  Json actions = Json::Array();
  if (context.result == nullptr) return actions;
  // Fixes are offered for the error alone, never for a warning, and only in the file where it
  // stands.
  const compiler::CompileDiagnostic* error = ErrorOf(*context.result);
  std::string suggestion;
  if (error == nullptr || error->spot.hostPath != path || !Suggestion(*error, suggestion)) {
    return actions;
  }
  const uint32_t line = error->spot.line > 0 ? error->spot.line - 1 : 0;
  // Whole lines are compared, so a cursor anywhere on the error's line is offered the fix.
  if (line < range.start.line || line > range.end.line) return actions;
  const std::string_view text = SpotLine(context, error->spot);
  const std::string wrong = MisspeltName(*error, text);
  if (wrong.empty()) return actions;
  // The run of name characters (with a leading "!" for a directive) nearest the error.
  const bool directive = wrong.starts_with("!");
  std::size_t best = std::string_view::npos, bestDistance = SIZE_MAX;
  // The sum, not a subtraction, keeps the bound from wrapping when the line is shorter than the
  // name.
  for (std::size_t at = 0; at + wrong.size() <= text.size(); ++at) {
    // The line is compared in capitals, so "Keyz" as written matches the "KEYZ" of the message.
    if (compiler::Capitals(text.substr(at, wrong.size())) != wrong) continue;
    // Whole names only: "KEY" is not found inside "KEYS" or "MYKEY". A directive brings its own
    // "!", so what stands before it does not matter.
    if (at > 0 && IsNameChar(text[at - 1]) && !directive) continue;
    if (at + wrong.size() < text.size() && IsNameChar(text[at + wrong.size()])) continue;
    // The larger minus the smaller, as unsigned values would wrap. With the error at column 12 and
    // candidates at 4 and 15, the distances are 8 and 3 and the second is taken; of two equally
    // near, the earlier stays.
    const std::size_t distance =
        at > error->spot.column ? at - error->spot.column : error->spot.column - at;
    if (distance < bestDistance) best = at, bestDistance = distance;
  }
  if (best == std::string_view::npos) return actions;
  // Keeps the file and line of the error but takes the columns of the run found, since the error's
  // own span need not cover the name.
  SourceSpot spot = error->spot;
  spot.column = static_cast<uint32_t>(best);
  spot.endColumn = static_cast<uint32_t>(best + wrong.size());
  Json edit = Json::Array().Push(Json::Object()
                                     .Set("range", RangeJson(RangeOfSpot(context, spot)))
                                     .Set("newText", suggestion));
  // The diagnostic is built by the same function as the published one, which lets the editor tie
  // the fix to its mark.
  actions.Push(
      Json::Object()
          .Set("title", "Change to '" + CleanText(suggestion) + "'")
          .Set("kind", "quickfix")
          .Set("diagnostics", Json::Array().Push(DiagnosticJson(context, *error, true)))
          .Set("isPreferred", true)
          .Set("edit", Json::Object().Set(
                           "changes", Json::Object().Set(context.uriOf(path), std::move(edit)))));
  return actions;
}

Json InlayHints(const AnalysisContext& context, const std::string& path, Range range) {
  Json hints = Json::Array();
  if (context.result == nullptr) return hints;
  for (const compiler::LinkInfo& link : context.result->links) {
    // Links to SPECIAL have no page to name and get no hint.
    if (link.spot.hostPath != path || link.targetCategory < 0 || link.specialCode >= 0) continue;
    const auto targetIndex = static_cast<std::size_t>(link.targetCategory);
    // After a compile that stopped early, a link may point at a category whose table is not there.
    if (targetIndex >= context.result->categories.size()) continue;
    const uint32_t line = link.spot.line > 0 ? link.spot.line - 1 : 0;
    if (line < range.start.line || line > range.end.line) continue;
    // Shrinks the link to its end, so a link over columns 10 to 18 gets its hint at 18, converted
    // to editor units.
    SourceSpot end = link.spot;
    end.column = end.endColumn;
    const Range at = RangeOfSpot(context, end);
    hints.Push(
        Json::Object()
            .Set("position",
                 Json::Object().Set("line", at.start.line).Set("character", at.start.character))
            .Set("label", "\u2192 " + PageLabel(context, context.result->categories[targetIndex],
                                                link.targetPage))
            .Set("paddingLeft", true));
  }
  return hints;
}

}  // namespace lsp
