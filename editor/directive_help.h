// The editor's idle work in the authoring tool: the clock and the lock-key indicators on the
// status line and, in the framed layout, three help rows that explain the directive on the
// cursor's line or show a text line as the viewer will show it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace editor {

constexpr uint16_t idleLimitStart = 2500;  // keyboard polls between updates

struct DirectiveHelp {
  const char* name;   // shown after "!", at most 8 characters
  const char* first;  // help lines of at most 70 characters
  const char* second;
};
constexpr std::size_t directiveHelpCount = 17;
extern const std::array<DirectiveHelp, directiveHelpCount> directiveHelpTable;

// The idle work's state.
struct IdleState {
  uint16_t idleCounter = idleLimitStart;  // polls since the last update
  uint16_t idleLimit = idleLimitStart;    // polls between updates
  std::string lastClock;                  // the clock text last written
  std::string lastHelpRow;                // the screen row the help rows were last drawn for
  uint64_t lastUpdateMs = 0;              // platform::Milliseconds() at the last update
};
IdleState& Idle();
void ResetIdle();

// Makes the next update come at the second keyboard poll (the function-key bar was shown).
void PrimeIdle();
// Makes the help rows be drawn again at the next update: the last help row becomes empty, or a
// single blank when it was empty.
void ForgetHelpRow();

// The editor's idle callback: every few polls (or 100 ms) the clock at column 65 and the lock
// indicators at column 72 of row 25, and the help rows for the cursor's row; the indicators at
// once when the lock state changed (eventCode 1).
void EditorIdle(uint8_t eventCode, uint8_t lockFlags);

// Draws a source line as the viewer shows it: row 0 means the help rows (22 to 24, framed
// layout only), else that screen row (the preview).
void DirectiveRenderer(std::string_view line, int row);

// The line that holds the editor's cursorOffset (between edit runs), at most 255 characters.
std::string CurrentLineText();

// The index in directiveHelpTable of the first name that is a prefix of the 8 characters after
// the "!" of line (in capitals), or -1.
int FindDirectiveHelp(std::string_view line);

}  // namespace editor
