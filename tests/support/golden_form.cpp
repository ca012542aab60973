// The golden form of screen dumps: text rows between bars, attributes as a letter map with a
// legend, so that a reviewer sees where the colours change and what they are.
#include "support/golden_form.h"

#include <array>
#include <cstdint>
#include <vector>

namespace testsupport {
namespace {

constexpr int rows = 25;
constexpr std::size_t columns = 80;

// The letters of the attribute map, in the order they are given out: every printable ASCII
// character but the blank and the bar.
constexpr std::string_view mapLetters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
    "#$%&*+=?@^~<>{}[]()/\\;:,.!'\"`-_";
static_assert(mapLetters.size() == 93);

constexpr std::array<std::string_view, 16> colourNames = {
    "black",     "blue",          "green",     "cyan",       "red",         "magenta",
    "brown",     "light grey",    "dark grey", "light blue", "light green", "light cyan",
    "light red", "light magenta", "yellow",    "white",
};

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// True for a row of 160 hexadecimal digits: an attribute row of the dump format.
bool IsHexRow(std::string_view line) {
  if (line.size() != columns * 2) return false;
  for (const char c : line) {
    if (HexDigit(c) < 0) return false;
  }
  return true;
}

// The attribute rows of one dump as a letter map and legend; the rows as they are when they
// are not all hexadecimal or hold more attributes than there are letters.
std::string AttributeMap(const std::vector<std::string_view>& hexRows) {
  std::string same;
  for (const std::string_view row : hexRows) same += std::string(row) + "\n";
  if (hexRows.size() != static_cast<std::size_t>(rows)) return same;
  std::array<int, 256> letterOf{};
  letterOf.fill(-1);
  std::vector<uint8_t> order;
  std::string map;
  for (const std::string_view row : hexRows) {
    if (!IsHexRow(row)) return same;
    map += '|';
    for (std::size_t column = 0; column < columns; ++column) {
      const auto attribute =
          static_cast<uint8_t>(HexDigit(row[column * 2]) * 16 + HexDigit(row[column * 2 + 1]));
      if (letterOf[attribute] < 0) {
        if (order.size() == mapLetters.size()) return same;
        letterOf[attribute] = static_cast<int>(order.size());
        order.push_back(attribute);
      }
      map += mapLetters[static_cast<std::size_t>(letterOf[attribute])];
    }
    map += "|\n";
  }
  constexpr char hex[] = "0123456789ABCDEF";
  for (std::size_t i = 0; i < order.size(); ++i) {
    map += mapLetters[i];
    map += ' ';
    map += hex[order[i] >> 4];
    map += hex[order[i] & 0x0F];
    map += ' ';
    map += AttributeName(order[i]);
    map += '\n';
  }
  return map;
}

}  // namespace

std::string AttributeName(unsigned char attribute) {
  std::string name = (attribute & 0x80) != 0 ? "blinking " : "";
  name += colourNames[attribute & 0x0F];
  name += " on ";
  name += colourNames[(attribute >> 4) & 0x07];
  return name;
}

std::string GoldenForm(std::string_view dumps) {
  std::string out;
  bool inText = true;
  std::vector<std::string_view> attributeRows;
  for (const std::string_view line : SplitLines(dumps)) {
    if (inText && line == "--") {
      inText = false;
      attributeRows.clear();
      out += "--\n";
    } else if (!inText && line == "==") {
      out += AttributeMap(attributeRows);
      inText = true;
      out += "==\n";
    } else if (inText) {
      out += "|" + std::string(line) + "|\n";
    } else {
      attributeRows.push_back(line);
    }
  }
  if (!inText) out += AttributeMap(attributeRows);
  return out;
}

std::string FromHexGolden(std::string_view golden) {
  std::string dumps;
  bool inText = true;
  bool sawHex = false;
  for (const std::string_view line : SplitLines(golden)) {
    if (inText && line == "--") {
      inText = false;
    } else if (!inText && line == "==") {
      inText = true;
    } else if (inText && line.size() >= 2 && line.front() == '|' && line.back() == '|') {
      dumps += std::string(line.substr(1, line.size() - 2)) + "\n";
      continue;
    } else if (!inText && IsHexRow(line)) {
      sawHex = true;
    } else if (!inText) {
      return std::string(golden);  // already a letter map
    }
    dumps += std::string(line) + "\n";
  }
  return sawHex ? GoldenForm(dumps) : std::string(golden);
}

}  // namespace testsupport
