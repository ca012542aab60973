// The make rule of -MD: each name escaped for GNU make as its place in the rule asks, so that
// no name can add a recipe, an assignment, a pattern or a second name to the rule.
#include "make_rule.h"

namespace makerule {
namespace {

// Whether make, at place, reads c as it is only after a backslash.
bool Escaped(char c, Place place) {
  switch (c) {
    case ' ':
    case '#':
    case ':':
    case '*':
    case '?':
    case '[':
      return true;
    case '\t':
    case '|':
      return place == Place::Prerequisite;
    case '%':
      return place == Place::Target;
    default:
      return false;
  }
}

// Whether make can read name at place at all.
bool Expressible(std::string_view name, Place place) {
  if (name.empty() || name.back() == '\\') return false;
  if (name.find_first_of("\n\r;") != std::string_view::npos) return false;
  if (place == Place::Target && name.find('\t') != std::string_view::npos) return false;
  // "lib(member)" names a member of an archive, however it is written.
  return !(name.back() == ')' && name.find('(') != std::string_view::npos);
}

}  // namespace

bool Word(std::string_view name, Place place, std::string& word) {
  word.clear();
  if (!Expressible(name, place)) return false;
  // "~/" and "~" alone are a home directory to make, also after "./" (which make drops) or an
  // escape; as the wildcard "[~]" they match the file of that name, which is there when the
  // rule is written. A "~" further on is read as it is.
  if (name == "~" || name.substr(0, 2) == "~/") word = "[~]";
  std::size_t backslashes = 0;  // the run of backslashes just copied
  for (std::size_t i = word.empty() ? 0 : 1; i < name.size(); ++i) {
    const char c = name[i];
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    const bool escaped = Escaped(c, place);
    // Backslashes before a character escaped are themselves escaped; before any other
    // character make reads them as they are.
    word.append(escaped ? 2 * backslashes : backslashes, '\\');
    backslashes = 0;
    if (escaped) {
      word += '\\';
      word += c;
    } else if (c == '$') {
      word += "$$";
    } else if (c == '=') {
      word += "$(if ,,=)";
    } else {
      word += c;
    }
  }
  return true;
}

bool Rule(std::string_view target, const std::vector<std::string>& prerequisites, std::string& rule,
          std::string& refused) {
  rule.clear();
  refused.clear();
  std::string word;
  if (!Word(target, Place::Target, word)) {
    refused = std::string(target);
    return false;
  }
  std::string text = word + ":";
  std::string empties;
  for (std::size_t i = 0; i < prerequisites.size(); ++i) {
    const std::string& name = prerequisites[i];
    if (!Word(name, Place::Prerequisite, word)) {
      refused = name;
      return false;
    }
    text += " " + word;
    if (i == 0) continue;
    if (!Word(name, Place::Target, word)) {
      refused = name;
      return false;
    }
    empties += "\n" + word + ":\n";
  }
  rule = text + "\n" + empties;
  return true;
}

}  // namespace makerule
