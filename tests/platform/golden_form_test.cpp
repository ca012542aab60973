// The golden form of screen dumps: the letter map and legend, and the earlier hexadecimal form
// read as the same screens.
#include "support/golden_form.h"

#include <gtest/gtest.h>

#include <string>

namespace testsupport {
namespace {

// A dump of 25 rows of text and attributes: the first cells of row 1 get the attributes given,
// every other cell 07.
std::string Dump(const std::string& firstAttributes) {
  std::string dump;
  for (int row = 0; row < 25; ++row) dump += std::string(80, row == 0 ? 'x' : ' ') + "\n";
  dump += "--\n";
  for (int row = 0; row < 25; ++row) {
    std::string hex;
    for (int column = 0; column < 80; ++column) hex += "07";
    if (row == 0) hex.replace(0, firstAttributes.size(), firstAttributes);
    dump += hex + "\n";
  }
  return dump + "==\n";
}

TEST(GoldenForm, NamesEachAttributeOnce) {
  const std::string form = GoldenForm(Dump("1E1E9F"));
  EXPECT_NE(form.find("|" + std::string(80, ' ') + "|\n--\n|aabccc"), std::string::npos);
  EXPECT_NE(form.find("\na 1E yellow on blue\nb 9F blinking white on blue\nc 07 light grey on "
                      "black\n==\n"),
            std::string::npos)
      << form;
}

TEST(GoldenForm, HexGoldenReadsAsTheSameScreens) {
  const std::string dump = Dump("4F3070");
  std::string hexGolden;
  bool text = true;
  for (std::size_t at = 0; at < dump.size();) {
    const std::size_t end = dump.find('\n', at);
    const std::string line = dump.substr(at, end - at);
    if (line == "--") text = false;
    hexGolden += (text && line != "==") ? "|" + line + "|\n" : line + "\n";
    if (line == "==") text = true;
    at = end + 1;
  }
  EXPECT_EQ(FromHexGolden(hexGolden), GoldenForm(dump));
  EXPECT_EQ(FromHexGolden(GoldenForm(dump)), GoldenForm(dump));
}

TEST(GoldenForm, AttributeNames) {
  const struct {
    unsigned char attribute;
    const char* name;
  } cases[] = {
      {0x07, "light grey on black"},   {0x70, "black on light grey"}, {0x5E, "yellow on magenta"},
      {0xCF, "blinking white on red"}, {0x08, "dark grey on black"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AttributeName(c.attribute), c.name);
  }
}

}  // namespace
}  // namespace testsupport
