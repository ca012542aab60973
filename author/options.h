// The authoring tool's command line and colours: the fourteen configurable attributes, the
// built-in colour and mono sets, the option parser and the usage text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace author {

constexpr int colourCount = 14;

// Colours 1..14 are entries 0..13.
struct ColourSet {
  std::array<uint8_t, colourCount> colours{};
  bool operator==(const ColourSet&) const = default;
};

// Roles, by colour number (1-based).
constexpr int colourEditorText = 1;
constexpr int colourEditorHeader = 2;
constexpr int colourEditorBlock = 3;
constexpr int colourEditorHighlight = 4;
constexpr int colourEditorBorder = 5;
constexpr int colourMessages = 6;
constexpr int colourCompileWindow = 7;
constexpr int colourStatusLine = 8;
constexpr int colourTopHighlight = 9;
constexpr int colourCommandHelp = 10;
constexpr int colourFileBorder = 11;
constexpr int colourFileHeading = 12;
constexpr int colourFileText = 13;
constexpr int colourFileCursor = 14;

constexpr ColourSet colourTable = {
    {0x02, 0x07, 0x0C, 0x1E, 0x03, 0x1E, 0x3F, 0x1E, 0x0C, 0x74, 0x71, 0x74, 0x71, 0x4E}};
constexpr ColourSet monoTable = {
    {0x07, 0x0F, 0x0F, 0x70, 0x07, 0x70, 0x70, 0x70, 0x0F, 0x07, 0x70, 0x70, 0x70, 0x0F}};

// Colour n (1..14) of a set.
inline uint8_t Colour(const ColourSet& set, int n) {
  return set.colours[static_cast<std::size_t>(n - 1)];
}

constexpr std::string_view programTitle = " The Corvil 4.1-S ";
// File names and the help file name: paths of any depth the host allows.
constexpr std::size_t nameLimit = 4095;

// What the command line gives.
struct Options {
  bool forceMono = false;  // "/m": the mono set, and mono attributes on a colour display
  ColourSet colours;       // the active set
  std::string helpFileName = "CORVIL.HLP";  // the on-line help file, "/h" or the default
  std::string fileToEdit;                   // as typed; the caller expands it to a full path
  bool showUsage = false;                   // "/?": write the usage text and end with 0
  bool helpFileGiven = false;               // "/h" was used
  // "/e": categories readers enter from outside, which the unreachable warning counts as
  // reached, in capitals, in the order given.
  std::vector<std::string> entryCategories;
  bool operator==(const Options&) const = default;
};

// Reads a colour value text: leading blanks, an optional sign, then decimal digits or "$" and
// hexadecimal digits, nothing else. False when the text is not such a number.
bool ReadColourValue(std::string_view text, int32_t& value);

// Applies a colour list (the text after "/C": values separated by ":") to colours 1..14: a
// well-formed value whose low 8 bits are not zero replaces its colour; others keep it.
void ApplyColourList(std::string_view list, ColourSet& colours);

// Parses the parameters in order onto options, whose colours hold the base set (colour or mono
// table) on entry. Stops at "/?" with showUsage set. A parameter without "/" is the file to edit
// (the last one wins); any other parameter holding a "/" is ignored.
void ParseOptions(const std::vector<std::string>& parameters, Options& options);

// The usage text, lines ended by "\r\n".
std::string UsageText();

}  // namespace author
