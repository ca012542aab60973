// Command-line options of the authoring tool: colour lists, mono, help file, file to edit.
#include "author/options.h"

#include <gtest/gtest.h>

namespace author {
namespace {

// Feeds lists of parameters to ParseOptions and compares the Options it fills in with what is
// expected. The caller puts a base colour set into options.colours first, since the /c values are
// laid over the set already there. Expected sets are built in the same way by With, which takes a
// set by value and replaces one colour in the copy. Tables hold the cases for colours, file names
// and entry categories, while single tests cover a mono base, very long names and the usage text.
ColourSet With(ColourSet set, int n, uint8_t value) {
  // Colours are numbered from 1 as on the command line, so n must be at least 1: with 0 the cast
  // would turn -1 into a huge index.
  set.colours[static_cast<std::size_t>(n - 1)] = value;
  return set;
}

TEST(Options, ParsesParametersInOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> parameters;
    bool forceMono;
    ColourSet colours;
    std::string helpFile;
    std::string fileToEdit;
    bool usage;
  };
  // The set holds fourteen values, so in the case with fifteen the last one has no place and must
  // be dropped without disturbing the others.
  const ColourSet full = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}};
  // A value is cut to its low 8 bits, and a result of 0 keeps the base colour: 256 becomes 0 and
  // changes nothing, 300 becomes 300 - 256 = 44, and -1 becomes 255. An empty or malformed value
  // still uses up its place, so in "/cx:12a::$:9" the 9 lands in colour 5. /m replaces the whole
  // set, which is why /c counts after it but is lost before it.
  const Case cases[] = {
      {"nothing", {}, false, colourTable, "CORVIL.HLP", "", false},
      {"border only", {"/c0:0:0:0:4"}, false, With(colourTable, 5, 4), "CORVIL.HLP", "", false},
      {"one value", {"/c30"}, false, With(colourTable, 1, 30), "CORVIL.HLP", "", false},
      {"fifteen values",
       {"/c1:2:3:4:5:6:7:8:9:10:11:12:13:14:15"},
       false,
       full,
       "CORVIL.HLP",
       "",
       false},
      {"low bits zero", {"/c256"}, false, colourTable, "CORVIL.HLP", "", false},
      {"cut to 8 bits", {"/c300"}, false, With(colourTable, 1, 44), "CORVIL.HLP", "", false},
      {"hexadecimal", {"/c$1E"}, false, With(colourTable, 1, 30), "CORVIL.HLP", "", false},
      {"lower-case hex", {"/C$1e"}, false, With(colourTable, 1, 30), "CORVIL.HLP", "", false},
      {"blanks and sign",
       {"/c  +7:-1"},
       false,
       With(With(colourTable, 1, 7), 2, 255),
       "CORVIL.HLP",
       "",
       false},
      {"malformed kept", {"/cx:12a::$:9"}, false, With(colourTable, 5, 9), "CORVIL.HLP", "", false},
      {"mono then colours",
       {"/m", "/c0:0:0:0:4"},
       true,
       With(monoTable, 5, 4),
       "CORVIL.HLP",
       "",
       false},
      {"colours then mono", {"/c0:0:0:0:4", "/M"}, true, monoTable, "CORVIL.HLP", "", false},
      {"mono word ignored", {"/mono"}, false, colourTable, "CORVIL.HLP", "", false},
      {"help name", {"/hmyhelp"}, false, colourTable, "MYHELP.HLP", "", false},
      {"help with dot", {"/h..\\help"}, false, colourTable, "..\\HELP", "", false},
      {"usage", {"/?"}, false, colourTable, "CORVIL.HLP", "", true},
      {"usage with more", {"/?x", "a.hls"}, false, colourTable, "CORVIL.HLP", "", true},
      {"later file wins",
       {"first.hls", "second.hls"},
       false,
       colourTable,
       "CORVIL.HLP",
       "second.hls",
       false},
      {"file kept as typed", {"Notes"}, false, colourTable, "CORVIL.HLP", "Notes", false},
      {"unknown option", {"/x", "/"}, false, colourTable, "CORVIL.HLP", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Options options;
    options.colours = colourTable;
    ParseOptions(c.parameters, options);
    EXPECT_EQ(options.forceMono, c.forceMono);
    EXPECT_EQ(options.colours, c.colours);
    EXPECT_EQ(options.helpFileName, c.helpFile);
    EXPECT_EQ(options.fileToEdit, c.fileToEdit);
    EXPECT_EQ(options.showUsage, c.usage);
  }
}

// "/e" names entry categories, in capitals, in the order given; several "/e" add up.
TEST(Options, EntryCategories) {
  struct Case {
    std::vector<std::string> parameters;
    std::vector<std::string> entries;
  };
  // Empty names between commas are dropped, while a repeated name is kept twice. A bare "/e" adds
  // nothing, and the parameter after it is not taken as its value.
  const Case cases[] = {
      {{}, {}},
      {{"/eIndex"}, {"INDEX"}},
      {{"/Eindex,Search", "/esearch"}, {"INDEX", "SEARCH", "SEARCH"}},
      {{"/e,a,,b,"}, {"A", "B"}},
      {{"/e", "file.hls"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameters.empty() ? "nothing" : c.parameters[0]);
    Options options;
    options.colours = colourTable;
    ParseOptions(c.parameters, options);
    EXPECT_EQ(options.entryCategories, c.entries);
  }
}

// forceMono records the /m option, not the kind of set in use, so it stays false here although the
// colours are mono.
TEST(Options, MonoBaseStaysMonoWithoutOption) {
  Options options;
  options.colours = monoTable;
  ParseOptions({"/c0:0:0:0:4"}, options);
  EXPECT_EQ(options.colours, With(monoTable, 5, 4));
  EXPECT_FALSE(options.forceMono);
}

TEST(Options, LongNamesAreKeptToTheHostLimit) {
  // A path in a deep directory is never cut into another name; only beyond what the host
  // allows is a name cut.
  Options options;
  ParseOptions({"/h" + std::string(300, 'a'), std::string(300, 'b')}, options);
  // The help name has no dot, so it is put in capitals and given .HLP, 304 characters in all,
  // while the file to edit keeps its case.
  EXPECT_EQ(options.helpFileName, std::string(300, 'A') + ".HLP");
  EXPECT_EQ(options.fileToEdit, std::string(300, 'b'));
  // The second call works on the same Options, and its file name replaces the one from the first
  // call.
  ParseOptions({std::string(5000, 'c')}, options);
  EXPECT_EQ(options.fileToEdit, std::string(nameLimit, 'c'));
}

TEST(Options, UsageTextWordForWord) {
  EXPECT_EQ(UsageText(),
            " The Corvil 4.1-S  - Optional command line parameters:\r\n"
            "-------------------------------------------------------\r\n"
            "corvil fn /? /m /h /e /c#:#:#:#:#:#:#:#:#:#:#:#:#:#\r\n"
            "\r\n"
            "fn    = File name to edit on entry\r\n"
            "/?    = Write this info and terminate\r\n"
            "/m    = Use the mono set of colors, even if a color card is found\r\n"
            "/h... = Default name of on-line Help file. eg. /h\\corvil\\corvil.hlp\r\n"
            "/e... = Entry categories, reached from outside. eg. /eINDEX,SEARCH\r\n"
            "/c... = Specify up to 14 colors for:\r\n"
            "        1..5 = Editor: text, header, block, highlight, border\r\n"
            "        6..8 = Messages, Compile window, Status line\r\n"
            "        9,10 = Top line highlight, Command help window\r\n"
            "      11..14 = Filename window: border, heading, text, cursor\r\n"
            "      See color table in F1-Help for color values. 0=use default.\r\n");
}

}  // namespace
}  // namespace author
