// The four programs at the host's edge, run as built on real files in a temporary directory:
// --help, --version and "--", exit statuses, file names as the user gave them in what goes to
// standard output and error, and host names a DOS name cannot spell.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/version.h"
#include "support/golden.h"
#include "support/run_program.h"
#include "viewer/fixture.h"

namespace {

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

using testsupport::ProgramRun;

class CommandLines : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testsupport::EnterTempDir(); }
  void TearDown() override { testsupport::LeaveTempDir(dir_); }

  // Runs program with arguments in the directory `in` (relative to the temporary directory),
  // with no terminal: headless from keys when keys is given, else with no key script and no
  // terminal device at all.
  ProgramRun Run(const std::string& program, const std::vector<std::string>& arguments,
                 const char* keys = nullptr, const std::string& in = ".") {
    std::vector<std::string> argv = {testsupport::BuiltProgram(program)};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    testsupport::ProgramOptions options;
    options.directory = dir_.path + "/" + in;
    options.unset = {"CORVIL_KEYS", "CORVIL_KEYFILE"};
    if (keys != nullptr) {
      options.keys = keys;
    } else {
      options.environment = {"CORVIL_TTY=/nonexistent"};
    }
    return testsupport::RunProgram(argv, options);
  }
  void Write(const std::string& name, std::string_view bytes) {
    testsupport::WriteHostFile(dir_.path + "/" + name, bytes);
  }
  std::string Read(const std::string& name) {
    return testsupport::ReadHostFile(dir_.path + "/" + name);
  }
  bool Exists(const std::string& name) { return std::filesystem::exists(dir_.path + "/" + name); }
  void WriteHelp(const std::string& name, std::string_view text) {
    Write(name, fixture::Build(fixture::OneCategory({fixture::TextPage("Page", text)})));
  }

  testsupport::TempDir dir_;
};

TEST_F(CommandLines, HelpAndVersionNeedNoTerminal) {
  const std::string version = std::string(platform::corvilVersion);
  for (const char* program : {"runview", "corvil", "corvilc", "keyview", "hlp2txt", "hlp2html",
                              "hlp2hls", "corvil-lsp"}) {
    SCOPED_TRACE(program);
    const std::string name = program;
    const bool interactive = name != "corvilc" && name != "hlp2txt" && name != "hlp2html" &&
                             name != "hlp2hls" && name != "corvil-lsp";
    ProgramRun help = Run(program, {"--help"});
    EXPECT_EQ(help.status, 0) << help.error;
    EXPECT_EQ(help.error, "");
    EXPECT_EQ(help.output.substr(0, 7 + std::string(program).size()),
              "Usage: " + std::string(program));
    for (const char* item : {"--help", "--version"}) {
      EXPECT_NE(help.output.find(item), std::string::npos) << item;
    }
    if (interactive) {
      for (const char* item : {"CORVIL_KEYS", "CORVIL_KEYFILE", "CORVIL_SCREEN", "CORVIL_TIME",
                               "CORVIL_MONO", "CORVIL_COLORS", "CORVIL_TTY"}) {
        EXPECT_NE(help.output.find(item), std::string::npos) << item;
      }
    }
    ProgramRun shown = Run(program, {"--version"});
    EXPECT_EQ(shown.status, 0);
    // The GNU form: version line, copyright line, licence line, no warranty.
    EXPECT_EQ(shown.output, std::string(program) + " (corvil) " + version +
                                "\n"
                                "Copyright (C) 2026 the corvil developers.\n"
                                "License MIT: <https://opensource.org/licenses/MIT>.\n"
                                "This is free software: you are free to change and redistribute "
                                "it.\n"
                                "There is NO WARRANTY, to the extent permitted by law.\n");
  }
  // The options of each program are listed.
  EXPECT_NE(Run("runview", {"--help"}).output.find("/x"), std::string::npos);
  EXPECT_NE(Run("corvil", {"--help"}).output.find("/hFILE"), std::string::npos);
  for (const char* program : {"runview", "corvil"}) {
    SCOPED_TRACE(program);
    const std::string help = Run(program, {"--help"}).output;
    for (const char* item : {"CORVIL_PRINTER=", "CORVIL_PRINTER_FORMAT=text", "COMSPEC"}) {
      EXPECT_NE(help.find(item), std::string::npos) << item;
    }
  }
  EXPECT_NE(Run("corvilc", {"--help"}).output.find("--output"), std::string::npos);
  EXPECT_NE(Run("keyview", {"--help"}).output.find("--test-pattern"), std::string::npos);
  // The short usage texts need no terminal either.
  ProgramRun usage = Run("corvil", {"/?"});
  EXPECT_EQ(usage.status, 0);
  EXPECT_EQ(usage.output.substr(0, 56),
            " The Corvil 4.1-S  - Optional command line parameters:\n-");
  EXPECT_NE(
      usage.output.find("      See color table in F1-Help for color values. 0=use default.\n"),
      std::string::npos);
  EXPECT_EQ(usage.output.find('\r'), std::string::npos);
  EXPECT_EQ(Run("runview", {"/?"}).output.substr(0, 42),
            "Using Help files created with The Corvil.\n");
}

TEST_F(CommandLines, DoubleDashEndsTheOptions) {
  Write("-x.hls", "!CATEGORY=Dash\r\nDash text\r\n");
  ProgramRun compiled = Run("corvilc", {"-q", "--", "-x.hls"});
  EXPECT_EQ(compiled.status, 0) << compiled.error;
  EXPECT_TRUE(Exists("-x.hlp"));
  ProgramRun grouped = Run("corvilc", {"-cq", "--", "-x.hls"});
  EXPECT_EQ(grouped.status, 0) << grouped.error;
  EXPECT_EQ(grouped.output, "");
  ProgramRun viewed = Run("runview", {"--", "-x"}, "<dump><Esc>");
  EXPECT_EQ(viewed.status, 0);
  EXPECT_NE(viewed.screen.find("Dash text"), std::string::npos);
  ProgramRun edited = Run("corvil", {"--", "-x.hls"}, "<dump><A-x>");
  EXPECT_NE(edited.screen.find("!CATEGORY=Dash"), std::string::npos);
  // An unknown long option is refused, never taken as a file name.
  for (const char* program : {"runview", "corvil"}) {
    SCOPED_TRACE(program);
    ProgramRun unknown = Run(program, {"--bogus"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.error, std::string(program) + ": unknown option '--bogus'\nTry '" + program +
                                 " --help' for more information.\n");
  }
  EXPECT_FALSE(Exists("--bogus.hls"));
  // After "--" an argument that looks like an option is a name.
  ProgramRun named = Run("runview", {"--", "--help"}, "<dump><Esc>");
  EXPECT_EQ(named.output, "");
  EXPECT_NE(named.screen.find("Help file not found"), std::string::npos);
}

// Every program reads its options alike: a long option may be shortened to any start that
// names one option, a usage problem is told in one form, and a second file corvil would drop
// is refused.
TEST_F(CommandLines, OneWayToReadTheOptions) {
  WriteHelp("good.hlp", "Fine");
  Write("a.hls", "!CATEGORY=A\r\nText\r\n");
  Write("b.hls", "!CATEGORY=B\r\nText\r\n");
  // A category that no link reaches: a warning.
  Write("w.hls", "!CATEGORY=A\r\nText\r\n!CATEGORY=Lost\r\nText\r\n");
  const std::string version = std::string(platform::corvilVersion);
  for (const char* program : {"runview", "corvil", "corvilc", "keyview", "hlp2txt", "hlp2html",
                              "hlp2hls", "md2hls", "corvil-lsp"}) {
    SCOPED_TRACE(program);
    for (const char* shortened : {"--vers", "--h"}) {
      ProgramRun run = Run(program, {shortened});
      EXPECT_EQ(run.status, 0) << shortened;
      EXPECT_EQ(run.error, "") << shortened;
    }
    const std::string versionLine = std::string(program) + " (corvil) " + version + "\n";
    EXPECT_EQ(Run(program, {"--vers"}).output.substr(0, versionLine.size()), versionLine);
    ProgramRun unknown = Run(program, {"--nosuch"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.error, std::string(program) + ": unknown option '--nosuch'\nTry '" + program +
                                 " --help' for more information.\n");
  }
  struct Case {
    const char* program;
    std::vector<std::string> arguments;
    int status;
    std::string error;  // its first line
  };
  const Case cases[] = {
      {"corvil", {"a.hls", "b.hls"}, 2, "corvil: only one file can be edited at a time"},
      {"corvil",
       {"a.hls", "/m", "--", "b.hls"},
       2,
       "corvil: only one file can be edited at a time"},
      {"runview", {"good", "--top"}, 2, "runview: option '--topic' needs an argument"},
      {"runview", {"good", "-x"}, 2, "runview: unknown option '-x'"},
      {"hlp2txt", {"-lz", "good.hlp"}, 2, "hlp2txt: unknown option '-z'"},
      {"hlp2hls", {"good.hlp", "--out"}, 2, "hlp2hls: option '--output' needs an argument"},
      {"keyview", {"extra"}, 2, "keyview: unexpected argument 'extra'"},
      // gcc's spelling of --Werror.
      {"corvilc", {"-Werror", "w.hls"}, 1, "w.hls:3:1: error: "},
      {"corvilc", {"--Werror", "w.hls"}, 1, "w.hls:3:1: error: "},
      {"corvilc", {"--check", "--", "-Werror"}, 1, "corvilc: error: File not found: -Werror"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + testsupport::Joined(c.arguments));
    ProgramRun run = Run(c.program, c.arguments, "<Esc>");
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.error.substr(0, c.error.size()), c.error) << run.error;
  }
  EXPECT_FALSE(Exists("w.hlp"));
}

// Without a terminal (and without a key script) the interactive programs say why, named as
// they were started, and end with 1; a bad key script ends them with 2.
TEST_F(CommandLines, NoTerminalEndsWithOneAndSaysWhy) {
  WriteHelp("good.hlp", "Fine");
  for (const char* program : {"runview", "corvil", "keyview"}) {
    SCOPED_TRACE(program);
    std::vector<std::string> arguments;
    if (std::string_view(program) == "runview") arguments = {"good"};
    ProgramRun run = Run(program, arguments);
    EXPECT_EQ(run.status, 1);
    const std::string want = std::string(program) +
                             ": cannot open the terminal: /nonexistent: No such file or directory";
    EXPECT_EQ(run.error.substr(0, want.size()), want);
    EXPECT_EQ(Run(program, arguments, "<nosuchkey>").status, 2);
  }
}

// A help file that cannot be opened keeps the viewer's prompt for another name; when the
// reader gives up, standard error names the file as given and the reason.
TEST_F(CommandLines, RunviewSaysWhyAHelpFileCannotBeOpened) {
  Write("notes.hlp", "not a help file at all");
  std::filesystem::create_directory(dir_.path + "/secret");
  WriteHelp("secret/locked.hlp", "Locked");
  std::filesystem::permissions(dir_.path + "/secret/locked.hlp", std::filesystem::perms::none);
  struct Case {
    std::vector<std::string> arguments;
    const char* keys;
    std::string error;
    bool needsUser;  // root reads a file whatever its mode
  };
  const Case cases[] = {
      {{"nosuch.hlp"}, "<dump><Esc>", "runview: nosuch.hlp: No such file or directory\n", false},
      {{"nosuch"}, "<dump><Esc>", "runview: nosuch.hlp: No such file or directory\n", false},
      {{"sub/nosuch.hlp"},
       "<dump><Esc>",
       "runview: sub/nosuch.hlp: No such file or directory\n",
       false},
      {{"notes"}, "<Esc><dump><Esc>", "runview: notes.hlp: not a help file\n", false},
      // A name typed at the prompt is the one named.
      {{"nosuch"},
       "<dump><C-y>other<Enter><Esc>",
       "runview: other.hlp: No such file or directory\n",
       false},
      {{"secret/locked.hlp"},
       "<dump><Esc>",
       "runview: secret/locked.hlp: Permission denied\n",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testsupport::Joined(c.arguments));
    if (c.needsUser && getuid() == 0) continue;
    ProgramRun run = Run("runview", c.arguments, c.keys);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.error, c.error);
    EXPECT_NE(run.screen.find("Help file not found"), std::string::npos);
  }
  if (getuid() != 0) {
    ProgramRun text = Run("hlp2txt", {"secret/locked.hlp"});
    EXPECT_EQ(text.status, 1);
    EXPECT_EQ(text.error, "hlp2txt: secret/locked.hlp: Permission denied\n");
  }
  std::filesystem::permissions(dir_.path + "/secret/locked.hlp", std::filesystem::perms::owner_all);
}

TEST_F(CommandLines, RunviewEndsWithOneAfterAnErrorItReported) {
  WriteHelp("good.hlp", "Fine");
  Write("notes.hlp", "not a help file at all");
  // A file whose second page starts past its end (the page index closes the file): that page
  // cannot be read.
  std::string broken = fixture::Build(
      fixture::OneCategory({fixture::TextPage("P1", "x"), fixture::TextPage("P2", "y")}));
  broken.replace(broken.size() - 4, 4, "\xF0\xFF\xFF\x00");
  Write("broken.hlp", broken);
  Write("show.shw", "Title\r\n10 14\r\n");
  struct Case {
    std::vector<std::string> arguments;
    const char* keys;
    int status;
  };
  const Case cases[] = {
      {{"good"}, "<Esc>", 0},
      {{"good", "/x"}, "<A-x>", 0},
      {{"good", "show"}, "", 0},
      {{"good", "missing"}, "", 1},
      {{"notes"}, "<Esc><Esc>", 1},
      {{"nothere"}, "<Esc>", 1},
      {{"notes", "show"}, "<Esc><Esc>", 1},
      {{"broken"}, "<PgDn><Esc><Esc>", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testsupport::Joined(c.arguments));
    EXPECT_EQ(Run("runview", c.arguments, c.keys).status, c.status);
  }
}

TEST_F(CommandLines, MessagesNameFilesAsTheUserGaveThem) {
  WriteHelp("nav.hlp", "Nav");
  std::filesystem::create_directories(dir_.path + "/d.v2");
  struct Case {
    std::vector<std::string> arguments;
    const char* output;
  };
  const Case cases[] = {
      {{"nav", "/z"}, "Error with input file: /z.shw\n"},
      {{"nav", "d.v2/s"}, "Error with input file: d.v2/s.shw\n"},
      {{"nav", "Missing.Shw"}, "Error with input file: Missing.Shw\n"},
      {{"nav",
        "a\xC2\x9B"
        "b"},
       "Error with input file: a\\xc2\\x9bb.shw\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testsupport::Joined(c.arguments));
    ProgramRun run = Run("runview", c.arguments, "");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, c.output);
  }
  // corvilc: a C1 control in a name, raw or as UTF-8, is shown as an escape.
  ProgramRun c1 = Run("corvilc", {"x\x9B.hls"});
  EXPECT_EQ(c1.status, 1);
  EXPECT_EQ(c1.error, "corvilc: error: File not found: x\\x9b.hls\n");
  ProgramRun c1Utf8 = Run("corvilc", {"x\xC2\x9B.hls"});
  EXPECT_EQ(c1Utf8.status, 1);
  EXPECT_EQ(c1Utf8.error.substr(0, 33), "corvilc: error: x\\xc2\\x9b.hls: th");
}

// A file name in a message can neither start a line of its own nor turn the message about: a
// line feed and the bidirectional controls in it are shown as escapes by every program.
TEST_F(CommandLines, NamesInMessagesEscapeLineFeedsAndBidirectionalControls) {
  const std::string name = "no\nsuch\xE2\x80\xAEslh";  // a line feed and U+202E
  const std::string shown = "no\\x0asuch\\xe2\\x80\\xaeslh";
  WriteHelp("nav.hlp", "Nav");
  Write("exists.hls", "");
  struct Case {
    const char* program;
    std::vector<std::string> arguments;
    const char* keys;
    std::string error;   // standard error
    std::string output;  // standard output
  };
  const Case cases[] = {
      {"hlp2txt",
       {name + ".hlp"},
       nullptr,
       "hlp2txt: " + shown + ".hlp: the name holds a character that code page 437 does not have\n",
       ""},
      {"hlp2hls",
       {name + ".hlp"},
       nullptr,
       "hlp2hls: error: " + shown + ".hlp: No such file or directory\n",
       ""},
      {"hlp2hls",
       {"-o", "no/" + name + ".hls", "nav.hlp"},
       nullptr,
       "hlp2hls: error: no/" + shown + ".hls: cannot be created\n",
       ""},
      {"runview", {name}, "<Esc>", "runview: " + shown + ".hlp: No such file or directory\n", ""},
      {"runview", {"nav", name}, "", "", "Error with input file: " + shown + ".shw\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + testsupport::Joined(c.arguments));
    const ProgramRun run = Run(c.program, c.arguments, c.keys);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.error, c.error);
    EXPECT_EQ(run.output, c.output);
  }
}

TEST_F(CommandLines, HostNamesADosNameCannotSpellOpenThatVeryFile) {
  struct Case {
    const char* source;  // as given to corvilc
    const char* output;  // the compiled file expected beside it
    const char* summary;
  };
  const Case cases[] = {
      {"GUIDE.HLS", "guide.hlp", "guide.hlp: 1 category, 1 page, 70 bytes written\n"},
      {"Mixed.hls", "mixed.hlp", "mixed.hlp: 1 category, 1 page, 70 bytes written\n"},
      {"caf\xC3\xA9.hls", "caf\xC3\xA9.hlp",
       "caf\xC3\xA9.hlp: 1 category, 1 page, 70 bytes written\n"},
      // The compiled file of a source reached through its alias takes the source's host stem.
      {"my file.hls", "my file.hlp", "my file.hlp: 1 category, 1 page, 70 bytes written\n"},
      {"a+b.hls", "a+b.hlp", "a+b.hlp: 1 category, 1 page, 70 bytes written\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    Write(c.source, "!CATEGORY=One\r\n");
    ProgramRun run = Run("corvilc", {c.source});
    EXPECT_EQ(run.status, 0) << run.error;
    EXPECT_EQ(run.output, c.summary);
    EXPECT_TRUE(Exists(c.output));
  }
  // Sources whose names hold a blank or a "+" are read through their aliases.
  std::filesystem::create_directories(dir_.path + "/My Docs");
  Write("My Docs/a+b.v2.hls", "!CATEGORY=One\r\n");
  ProgramRun spaced = Run("corvilc", {"-o", "out.hlp", "My Docs/a+b.v2.hls"});
  EXPECT_EQ(spaced.status, 0) << spaced.error;
  EXPECT_EQ(spaced.output, "out.hlp: 1 category, 1 page, 70 bytes written\n");
  // corvil edits and saves the very file it was given; nothing else is written, and the .BAK
  // takes the host name's stem.
  struct EditCase {
    const char* argument;  // as given
    const char* file;
    const char* backup;
    const char* directory = "edit";  // where corvil runs
  };
  const EditCase edits[] = {
      {"UPPER.HLS", "UPPER.HLS", "UPPER.BAK"},
      {"lower.hls", "lower.hls", "lower.bak"},
      {"my notes.hls", "my notes.hls", "my notes.bak"},
      {"caf\xC3\xA9 au lait.hls", "caf\xC3\xA9 au lait.hls", "caf\xC3\xA9 au lait.bak"},
      {"\xE6\x97\xA5\xE6\x9C\xAC.hls", "\xE6\x97\xA5\xE6\x9C\xAC.hls",
       "\xE6\x97\xA5\xE6\x9C\xAC.bak"},
      {"README", "README", "README.BAK"},
      // A directory DOS cannot spell: the editor's full name must not be cut at its blank.
      {"notes.hls", "notes.hls", "notes.bak", "edit/My Docs"},
      {"notes.hls", "notes.hls", "notes.bak", "edit/a+b \xE6\x97\xA5"},
  };
  for (const EditCase& c : edits) {
    SCOPED_TRACE(std::string(c.argument) + " in " + c.directory);
    std::filesystem::remove_all(dir_.path + "/edit");
    const std::string where = c.directory;
    std::filesystem::create_directories(dir_.path + "/" + where);
    Write(where + "/" + c.file, "old line\r\n");
    ProgramRun edited = Run("corvil", {c.argument}, "New <F2><A-x>", where);
    EXPECT_EQ(edited.status, 0) << edited.error;
    // Names compared without regard to ASCII case: which case a rewritten file takes is the
    // save's business.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path + "/" + where)) {
      files[Lower(entry.path().filename().string())] =
          testsupport::ReadHostFile(entry.path().string());
    }
    EXPECT_EQ(files, (std::map<std::string, std::string>{{Lower(c.file), "New old line\r\n"},
                                                         {Lower(c.backup), "old line\r\n"}}));
  }
  // A new name that cannot be carried through the editor is refused with a message, and no
  // other file is edited in its place (a control byte would end the name after "a").
  Write("a.hls", "a text\r\n");
  struct RefusedCase {
    const char* argument;  // as given
    const char* message;   // how the message begins
  };
  const RefusedCase refusals[] = {
      {"new notes.hls", "corvil: cannot edit 'new notes.hls': "},
      {"a\x1B"
       "b.hls",
       "corvil: cannot edit 'a\\x1bb.hls': "},
  };
  for (const RefusedCase& c : refusals) {
    SCOPED_TRACE(c.argument);
    ProgramRun refused = Run("corvil", {c.argument}, "X<F2><A-x>");
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.error.substr(0, std::string(c.message).size()), c.message);
  }
  EXPECT_FALSE(Exists("new.hls"));
  EXPECT_EQ(Read("a.hls"), "a text\r\n");
  // runview shows a help file whose name holds a blank.
  WriteHelp("the guide.hlp", "Guide page");
  ProgramRun viewed = Run("runview", {"the guide"}, "<dump><Esc>");
  EXPECT_EQ(viewed.status, 0);
  EXPECT_NE(viewed.screen.find("Guide page"), std::string::npos);
}

TEST_F(CommandLines, NamesChosenInTheListingOrTypedOpenThatVeryFile) {
  struct Case {
    const char* name;
    const char* keys;   // after the file start.hls is loaded
    const char* shown;  // on the screen after the load
    const char* file;   // saved by F2 with an X typed in front
    const char* contents;
  };
  const Case cases[] = {
      {"no extension, chosen", "<F3>*.*<Enter>N<Enter>", "notes text", "work/notes",
       "Xnotes text\r\n"},
      {"no extension, typed", "<F3>NOTES.<Enter>", "notes text", "work/notes", "Xnotes text\r\n"},
      {"no extension, included", "<F4>NOTES.<Enter>", "notes text", "work/start.hls",
       "Xnotes text\r\nstart\r\n"},
      {"a blank, chosen", "<F3>*.HLS<Enter>M<Enter>", "blank text", "work/my notes.hls",
       "Xblank text\r\n"},
      {"a blank, typed, is refused", "<F3>my notes<Enter><dump><Esc>", "MY NOTES.HLS   <Esc>",
       "work/start.hls", "Xstart\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir_.path + "/work");
    std::filesystem::create_directories(dir_.path + "/work");
    Write("work/start.hls", "start\r\n");
    Write("work/notes", "notes text\r\n");
    Write("work/my notes.hls", "blank text\r\n");
    const std::string keys = std::string(c.keys) + "<dump>X<F2><A-x>";
    ProgramRun run = Run("corvil", {"start.hls"}, keys.c_str(), "work");
    EXPECT_EQ(run.status, 0) << run.error;
    EXPECT_NE(run.screen.find(c.shown), std::string::npos);
    EXPECT_EQ(Read(c.file), c.contents);
    for (const char* stray :
         {"work/notes.", "work/my", "work/my.hls", "work/notes.hls", "work/mynote~1.hls"}) {
      EXPECT_FALSE(Exists(stray)) << stray;
    }
  }
}

TEST_F(CommandLines, EveryProgramWorksInADirectory200CharactersDeep) {
  std::string deep = ".";
  while (deep.size() < 200) deep += "/" + std::string(30, 'x');
  std::filesystem::create_directories(dir_.path + "/" + deep);
  Write(deep + "/main.hls", "!CATEGORY=Main\r\nMain page\r\n!INCLUDE part\r\n");
  Write(deep + "/part.hls", "!CATEGORY=Part\r\nPart page\r\n");
  ProgramRun compiled = Run("corvilc", {"main.hls"}, nullptr, deep);
  EXPECT_EQ(compiled.status, 0) << compiled.error;
  EXPECT_EQ(compiled.output, "main.hlp: 2 categories, 2 pages, 126 bytes written\n");
  // From outside, named by its whole path; messages keep the path as given.
  ProgramRun outside = Run("corvilc", {"-c", deep + "/main.hls"});
  EXPECT_EQ(outside.status, 0) << outside.error;
  EXPECT_EQ(outside.output, deep + "/main.hls: syntax OK: 2 categories, 2 pages\n");
  ProgramRun viewed = Run("runview", {"main"}, "<dump><Esc>", deep);
  EXPECT_EQ(viewed.status, 0);
  EXPECT_NE(viewed.screen.find("Main page"), std::string::npos);
  // Only the screen shortens a long name, at its left, so the file's own name stays in view.
  Write(deep + "/bad.hlp", "not a help file");
  ProgramRun refused = Run("runview", {deep + "/bad"}, "<dump><Esc><Esc>");
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.screen.find("XXXXXXX\\BAD.hlp - Not a valid Corvil file"), std::string::npos)
      << refused.screen.substr(0, 2000);
  ProgramRun edited = Run("corvil", {"main.hls"}, "<F3>part<Enter><dump>X<F2><A-x>", deep);
  EXPECT_EQ(edited.status, 0) << edited.error;
  EXPECT_NE(edited.screen.find("C:PART.HLS"), std::string::npos);
  EXPECT_EQ(Read(deep + "/part.hls"), "X!CATEGORY=Part\r\nPart page\r\n");
}

}  // namespace
