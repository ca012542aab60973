// The make rule of -MD: file names written so that GNU make reads back the very names, or
// refused where make cannot express them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace makerule {

// Where a name stands in a rule: make reads targets and prerequisites under different rules.
enum class Place : bool { Target = false, Prerequisite = true };

// A file name as GNU make reads it back at place: blanks, "#", ":", "|" (a prerequisite), "%"
// (a target), the wildcards "*", "?" and "[" escaped with a backslash; "$" doubled; "=" as
// "$(if ,,=)", which make expands after it has told rules from assignments; a backslash doubled
// where it comes before a character so escaped; a leading "~" directory as "[~]". False
// (word empty) for a name make cannot express there: a line feed, a carriage return, a ";", a
// name ending in a backslash or in "(...)" (an archive member), a tab in a target.
bool Word(std::string_view name, Place place, std::string& word);

// "TARGET: SOURCE INCLUDES...\n" and an empty rule "INCLUDE:\n" for each include (so that make
// goes on when one is removed). False (rule empty) with the first name make cannot express in
// refused.
bool Rule(std::string_view target, const std::vector<std::string>& prerequisites, std::string& rule,
          std::string& refused);

}  // namespace makerule
