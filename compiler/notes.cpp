// Notes after an error: the closest name to one that is not known ("did you mean"), and a word
// on the errors that puzzle authors most.
#include <algorithm>
#include <array>
#include <vector>

#include "compiler/compile_internal.h"

namespace compiler {

namespace {

using internal::State;

// The directive keywords as an author writes them.
constexpr std::array<std::string_view, 15> directiveKeywords = {
    "IF",     "ELSE",   "ENDIF", "INCLUDE", "CATEGORY", "END.",     "DEFINE", "WINDOW",
    "COLORS", "BORDER", "PAGE",  "OVERLAY", "DELAY",    "AUTOPAGE", "REM",
};
static_assert(directiveKeywords.size() == 15);

// Edit distance of a and b, both in capitals: insertions, deletions, changes and swaps of two
// neighbours each count one.
std::size_t Distance(std::string_view a, std::string_view b) {
  const std::size_t w = b.size() + 1;
  std::vector<std::size_t> d((a.size() + 1) * w);
  for (std::size_t i = 0; i <= a.size(); ++i) d[i * w] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      std::size_t best = std::min({d[(i - 1) * w + j] + 1, d[i * w + j - 1] + 1,
                                   d[(i - 1) * w + j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        best = std::min(best, d[(i - 2) * w + j - 2] + 1);
      }
      d[i * w + j] = best;
    }
  }
  return d[a.size() * w + b.size()];
}

// The candidate closest to name, compared in capitals, when it is close enough to be a slip
// (a third of the name's letters at most, at least one); empty otherwise.
std::string Closest(std::string_view name, const std::vector<std::string>& candidates) {
  const std::string wanted = Capitals(name);
  const std::size_t limit = std::max<std::size_t>(1, wanted.size() / 3);
  std::string best;
  std::size_t bestDistance = limit + 1;
  for (const std::string& candidate : candidates) {
    const std::size_t d = Distance(wanted, Capitals(candidate));
    if (d > 0 && d < bestDistance && d < wanted.size()) {
      best = candidate;
      bestDistance = d;
    }
  }
  return best;
}

void SuggestFrom(std::string_view name, const std::vector<std::string>& candidates,
                 std::string_view prefix) {
  const std::string best = Closest(name, candidates);
  if (!best.empty()) internal::AddNote("did you mean '" + std::string(prefix) + best + "'?");
}

// The text between prefix and suffix when message has that form.
bool Between(std::string_view message, std::string_view prefix, std::string_view suffix,
             std::string_view& inner) {
  if (message.size() < prefix.size() + suffix.size() ||
      message.substr(0, prefix.size()) != prefix ||
      message.substr(message.size() - suffix.size()) != suffix) {
    return false;
  }
  inner = message.substr(prefix.size(), message.size() - prefix.size() - suffix.size());
  return true;
}

}  // namespace

namespace internal {

void AddNote(std::string message) {
  State().report.notes.push_back(std::move(message));
}

void ExplainError(std::string_view message) {
  const CompilerState& s = State();
  std::string_view name;
  if (Between(message, "Category ", " not found", name)) {
    std::vector<std::string> names;
    for (int k = 1; k <= s.scanningCategoryCount; ++k) {
      names.emplace_back(s.categoryNames[static_cast<std::size_t>(k)].View());
    }
    names.emplace_back("SPECIAL");
    SuggestFrom(name, names, "");
  } else if (Between(message, "Text memory ", " not defined", name)) {
    std::vector<std::string> names;
    for (const TextMemory& memory : s.memories.entries) {
      if (!memory.name.empty()) names.push_back(memory.name);
    }
    SuggestFrom(name, names, "");
  } else if (std::string_view line; Between(message, "Command not recognised: \r\n ", "", line)) {
    // The keyword: the letters after the "!".
    std::size_t end = 1;
    while (end < line.size() && line[end] >= 'A' && line[end] <= 'Z') ++end;
    SuggestFrom(line.substr(1, end - 1),
                std::vector<std::string>(directiveKeywords.begin(), directiveKeywords.end()), "!");
  } else if (message == "( expected") {
    const std::string& converted = s.convertedLine;
    const auto at = static_cast<std::size_t>(s.errorColumn);
    const bool colour = (at < converted.size() && converted[at] == '\x02') ||
                        (at > 0 && at <= converted.size() && converted[at - 1] == '\x02');
    if (colour) {
      AddNote(
          "'~C' begins a colour change such as ~C(14); to write a C right after a tilde, "
          "put the C in a text memory (!!LETTERC=\"C\", then ~!!(LETTERC)), and for a tilde "
          "in the text use !!TILDE=\"~\", then !!(TILDE)");
    } else {
      // A tilde written as text (~/.bashrc) begins a link.
      AddNote(
          "'~' begins a link such as ~(CONTENTS)text~; to show a tilde, put it in a text "
          "memory: !!TILDE=\"~\", then !!(TILDE)");
    }
  }
}

}  // namespace internal

}  // namespace compiler
