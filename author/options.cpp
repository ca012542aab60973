// Option parsing and the usage text of the authoring tool.
#include "author/options.h"

#include <array>

namespace author {
namespace {

// Turns the command-line parameters into an Options record and builds the usage text. ParseOptions
// matches an upper-case copy of each parameter by its prefix and passes a "/c" list to
// ApplyColourList, which reads each field with ReadColourValue. Parameters take effect in the
// order given, so their order can change the result, and "/?" ends the parsing at once. Only the
// ASCII letters a to z are changed to upper case.
std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

constexpr std::array<std::string_view, 14> usageLines = {
    "-------------------------------------------------------",
    "corvil fn /? /m /h /e /c#:#:#:#:#:#:#:#:#:#:#:#:#:#",
    "",
    "fn    = File name to edit on entry",
    "/?    = Write this info and terminate",
    "/m    = Use the mono set of colors, even if a color card is found",
    "/h... = Default name of on-line Help file. eg. /h\\corvil\\corvil.hlp",
    "/e... = Entry categories, reached from outside. eg. /eINDEX,SEARCH",
    "/c... = Specify up to 14 colors for:",
    "        1..5 = Editor: text, header, block, highlight, border",
    "        6..8 = Messages, Compile window, Status line",
    "        9,10 = Top line highlight, Command help window",
    "      11..14 = Filename window: border, heading, text, cursor",
    "      See color table in F1-Help for color values. 0=use default.",
};
static_assert(usageLines[0].size() == 55);

}  // namespace

// value := blanks* [+|-] (digit+ | "$" hexdigit+)
bool ReadColourValue(std::string_view text, int32_t& value) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  // An empty field, or a sign or "$" with no digit after it, is no number; value is then left
  // untouched.
  if (i >= text.size()) return false;
  uint32_t number = 0;  // only the low 8 bits matter, so wrapping is harmless
  for (; i < text.size(); ++i) {
    const int digit =
        base == 16 ? HexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
    if (digit < 0) return false;
    number = number * static_cast<uint32_t>(base) + static_cast<uint32_t>(digit);
  }
  if (negative) number = 0u - number;
  // The result is 0 to 255: "$1E" gives 30, "300" gives 44 and "-1" gives 255.
  value = static_cast<int32_t>(number & 0xFFu);
  return true;
}

// Field n sets colour n. An empty or malformed field, or one whose low byte is 0 (such as "256"),
// keeps the colour already there: "::$1E" changes only the third, to 30. Fields beyond colourCount
// are ignored.
void ApplyColourList(std::string_view list, ColourSet& colours) {
  std::string_view rest = list;
  for (int n = 1; n <= colourCount; ++n) {
    const std::size_t colon = rest.find(':');
    const std::string_view valueText = rest.substr(0, colon);
    int32_t value = 0;
    if (ReadColourValue(valueText, value) && (value & 0xFF) != 0) {
      colours.colours[static_cast<std::size_t>(n - 1)] = static_cast<uint8_t>(value & 0xFF);
    }
    // Without a further colon the field just read was the last one; going on would make npos + 1
    // wrap to 0 and read it again for the next colour.
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
}

void ParseOptions(const std::vector<std::string>& parameters, Options& options) {
  for (const std::string& typed : parameters) {
    // Options are matched in either case; the file name keeps the case it was typed in.
    const std::string upper = Upper(typed);
    // Only the exact "/m" matches; "/mono" fits no branch and is passed over.
    if (upper == "/M") {
      // The mono set replaces the colours so far, "/c" lists given before it included.
      options.forceMono = true;
      // A "/c" list that comes later changes single colours of the mono set.
      options.colours = monoTable;
    } else if (upper.starts_with("/?")) {
      // Later parameters are not read, but what earlier ones set stays in options.
      options.showUsage = true;
      return;
    } else if (upper.starts_with("/E")) {
      // Names separated by commas; empty ones are passed over.
      std::string_view list = std::string_view(upper).substr(2);
      while (!list.empty()) {
        const std::size_t comma = list.find(',');
        if (comma != 0) options.entryCategories.emplace_back(list.substr(0, comma));
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
      }
    } else if (upper.starts_with("/C")) {
      ApplyColourList(std::string_view(upper).substr(2), options.colours);
    } else if (upper.starts_with("/H")) {
      std::string name = upper.substr(2, nameLimit);
      // "/hdocs" becomes "DOCS.HLP", while a name with a full stop anywhere is kept as it is.
      if (name.find('.') == std::string::npos) {
        name += ".HLP";
        if (name.size() > nameLimit) name.resize(nameLimit);
      }
      options.helpFileName = name;
      // Set even for a bare "/h", whose name becomes ".HLP".
      options.helpFileGiven = true;
    } else if (upper.find('/') == std::string::npos) {
      // The last file name given wins.
      options.fileToEdit = typed.substr(0, nameLimit);
    }
  }
}

std::string UsageText() {
  std::string text = std::string(programTitle) + " - Optional command line parameters:\r\n";
  for (std::string_view line : usageLines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

}  // namespace author
