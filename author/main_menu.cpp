// The command loop and its commands.
#include "author/main_menu.h"

#include "author/editor_source.h"
#include "author/options.h"
#include "author/viewer_host.h"
#include "compiler/compile.h"
#include "compiler/compile_window.h"
#include "compiler/compiler.h"
#include "compiler/source_text.h"
#include "console/file_picker.h"
#include "console/input.h"
#include "console/path_names.h"
#include "console/screen.h"
#include "editor/directive_help.h"
#include "editor/editor_shell.h"
#include "platform/codepage.h"
#include "platform/key_codes.h"
#include "platform/platform.h"

namespace author {

const std::array<std::string_view, 8> menuItems = {"Edit",    "Run",    "Display", "Use",
                                                   "Preview", "Syntax", "eXit",    ""};

namespace {

MenuState menu;

int CommandOfScan(uint8_t scanCode) {
  for (std::size_t k = 0; k < commandKeys.size(); ++k) {
    if (commandKeys[k] == scanCode) return static_cast<int>(k) + 1;
  }
  return 0;
}

bool HasWildcard(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

// Rows 2 to 24 cleared, the status text shown, the file viewed with the given kind, the
// viewer file name put back afterwards.
int ViewFile(const std::string& name, std::string_view statusText, ViewKind kind) {
  console::Window(1, 2, 80, 24);
  console::TextAttr(0x07);
  console::ClrScr();
  HostState& host = Host();
  const std::string old = host.viewerFileName;
  host.viewerFileName = name;
  console::StatusLine(std::string(statusText) + console::UpperCase(host.viewerFileName));
  const int result = ShowInViewer(kind, 0);
  const std::string shown = host.viewerFileName;
  host.viewerFileName = old;
  if (kind == ViewKind::Other) menu.useName = console::RelativeToCurrent(shown);
  return result;
}

}  // namespace

MenuState& Menu() {
  return menu;
}
void ResetMenu() {
  const uint8_t itemColour = menu.itemColour;
  const uint8_t highlightColour = menu.highlightColour;
  const uint8_t compileWindowColour = menu.compileWindowColour;
  std::vector<std::string> entryCategories = std::move(menu.entryCategories);
  menu = MenuState{};
  menu.entryCategories = std::move(entryCategories);
  menu.itemColour = itemColour;
  menu.highlightColour = highlightColour;
  menu.compileWindowColour = compileWindowColour;
}

void DrawMenuBar(int highlighted, bool blinking) {
  const uint8_t highlight =
      blinking ? static_cast<uint8_t>(menu.highlightColour ^ 0x80) : menu.highlightColour;
  int column = 1;
  for (int item = 1; item <= 7; ++item) {
    console::WriteDirect(menu.itemColour, column, 1, "    ");
    column += 4;
    const std::string_view name = menuItems[static_cast<std::size_t>(item - 1)];
    console::WriteDirect(item == highlighted ? highlight : menu.itemColour, column, 1, name);
    column += static_cast<int>(name.size());
  }
  // The rest of row 1 up to column 80.
  console::WriteDirect(menu.itemColour, column, 1,
                       std::string(static_cast<std::size_t>(81 - column), ' '));
}

int SelectFromMenu() {
  console::ParkCursor();
  console::StatusLine(" Select an option with \x18 \x19 and Enter, or Alt-E,R,D,U,P,X");
  if (menu.highlighted < 1 || menu.highlighted > 7) menu.highlighted = 1;
  for (;;) {
    DrawMenuBar(menu.highlighted, true);
    const uint8_t key = console::ReadKeyCode();
    if (key == platform::keyEnter) break;
    if (key != 0) continue;
    const uint8_t code = console::LastScanCode();
    const int command = CommandOfScan(code);
    if (command != 0) {
      menu.highlighted = command;
      break;
    }
    if (code == platform::scanLeft)
      menu.highlighted = menu.highlighted == 1 ? 7 : menu.highlighted - 1;
    if (code == platform::scanRight)
      menu.highlighted = menu.highlighted == 7 ? 1 : menu.highlighted + 1;
  }
  return menu.highlighted;
}

int EditCommand() {
  editor::ShellState& shell = editor::Shell();
  int code = editor::RunEditor("", programTitle);
  if (code == editor::EntryNumber(editor::ExitEntry::F1)) code = commandHelp;
  if (code == editor::EntryNumber(editor::ExitEntry::F5)) {
    shell.windowed = !shell.windowed;
    editor::Idle().lastHelpRow.clear();
    code = commandEdit;
  }
  menu.returnCommand = commandEdit;
  return code;
}

// The warnings of the last compile as F6 shows them, as many as the message box holds: each
// begins a line, and one that is too wide goes on below, indented.
std::string WarningList(const compiler::CompileResult& result) {
  constexpr std::size_t linesAtMost = 12;
  constexpr std::size_t lineWidth = 71;
  const std::vector<compiler::CompileDiagnostic>& warnings = result.warnings;  // by file and line
  const std::size_t count = warnings.size();
  std::string text = std::to_string(count) + (count == 1 ? " warning:" : " warnings:");
  std::size_t lines = 0, shown = 0;  // message lines used, warnings shown
  for (; shown < count; ++shown) {
    const compiler::CompileDiagnostic& warning = warnings[shown];
    const bool inMain = result.files.empty() || warning.spot.hostPath == result.files[0].hostPath;
    // The message's bytes, as the box shows code page 437.
    std::string message;
    (void)platform::Cp437FromUtf8(warning.message, message, [](uint8_t) { return true; });
    std::string entry =
        (inMain ? std::string("Line ")
                : console::ShortenLeft(
                      console::RelativeToCurrent(platform::DosPath(warning.spot.hostPath)), 20) +
                      " line ") +
        std::to_string(warning.spot.line) + ": " + message + " [" +
        std::string(compiler::warningNames[static_cast<std::size_t>(warning.kind)]) + "]";
    // Cut at the last blank that keeps the row within the width, or hard at the width when the
    // blank would leave less than half of it.
    std::vector<std::string> rows;
    while (entry.size() > lineWidth) {
      std::size_t cut = entry.rfind(' ', lineWidth);
      if (cut == std::string::npos || cut < lineWidth / 2) cut = lineWidth;
      rows.push_back(entry.substr(0, cut));
      entry = "    " + entry.substr(entry[cut] == ' ' ? cut + 1 : cut);
    }
    rows.push_back(entry);
    // The first warning that does not fit whole ends the list; while more follow, one line is
    // kept free for the "... and N more" line.
    if (lines + rows.size() > linesAtMost - (shown + 1 < count ? 1 : 0)) break;
    for (const std::string& row : rows) text += "\r " + row;
    lines += rows.size();
  }
  if (shown < count) text += "\r ... and " + std::to_string(count - shown) + " more";
  return text;
}

int RunCommand(bool checkOnly) {
  editor::ShellState& shell = editor::Shell();
  console::StatusLine(" Any key to interrupt");
  const std::string rememberedRun = menu.runFileName;
  bool failed = false;
  // A compile runs when the compiled file may not match the text (the shell's compileNeeded, or
  // the text modified since) and always for a syntax check; otherwise Run shows the compiled
  // file again.
  if (shell.compileNeeded || editor::TextModified(shell.control) || checkOnly) {
    // The compile takes the modified mark off below; whether a save is due is kept apart.
    shell.changedSinceSave = shell.changedSinceSave || editor::TextModified(shell.control);
    const bool ownSource = shell.mainFileName.empty() || HasWildcard(shell.mainFileName);
    const std::string source =
        ownSource ? editor::EditorFileName(shell.control) : shell.mainFileName;
    // In a directory too deep for the editor's names the file in the editor has only a cut name,
    // which names another file: compiling it would write the compiled file there.
    if (ownSource && source != shell.currentFileName) {
      console::MessageBox(" Illegal file name " + shell.currentFileName);
      shell.compileNeeded = true;
      return commandEdit;
    }
    // A source that is the file in the editor is read from the editor's text, saved or not.
    const compiler::EditorSource editorText = EditorControlSource(shell.control);
    compiler::UnsavedSources sources;
    std::string editorHost;
    if (!editorText.fileName.empty() &&
        platform::HostPath(editorText.fileName, true, editorHost) == platform::DosError::Ok) {
      sources.texts[editorHost] =
          compiler::SourceBytes{std::string(editorText.text), !editorText.utf8};
    }
    compiler::CompileRequest request;
    if (platform::HostPath(source, true, request.mainSource) != platform::DosError::Ok) {
      request.mainSource = source;
    }
    request.mainSourceName = source;
    request.sources = &sources;
    request.output = checkOnly ? compiler::OutputKind::None : compiler::OutputKind::File;
    request.entryCategories = menu.entryCategories;
    compiler::CompileWindow window;
    window.colour = menu.compileWindowColour;
    request.progress = &window;
    const compiler::CompileResult result = compiler::Compile(request);
    shell.compileErrorText = result.windowText;
    if (shell.compileErrorText.size() > 80) shell.compileErrorText.resize(80);
    // A file open in the viewer may be the one just replaced: it is read afresh.
    ForgetLoadedFiles();
    failed = !result.ok;
    // The editor's cursor goes to the error, or to the line of its text that led there.
    if (uint32_t offset = 0;
        failed && !result.interrupted &&
        compiler::ErrorOffsetInText(result, editorHost, editorText.text, offset)) {
      compiler::SetEditorCursor(editorText, offset);
    }
    if (!failed && !result.warnings.empty()) shell.compileErrorText = WarningList(result);
    menu.runFileName = failed ? std::string() : result.outputDosName;
    if (!failed) {
      // The compile window's closing line (" Done. Any key..") waits for its key here.
      (void)console::ReadKeyCode();
      shell.control.changeFlags =
          static_cast<uint16_t>(shell.control.changeFlags & ~editor::changeModified);
    }
  }
  int result = commandEdit;
  if (!failed && !checkOnly) {
    result = ViewFile(menu.runFileName, "  Esc-Return     Run: ", ViewKind::Author);
    shell.compileNeeded = false;
  } else {
    shell.compileNeeded = true;
  }
  // A syntax check writes no file: the file that Display shows stays the one of the last run.
  if (checkOnly) menu.runFileName = rememberedRun;
  return result;
}

int DisplayCommand() {
  if (menu.runFileName.empty()) {
    uint8_t key = 0;
    console::PromptBox(" Run file not available", "\x1b", key);
    return commandEdit;
  }
  return ViewFile(menu.runFileName, "  Esc-Return     Display: ", ViewKind::Author);
}

int UseCommand() {
  std::string chosen;
  const std::string offered = menu.useName;
  if (console::AskFileName(offered, " Use file: ", menu.useName, ".HLP", chosen) != 0 ||
      chosen.empty()) {
    return commandEdit;
  }
  bool cutShort = false;
  menu.useName = console::CompleteFileName(chosen, ".HLP", cutShort);
  // ViewFile remembers the file finally shown (the viewer may have asked for another name).
  return ViewFile(menu.useName, "  Esc-Return     Use: ", ViewKind::Other);
}

int PreviewCommand() {
  editor::ShellState& shell = editor::Shell();
  editor::EditorControl& control = shell.control;
  console::StatusLine(" Esc-Return      Scroll:  \x18 \x19 PgUp PgDn Home End");
  editor::SetEditorWindow(shell.windowed, 1, "");
  menu.returnCommand = commandPreview;
  editor::DirectiveRenderer(editor::CurrentLineText(), 0);
  const uint16_t startOffset = control.cursorOffset;
  // The preview scrolls with the editor's own commands: each round hands the editor the keys of
  // the last move, then ^Q ^E ^Q ^S (cursor to the start of the window's top line) and ^K ^D
  // (back to the caller), and renders the window's lines from there. "x" means no move, so
  // the rendered screen stands.
  std::string pending;
  uint16_t top = control.cursorOffset;      // offset of the window's top line
  uint16_t reached = control.cursorOffset;  // offset just past the last rendered line
  int result = commandEdit;
  for (;;) {
    if (pending != "x") {
      (void)editor::EditText(
          control, pending + std::string{platform::ctrlQ, platform::ctrlE, platform::ctrlQ,
                                         platform::ctrlS, platform::ctrlK, platform::ctrlD});
      top = control.cursorOffset;
      console::ParkCursor();
      const std::string_view text = editor::EditorText(control);
      // The editor has just drawn the raw text; the rendered rows replace it before the
      // terminal is shown anything, so a key-waiting test here must not show the screen.
      for (int row = control.windowTop + 2; row <= control.windowBottom + 1; ++row) {
        if (control.cursorOffset >= control.textLength || platform::KeyWaitingWhileDrawing()) {
          break;
        }
        const std::size_t start = control.cursorOffset;
        std::size_t end = text.find('\n', start);
        std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        control.cursorOffset = static_cast<uint16_t>(next);
        editor::DirectiveRenderer(line, row);
      }
      reached = control.cursorOffset;
      control.cursorOffset = top;
    }
    const uint8_t key = console::ReadKeyCode();
    result = commandEdit;
    pending = "x";
    if (key == platform::keyEsc) break;
    if (key != 0) continue;
    const uint8_t code = console::LastScanCode();
    const int command = CommandOfScan(code);
    if (command != 0 && command != commandPreview) {
      result = command;
      break;
    }
    if (code == platform::scanAltF1) {
      result = commandMenu;
      break;
    }
    // The editor's scroll commands: ^W and ^Z a line, ^R and ^C a page, ^Q ^R and ^Q ^C to
    // the start and the end of the text.
    switch (code) {
      case platform::scanUp:
        pending = std::string{platform::ctrlW};
        break;
      case platform::scanDown:
        pending = std::string{platform::ctrlZ};
        break;
      case platform::scanPgUp:
        pending = std::string{platform::ctrlR};
        break;
      case platform::scanPgDn:
        pending = std::string{platform::ctrlC};
        break;
      case platform::scanHome:
      case platform::scanCtrlPgUp:
        pending = std::string{platform::ctrlQ, platform::ctrlR};
        break;
      case platform::scanEnd:
      case platform::scanCtrlPgDn:
        pending = std::string{platform::ctrlQ, platform::ctrlC};
        break;
      default:
        break;
    }
  }
  // The cursor goes back to where editing left it when that place is still on the screen, else
  // it stays at the top of what the preview showed last.
  if (startOffset >= control.cursorOffset && startOffset <= reached)
    control.cursorOffset = startOffset;
  return result;
}

int TranslateEditorCode(int code) {
  switch (code) {
    case editor::EntryNumber(editor::ExitEntry::AltR):
      return commandRun;
    case editor::EntryNumber(editor::ExitEntry::AltD):
      return commandDisplay;
    case editor::EntryNumber(editor::ExitEntry::AltU):
      return commandUse;
    case editor::EntryNumber(editor::ExitEntry::AltP):
      return commandPreview;
    case editor::EntryNumber(editor::ExitEntry::AltS):
      return commandSyntax;
    case editor::EntryNumber(editor::ExitEntry::AltX):
      return commandExit;
    default:
      return code;
  }
}

void MainLoop() {
  menu.currentCommand = commandEdit;
  menu.returnCommand = commandEdit;
  do {
    // The editor's Alt keys come back as its exit codes; they are turned into commands first.
    menu.currentCommand = TranslateEditorCode(menu.currentCommand);
    menu.highlighted = menu.currentCommand > 0 ? menu.currentCommand : menu.returnCommand;
    DrawMenuBar(menu.highlighted, false);
    switch (menu.currentCommand) {
      case commandRun:
        menu.currentCommand = RunCommand(false);
        break;
      case commandDisplay:
        menu.currentCommand = DisplayCommand();
        break;
      case commandUse:
        menu.currentCommand = UseCommand();
        break;
      case commandPreview:
        menu.currentCommand = PreviewCommand();
        break;
      case commandSyntax:
        menu.currentCommand = RunCommand(true);
        break;
      case commandExit:
        menu.currentCommand = -1;
        break;
      case commandHelp:
        menu.currentCommand = ShowInViewer(ViewKind::Help, 0);
        break;
      case commandMenu:
        menu.currentCommand = SelectFromMenu();
        break;
      default:
        if (menu.currentCommand >= 0) menu.currentCommand = EditCommand();
        break;
    }
    // Quitting asks to save a modified text; staying goes back to the command the quit left.
    if (menu.currentCommand < 0 && editor::QuitCheck() == 0) {
      menu.currentCommand = menu.returnCommand;
    }
  } while (menu.currentCommand >= 0);
  console::Window(1, 1, 80, 25);
  console::TextAttr(console::Console().startAttr);
  console::ClrScr();
  console::WriteText(std::string(programTitle) + "\r\n");
  // A terminal shows the program's screen only while it runs: the title is also left on the
  // screen the program returns to.
  platform::WriteStandardOutput(std::string(programTitle) + "\n");
  platform::ExitProgram(0);
}

}  // namespace author
