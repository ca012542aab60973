// The editor shell: hosts the editor component in the authoring tool. It owns the
// EditorControl, starts the component with its file, loads, saves and switches files, lays the
// editor out (framed with directive help rows, or full screen), keeps the function-key bar and
// turns the keys that leave the editor into actions or command codes for the main loop.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/file_picker.h"
#include "editor/editor.h"

namespace editor {

// The configured colours the shell paints with.
struct ShellColours {
  uint8_t text = 0x02, header = 0x07, block = 0x0C, highlight = 0x1E;  // colours 1 to 4
  uint8_t border = 0x03;                                               // colour 5
  uint8_t commandHelp = 0x74;                                          // colour 10
};

// Exit codes of RunEditor besides the entry numbers of exitKeyTable.
constexpr int codeQuit = -1;       // ^K ^Q
constexpr int codeEditorEnd = -2;  // the editor's own ^K ^D
constexpr int entryCount = 49;     // rows of exitKeyTable

// The shell's one state record.
struct ShellState {
  EditorControl control;         // the component's control record, owned here
  bool started = false;          // StartEditorShell has set the component up
  std::string currentFileName;   // the file being edited, full path
  std::string mainFileName;      // main source for compiling, full path or empty
  std::string loadName;          // remembered by the load prompt
  std::string includeName;       // remembered by the include prompt
  std::string compileErrorText;  // the compiler's last error, shown by F6
  console::RecentFiles recentFiles;  // the files edited, the current one first (Alt-F3 picks one)
  std::string defaultExtension = ".HLS";  // completes names typed without an extension
  int barSelector = 0;  // 0: first function-key bar, 1: second
  bool windowed = true;  // the framed layout with help rows; false: full screen (F5 switches)
  // The framed layout's editor window, 0-based screen coordinates.
  uint8_t frameLeft = 1, frameTop = 2, frameRight = 78, frameBottom = 19;
  bool compileNeeded = true;  // no compile since the text or the main file changed
  // The text was modified before a compile took the modified mark off: it still needs saving.
  bool changedSinceSave = false;
  ShellColours colours;  // set by the authoring tool from its configuration
};

ShellState& Shell();
// For tests: gives the work block back and restores the start values.
void ResetShell();

// The host's exit keys: ^K ^Q, ^K ^S, F1-F10, Alt-F1 to Alt-F10, Alt-A to Alt-Z, Esc.
extern const std::array<uint8_t, 147> exitKeyTable;

// Sets the component up and loads the start file (NONAME with the default extension when
// startFile is empty), with the messages of a load. Without memory for the work block it shows
// " Not enough memory for text buffer" and ends the program with status 1.
void StartEditorShell(std::string_view startFile);

// Sets the editor window for the layout: framed draws the frame (style, no clearing, colour 5,
// headed by title) and makes its interior the text window; full screen uses rows 2 to 24.
void SetEditorWindow(bool framed, uint8_t frameStyle, std::string_view title);

// One edit call of the main loop: runs the editor (first with keys) and handles the exit keys
// it can; returns -1 for ^K ^Q, -2 for ^K ^D, or the exit key's entry number (2 F1, 6 F5,
// 12 Alt-F1, 13 a cancelled Save as, 15 to 47).
int RunEditor(std::string_view keys, std::string_view title);

// Loads another file in place of the current one (asking to save a modified text first); falls
// back to the previous file when the new one cannot be loaded.
void LoadOtherFile(std::string_view name);

// The F7 window: directories, file names, text size and capacity; waits for a key.
void ShowInformationWindow();

// Asks whether to save a modified text before quitting: -1 to quit, 0 to stay.
int QuitCheck();

// The two function-key bars.
extern const std::array<std::string_view, 2> functionKeyBars;

}  // namespace editor
