// The editor's directive help and the compiler's language name the same directives, so that the
// help rows explain every directive the compiler knows and no directive it does not.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "compiler/language.h"
#include "editor/directive_help.h"

namespace {

TEST(DirectiveKeywords, EveryKeywordHasHelpAndEveryHelpEntryIsAKeyword) {
  std::set<std::string> keywords;
  for (std::string_view keyword : compiler::DirectiveKeywords()) {
    // "!IF " names the directive IF, "!!" the text memories, "!." a comment.
    ASSERT_EQ(keyword.substr(0, 1), "!");
    std::string name(keyword.substr(1));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    EXPECT_TRUE(keywords.insert(name).second) << name << " twice";
  }
  std::set<std::string> help;
  for (const editor::DirectiveHelp& entry : editor::directiveHelpTable) {
    EXPECT_TRUE(help.insert(entry.name).second) << entry.name << " twice";
  }
  EXPECT_EQ(help, keywords);
}

}  // namespace
