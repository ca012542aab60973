// The publishing tools: hlp2txt and hlp2html run on small files in a temporary directory (text
// as laid out, link labels, raw code page 437, command lines and refused files), and hostile
// files through both: the damaged variants drawn and published in process, the fuzz corpus
// through the programs. Every site made must hold no byte of the help file as markup.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "console/screen.h"
#include "platform/platform.h"
#include "site.h"
#include "support/golden.h"
#include "support/run_program.h"
#include "viewer/corruption_variants.h"
#include "viewer/fixture.h"
#include "viewer/page_screen.h"
#include "viewer/viewer.h"

namespace {

using fixture::TextPage;

using testsupport::ProgramRun;

// Runs a tool of the build with args in the current directory.
ProgramRun RunTool(const std::string& tool, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {testsupport::BuiltProgram(tool)};
  argv.insert(argv.end(), args.begin(), args.end());
  return testsupport::RunProgram(argv);
}

bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

// The HTML a site may hold: only the tags and attribute values that the site writer makes,
// text with no markup character but its entities, and no control byte but the line feed.
// Returns what is wrong, empty when nothing is.
std::string CheckHtml(std::string_view html, bool index) {
  static const std::vector<std::string_view> tags = {
      "!DOCTYPE", "html", "head", "meta",  "title", "link",  "body",    "nav",
      "a",        "span", "main", "pre",   "h1",    "h2",    "section", "ol",
      "li",       "p",    "form", "label", "input", "button"};
  for (std::size_t i = 0; i < html.size(); ++i) {
    const uint8_t c = static_cast<uint8_t>(html[i]);
    if ((c < 0x20 && c != '\n') || c == 0x7F) return "control byte at " + std::to_string(i);
    if (c == '>') return "a > outside a tag at " + std::to_string(i);
    if (c == '&') {
      std::string_view rest = html.substr(i);
      if (!StartsWith(rest, "&amp;") && !StartsWith(rest, "&lt;") && !StartsWith(rest, "&gt;") &&
          !StartsWith(rest, "&quot;")) {
        return "a bare & at " + std::to_string(i);
      }
      continue;
    }
    if (c != '<') continue;
    const std::size_t end = html.find('>', i);
    if (end == std::string_view::npos) return "an open tag at " + std::to_string(i);
    std::string_view tag = html.substr(i + 1, end - i - 1);
    if (tag.find('<') != std::string_view::npos) return "< inside a tag at " + std::to_string(i);
    if (index && (tag == "script src=\"pages.js\"" || tag == "script src=\"search.js\"" ||
                  tag == "/script")) {
      i = end;
      continue;
    }
    std::string_view name = tag.substr(tag[0] == '/' ? 1 : 0);
    name = name.substr(0, name.find(' '));
    bool known = false;
    for (std::string_view t : tags) known = known || t == name;
    if (!known) return "tag <" + std::string(tag) + ">";
    // Attribute values are the writer's own: names, numbers, file names, class lists.
    bool inValue = false;
    for (char v : tag) {
      if (v == '"') {
        inValue = !inValue;
      } else if (inValue && !std::isalnum(static_cast<unsigned char>(v)) &&
                 std::string_view(" ._=,:/-").find(v) == std::string_view::npos) {
        return "attribute value in <" + std::string(tag) + ">";
      }
    }
    i = end;
  }
  return {};
}

// The search data: every string holds printable ASCII only, markup and quote characters as
// \uXXXX escapes.
std::string CheckPagesScript(std::string_view script) {
  for (std::size_t i = 0; i < script.size(); ++i) {
    const uint8_t c = static_cast<uint8_t>(script[i]);
    if ((c < 0x20 && c != '\n') || c >= 0x7F) return "byte " + std::to_string(c);
    if (c == '<' || c == '>' || c == '&' || c == '\'') return "markup at " + std::to_string(i);
    if (c == '\\' && (i + 1 >= script.size() || script[i + 1] != 'u')) {
      return "escape at " + std::to_string(i);
    }
  }
  return {};
}

std::string CheckSite(const std::vector<site::SiteFile>& files) {
  for (const site::SiteFile& file : files) {
    std::string problem;
    if (file.name == "pages.js") {
      problem = CheckPagesScript(file.content);
    } else if (file.name.ends_with(".html")) {
      problem = CheckHtml(file.content, file.name == "index.html");
    }
    if (!problem.empty()) return file.name + ": " + problem;
  }
  return {};
}

class Publishing : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testsupport::EnterTempDir(); }
  void TearDown() override { testsupport::LeaveTempDir(dir_); }
  void Write(const std::string& name, std::string_view bytes) {
    std::remove(name.c_str());
    testsupport::WriteHostFile(name, bytes);
  }
  testsupport::TempDir dir_;
};

// Two categories: links of every kind, a command link with its hidden argument, PC glyphs of
// control bytes, a repeat, an overlay, and a page that goes back with the keep-screen prefix.
fixture::File SampleFile() {
  fixture::File file;
  fixture::Page overlay = TextPage("Second", "First stage text\nline two{S 0}Over");
  file.categories.push_back(
      {"MAIN",
       {TextPage("Start",
                 "Go to {L 2 1}More{/L} or {L 0 2}next{/L}\n"
                 "{L 255 248}[ls]Files{/L} {x 10}{x 7F}{R 3 =}\n{L 2 0}Topic{/L}"),
        overlay}});
  file.categories.push_back({"MORE", {TextPage("More", "The end. {L 1 + 1}Back{/L}")}});
  return file;
}

TEST_F(Publishing, TextOfThePages) {
  Write("sample.hlp", fixture::Build(SampleFile()));
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string out;
  };
  const Case cases[] = {
      {"plain",
       {"sample.hlp"},
       "MAIN:1  Start\nGo to More or next\nFiles \u25BA\u2302===\nTopic\n\n"
       "MAIN:2  Second\nOvert stage text\nline two\n\n"
       "MORE:1  More\nThe end. Back\n\n"},
      {"with links",
       {"--links", "sample.hlp"},
       "MAIN:1  Start\nGo to More [\u2192 MORE:1] or next [\u2192 MAIN:2]\n"
       "Files [\u2192 SPECIAL:248] \u25BA\u2302===\nTopic [\u2192 MORE:1]\n\n"
       "MAIN:2  Second\nOvert stage text\nline two\n\n"
       "MORE:1  More\nThe end. Back [\u2192 MAIN:1]\n\n"},
      {"raw code page 437",
       {"--cp437", "-l", "sample.hlp"},
       "MAIN:1  Start\nGo to More [-> MORE:1] or next [-> MAIN:2]\n"
       "Files [-> SPECIAL:248] \x10\x7F===\nTopic [-> MORE:1]\n\n"
       "MAIN:2  Second\nOvert stage text\nline two\n\n"
       "MORE:1  More\nThe end. Back [-> MAIN:1]\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRun r = RunTool("hlp2txt", c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.output, c.out);
  }
}

TEST_F(Publishing, RawCodePageIsRefusedOnATerminal) {
  Write("sample.hlp", fixture::Build(SampleFile()));
  // script gives the tool a terminal as its standard output and returns its exit status; its
  // -c takes a command line for the shell.
  testsupport::ProgramOptions options;
  options.errorIntoOutput = true;
  const ProgramRun run = testsupport::RunProgram(
      {"script", "-qec", "'" + testsupport::BuiltProgram("hlp2txt") + "' --cp437 sample.hlp",
       "/dev/null"},
      options);
  ASSERT_EQ(run.signal, 0);
  EXPECT_EQ(run.status, 2);
  const std::string& out = run.output;
  EXPECT_NE(out.find("hlp2txt: --cp437 writes raw bytes"), std::string::npos) << out;
  EXPECT_EQ(out.find("Go to"), std::string::npos) << out;
}

TEST_F(Publishing, CommandLinesAndRefusedFiles) {
  const std::string valid = fixture::Build(SampleFile());
  Write("sample.hlp", valid);
  Write("bad.hlp", "HH2" + valid.substr(3));
  // Page 2's record made to start inside the tables.
  std::string damaged = valid;
  const corruption::Layout layout = corruption::LayoutOf(valid);
  corruption::Put32(damaged, layout.pageIndex + 4, layout.categoryTable + 3);
  Write("damaged.hlp", damaged);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* err;  // for status 2: the start of the message
  };
  const Case cases[] = {
      {"no file", {}, 2, "TOOL: "},
      {"unknown option",
       {"--frobnicate", "sample.hlp"},
       2,
       "TOOL: unknown option '--frobnicate'\n"},
      {"missing file", {"nothere.hlp", "site"}, 1, "TOOL: nothere.hlp: cannot open the file\n"},
      {"not a help file", {"bad.hlp", "site"}, 1, "TOOL: bad.hlp: not a valid help file\n"},
      {"a page that cannot be read",
       {"damaged.hlp", "site"},
       1,
       "TOOL: damaged.hlp: page 2 cannot be read\n"},
  };
  for (const char* tool : {"hlp2txt", "hlp2html"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(tool) + ": " + c.name);
      std::vector<std::string> args = c.args;
      // hlp2txt takes one file: the folder word is for hlp2html.
      if (std::string_view(tool) == "hlp2txt" && !args.empty() && args.back() == "site") {
        args.pop_back();
      }
      ProgramRun r = RunTool(tool, args);
      EXPECT_EQ(r.status, c.status);
      std::string err = c.err;
      err.replace(0, 4, tool);
      if (c.status == 2) {
        EXPECT_TRUE(StartsWith(r.error, err)) << r.error;
        EXPECT_NE(r.error.find("Try '" + std::string(tool) + " --help'"), std::string::npos);
      } else {
        EXPECT_EQ(r.error, err);
      }
      EXPECT_EQ(r.output, "");
      EXPECT_FALSE(std::filesystem::exists("site"));
    }
    ProgramRun help = RunTool(tool, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(StartsWith(help.output, "Usage: " + std::string(tool) + " ")) << help.output;
  }
}

TEST_F(Publishing, SiteOfASmallFile) {
  fixture::File file = SampleFile();
  // A title and text that try to be markup, and every byte that can stand in a body as text.
  std::string everyByte;
  for (int b = 3; b < 256; ++b) {
    if (b != 13 && b != '{') everyByte.push_back(static_cast<char>(b));
  }
  file.categories[1].pages.push_back(TextPage(
      "<script>alert(\"x\")</script>",
      "<b onclick='x()'>&amp;</b>\n" + everyByte.substr(0, 70) + "\n" + everyByte.substr(70, 70) +
          "\n" + everyByte.substr(140, 70) + "\n" + everyByte.substr(210)));
  Write("sample.hlp", fixture::Build(file));
  std::filesystem::create_directory("site");
  testsupport::WriteHostFile("site/notes.txt", "mine");
  ProgramRun r = RunTool("hlp2html", {"sample.hlp", "site"});
  ASSERT_EQ(r.status, 0) << r.error;
  EXPECT_EQ(r.output + r.error, "");

  std::vector<site::SiteFile> files;
  for (const char* name : {"index.html", "pages.js", "page-1.html", "page-2.html", "page-3.html",
                           "page-4.html", "corvil.css", "search.js"}) {
    files.push_back({name, testsupport::ReadHostFile(std::string("site/") + name)});
    struct stat info {};
    ASSERT_EQ(::stat((std::string("site/") + name).c_str(), &info), 0) << name;
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~0022u) << name;  // the tests run with umask 022
  }
  EXPECT_EQ(CheckSite(files), "");
  EXPECT_EQ(testsupport::ReadHostFile("site/notes.txt"), "mine");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("site"), {}), 9);

  const std::string& page1 = files[2].content;
  // Links lead to their pages; the command link is shown but inert; link 1 is selected.
  EXPECT_NE(
      page1.find("<a href=\"page-3.html\" data-link=\"1\"><span class=\"a5E\">More</span></a>"),
      std::string::npos);
  EXPECT_NE(
      page1.find("<a href=\"page-2.html\" data-link=\"2\"><span class=\"a1E\">next</span></a>"),
      std::string::npos);
  EXPECT_NE(page1.find("<span class=\"inert\"><span class=\"a1E\">Files</span></span>"),
            std::string::npos);
  EXPECT_EQ(page1.find("ls"), std::string::npos);
  EXPECT_NE(page1.find("<a href=\"page-2.html\" rel=\"next\">Next</a>"), std::string::npos);
  EXPECT_NE(page1.find("<span class=\"off\">Previous</span>"), std::string::npos);
  const std::string& page4 = files[5].content;
  EXPECT_NE(page4.find("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;"), std::string::npos);
  EXPECT_NE(page4.find("&lt;b onclick='x()'&gt;&amp;amp;&lt;/b&gt;"), std::string::npos);
  EXPECT_NE(files[0].content.find(
                "<li><a href=\"page-4.html\">&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;"
                "</a></li>"),
            std::string::npos);
  EXPECT_NE(files[1].content.find("\\u003Cscript\\u003Ealert(\\u0022x\\u0022)"), std::string::npos);
}

// A symbolic link at an output name (the index, a page; dangling or not) is refused with status
// 1 before anything is written: the file it points to stays as it was or is not made, and the
// site's other files are not written either.
TEST_F(Publishing, ASiteNeverWritesThroughALink) {
  Write("sample.hlp", fixture::Build(SampleFile()));
  const struct {
    const char* name;
    bool dangling;
  } cases[] = {
      {"index.html", false}, {"page-1.html", false}, {"page-3.html", true}, {"corvil.css", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all("site");
    std::filesystem::remove("victim");
    std::filesystem::create_directory("site");
    if (!c.dangling) testsupport::WriteHostFile("victim", "theirs");
    std::filesystem::create_symlink("../victim", std::string("site/") + c.name);
    ProgramRun r = RunTool("hlp2html", {"sample.hlp", "site"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.error, std::string("hlp2html: site/") + c.name +
                           ": a symbolic link, not replaced; nothing was written\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("site"), {}), 1);
    EXPECT_TRUE(std::filesystem::is_symlink(std::string("site/") + c.name));
    if (c.dangling) {
      EXPECT_FALSE(std::filesystem::exists("victim"));
    } else {
      EXPECT_EQ(testsupport::ReadHostFile("victim"), "theirs");
    }
  }
  // A hard link at a name is replaced by the new page; the file it shared stays as it was.
  std::filesystem::remove_all("site");
  std::filesystem::create_directory("site");
  testsupport::WriteHostFile("victim", "theirs");
  std::filesystem::create_hard_link("victim", "site/page-2.html");
  ProgramRun r = RunTool("hlp2html", {"sample.hlp", "site"});
  EXPECT_EQ(r.status, 0) << r.error;
  EXPECT_EQ(testsupport::ReadHostFile("victim"), "theirs");
  EXPECT_NE(testsupport::ReadHostFile("site/page-2.html"), "theirs");
}

// Opens bytes as a help file and publishes it in process as both tools do; false when the file
// is refused.
bool PublishInProcess(const std::string& bytes, std::string& problem) {
  std::remove("t.hlp");
  testsupport::WriteHostFile("t.hlp", bytes);
  viewer::ResetViewer();
  std::string error;
  site::SiteCatalogue catalogue;
  if (!viewer::OpenForPublishing("t.hlp", error) || !viewer::DrawAllPages(catalogue.pages, error)) {
    viewer::CloseHelpFile();
    return false;
  }
  const viewer::ViewerEngine& e = viewer::Engine();
  catalogue.categoryNames.emplace_back();
  for (int k = 1; k <= e.categoryCount; ++k) {
    catalogue.categoryNames.emplace_back(e.categoryNames[static_cast<std::size_t>(k)].View());
  }
  for (const viewer::PageScreen& page : catalogue.pages) {
    (void)viewer::TextLines(page, {}, true);
  }
  problem = CheckSite(site::BuildSite(catalogue));
  viewer::CloseHelpFile();
  return true;
}

TEST_F(Publishing, DamagedFilesArePublishedSafelyOrRefused) {
  testsupport::StartKeys("");
  console::ResetConsole();
  viewer::InitViewer();
  std::vector<corruption::Variant> variants;
  for (const corruption::Base& b : corruption::Bases()) {
    corruption::AddFieldVariants(variants, b.bytes, b.tag,
                                 corruption::HeaderAndTableFields(b.bytes));
    corruption::AddTruncations(variants, b.bytes, b.tag);
    corruption::AddRecordVariants(variants, b.bytes, b.tag);
  }
  corruption::AddControlByteVariants(variants, fixture::Build(corruption::MarksFile()), "marks", 1);
  int refused = 0, published = 0;
  for (const corruption::Variant& v : variants) {
    std::string problem;
    if (PublishInProcess(v.bytes, problem)) {
      ++published;
      ASSERT_EQ(problem, "") << v.name;
    } else {
      ++refused;
    }
    ASSERT_EQ(platform::OpenFileCount(), 0) << v.name;
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(published, 0);
  viewer::ResetViewer();
}

TEST_F(Publishing, FuzzCorpusThroughBothPrograms) {
  const std::filesystem::path corpus =
      std::filesystem::path(CORVIL_SOURCE_DIR) / "fuzz" / "helpfile" / "corpus";
  std::vector<std::filesystem::path> inputs;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) inputs.push_back(entry);
  std::sort(inputs.begin(), inputs.end());
  ASSERT_FALSE(inputs.empty());
  // A small script runs both programs on one input and keeps what they came to; four run at a
  // time.
  std::string list;
  for (std::size_t n = 0; n < inputs.size(); ++n) {
    list += std::to_string(n) + " " + inputs[n].string() + "\n";
  }
  testsupport::WriteHostFile("inputs.txt", list);
  testsupport::WriteHostFile("one.sh", "'" + testsupport::BuiltProgram("hlp2txt") +
                                           "' --links \"$2\" >text.$1 2>txt.$1\n"
                                           "echo $? >>txt.$1\n"
                                           "'" +
                                           testsupport::BuiltProgram("hlp2html") +
                                           "' \"$2\" site.$1 >/dev/null 2>html.$1\n"
                                           "echo $? >>html.$1\n");
  const std::vector<std::string> xargs = {"xargs", "-P", "4", "-L", "1", "bash", "one.sh"};
  testsupport::ProgramOptions options;
  options.input = "inputs.txt";
  ASSERT_EQ(testsupport::RunProgram(xargs, options).status, 0);
  int shown = 0, refused = 0;
  for (std::size_t n = 0; n < inputs.size(); ++n) {
    SCOPED_TRACE(inputs[n].string());
    // Each record: the message lines, then the exit status.
    const std::string txt = testsupport::ReadHostFile("txt." + std::to_string(n));
    const std::string html = testsupport::ReadHostFile("html." + std::to_string(n));
    const std::string prefix = "hlp2txt: " + inputs[n].string() + ": ";
    if (txt == "0\n") {
      ++shown;
      EXPECT_EQ(html, "0\n");
      // The text holds glyphs, never a control byte: not in a page and not in a link's target.
      const std::string text = testsupport::ReadHostFile("text." + std::to_string(n));
      const auto control = [](char c) {
        const auto b = static_cast<uint8_t>(c);
        return (b < 0x20 && b != '\n') || b == 0x7F;
      };
      EXPECT_EQ(std::find_if(text.begin(), text.end(), control) - text.begin(),
                static_cast<std::ptrdiff_t>(text.size()));
      const std::string folder = "site." + std::to_string(n);
      for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (!name.ends_with(".html")) continue;
        ASSERT_EQ(CheckHtml(testsupport::ReadHostFile(entry.path().string()), name == "index.html"),
                  "")
            << name;
      }
    } else {
      ++refused;
      // One line of message, then status 1; hlp2html says the same and writes nothing.
      ASSERT_TRUE(StartsWith(txt, prefix)) << txt;
      EXPECT_TRUE(txt.ends_with("\n1\n")) << txt;
      EXPECT_EQ(std::count(txt.begin(), txt.end(), '\n'), 2) << txt;
      EXPECT_EQ(html, "hlp2html" + txt.substr(7));
      EXPECT_FALSE(std::filesystem::exists("site." + std::to_string(n)));
    }
  }
  EXPECT_GT(shown, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
