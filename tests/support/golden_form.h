// The readable form of screen dumps that golden files hold: each text row between bars, so that
// trailing blanks show, and the attributes as a map of one letter per cell with a legend that
// names each letter's colours.
#pragma once

#include <string>
#include <string_view>

namespace testsupport {

// The golden form of one or more screen dumps (the platform's dump format, concatenated): per
// dump, the 25 text rows between bars, "--", the 25 attribute rows as letters between bars, one
// legend line per letter ("a 1E yellow on blue"), "==". A dump with more distinct attributes
// than there are letters keeps its attribute rows in hexadecimal.
std::string GoldenForm(std::string_view dumps);

// A golden file of the earlier form (attribute rows in hexadecimal) in the form above; a file
// already in that form comes back unchanged.
std::string FromHexGolden(std::string_view golden);

// The colours of an attribute in words: "yellow on blue", "blinking white on red".
std::string AttributeName(unsigned char attribute);

}  // namespace testsupport
