// Start-up of the authoring tool.
#include "author/startup.h"

#include "author/main_menu.h"
#include "author/viewer_host.h"
#include "compiler/compiler.h"
#include "console/file_picker.h"
#include "console/input.h"
#include "console/path_names.h"
#include "console/screen.h"
#include "editor/editor_shell.h"
#include "platform/platform.h"
#include "viewer/viewer.h"

namespace author {

// Copies each colour by value into the shell, console, menu and dialog state, so a later change to
// the set shows only after another call. It has to run after the resets in StartAuthor, and before
// ShowStartScreen, which paints with messageColour. The message colour goes to two places, the
// console and the menu items.
void DistributeColours(const ColourSet& colours) {
  editor::ShellColours& shell = editor::Shell().colours;
  shell.text = Colour(colours, colourEditorText);
  shell.header = Colour(colours, colourEditorHeader);
  shell.block = Colour(colours, colourEditorBlock);
  shell.highlight = Colour(colours, colourEditorHighlight);
  shell.border = Colour(colours, colourEditorBorder);
  console::Console().messageColour = Colour(colours, colourMessages);
  Menu().itemColour = Colour(colours, colourMessages);
  Menu().compileWindowColour = Colour(colours, colourCompileWindow);
  console::Console().statusAttr = Colour(colours, colourStatusLine);
  Menu().highlightColour = Colour(colours, colourTopHighlight);
  shell.commandHelp = Colour(colours, colourCommandHelp);
  console::Dialogs().fileColours =
      console::ListColours{Colour(colours, colourFileBorder), Colour(colours, colourFileHeading),
                           Colour(colours, colourFileText), Colour(colours, colourFileCursor)};
}

std::string DirectoryFrom(std::string_view directory, std::string_view relative) {
  std::string result(directory);
  while (!relative.empty()) {
    // Without a further slash, find gives npos: substr then takes the whole rest as the last
    // component, and relative becomes empty, which ends the loop.
    const std::size_t slash = relative.find('/');
    const std::string_view part = relative.substr(0, slash);
    relative = slash == std::string_view::npos ? std::string_view() : relative.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      const std::size_t last = result.rfind('\\');
      // In "C:\" the only backslash is at index 2 and the size is 3, so 2 + 1 < 3 fails and ".."
      // leaves the root as it is.
      if (last != std::string::npos && last + 1 < result.size()) {
        // C:\BIN keeps its root backslash, C:\OPT\BIN loses \BIN.
        result.erase(result.find('\\') == last ? last + 1 : last);
      }
      continue;
    }
    // The empty test comes first because back() needs a non-empty string. A root such as "C:\"
    // already ends in a backslash and gets no second one.
    if (result.empty() || result.back() != '\\') result += '\\';
    result += console::UpperCase(part);
  }
  return result;
}

std::vector<std::string> HelpDirectories(std::string_view programDirectory) {
  std::vector<std::string> directories;
  // With an empty base, DirectoryFrom would build a path from the relative part alone, so both
  // entries that depend on the program's directory are left out.
  if (!programDirectory.empty()) {
    directories.emplace_back(programDirectory);
    directories.push_back(DirectoryFrom(programDirectory, CORVIL_DATA_DIR_FROM_PROGRAM));
  }
  directories.push_back(platform::DosPath(CORVIL_DATA_DIR));
  return directories;
}

std::string DefaultHelpFileName(const std::vector<std::string>& directories) {
  std::string plain = "CORVIL.HLP";
  // The bare name is relative, so this test looks in the current directory and wins over the whole
  // list.
  if (console::FileExists(plain)) return plain;
  for (const std::string& directory : directories) {
    // back() below must not be called on an empty string.
    if (directory.empty()) continue;
    std::string beside = directory;
    if (beside.back() != '\\') beside += '\\';
    beside += plain;
    // A path that does not fit the help file name is not cut into another name.
    if (beside.size() <= nameLimit && console::FileExists(beside)) return beside;
  }
  return plain;
}

Options StartAuthor(const std::vector<std::string>& parameters, std::string_view programDirectory) {
  // 1. Every subsystem's own defaults, in order.
  console::InitConsole();
  console::ResetDialogs();
  viewer::InitViewer();
  editor::ResetShell();
  // 2, 3. The help file and the shell's own state.
  ResetHost();
  ResetMenu();
  // 4. The base set, the options, the distribution.
  Options options;
  // The base set must be in place before ParseOptions, since a colour list replaces single entries
  // and leaves the others as they were.
  options.colours = console::IsColourDisplay() ? colourTable : monoTable;
  // Set before parsing, so that "/h" can replace it.
  options.helpFileName = DefaultHelpFileName(HelpDirectories(programDirectory));
  ParseOptions(parameters, options);
  if (options.showUsage) {
    console::ClearFullScreen(console::Console().startAttr);
    console::GotoXY(1, 1);
    const std::string usage = UsageText();
    console::WriteText(usage);
    platform::WriteStandardOutput(usage);
    platform::ExitProgram(0);
  }
  // The parsed values are stored only now because the resets above would overwrite them;
  // ResetHost, for one, puts viewerFileName back to its default.
  console::Console().forceMono = options.forceMono;
  Menu().entryCategories = options.entryCategories;
  Host().viewerFileName = options.helpFileName;
  // An empty name stays empty: RunAuthor takes it as the sign to show the start screen.
  if (!options.fileToEdit.empty()) {
    options.fileToEdit = console::ExpandPath(options.fileToEdit);
  }
  DistributeColours(options.colours);
  // 5. A clean screen.
  console::Window(1, 1, 80, 25);
  console::TextAttr(console::Console().startAttr);
  console::ClrScr();
  // 6. The editor's default extension and the prompt defaults.
  editor::ShellState& shell = editor::Shell();
  shell.defaultExtension = ".HLS";
  // Gives "*.HLS", built from the extension so that the two agree.
  shell.loadName = "*" + shell.defaultExtension;
  shell.includeName = shell.loadName;
  return options;
}

void ShowStartScreen() {
  const uint8_t colour = console::Console().messageColour;
  console::DrawWindow("", 1, 2, colour, 20, 8, 42, 8, 0, 0);
  console::TextAttr(colour);
  console::GotoXY(13, 2);
  console::WriteText(programTitle);
  console::NewLine();
  console::NewLine();
  console::WriteText(" Creating interactive hypertext documents");
  console::NewLine();
  console::WriteText("              and help files      ");
  console::NewLine();
  console::GotoXY(14, 7);
  console::WriteText("Any key to start..");
  (void)console::ReadKeyCode();
}

void RunAuthor(const std::vector<std::string>& parameters, std::string_view programDirectory) {
  const Options options = StartAuthor(parameters, programDirectory);
  // 7, 8. The start screen when no file was named; the editor shell with its file.
  if (options.fileToEdit.empty()) ShowStartScreen();
  console::ClrScr();
  editor::ShellState& shell = editor::Shell();
  // Set after StartAuthor, whose ResetShell comes first, and before the shell is started with the
  // file.
  shell.frameLeft = 1;
  shell.frameTop = 2;
  shell.frameRight = 78;
  shell.frameBottom = 19;
  editor::StartEditorShell(options.fileToEdit);
  // 9. The menu bar, an empty status line, rows 2 to 24 cleared, the command loop.
  DrawMenuBar(0, false);
  console::StatusLine("");
  // The window is narrowed before ClrScr so that the menu bar in row 1 and the status line in row
  // 25 survive the clearing.
  console::Window(1, 2, 80, 24);
  console::TextAttr(0x07);
  console::ClrScr();
  // Must not return, since RunAuthor is declared [[noreturn]].
  MainLoop();
}

}  // namespace author
