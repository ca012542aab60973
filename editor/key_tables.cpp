// The editor's key bindings: the two key tables and the word delimiters as one constant block
// in the layout that lets the bindings be changed in place.
#include "editor/editor.h"

#include <initializer_list>

namespace editor {
namespace {

// One binding: up to two keys; an empty list binds nothing.
struct Binding {
  uint8_t count;
  uint8_t keys[2];
};

constexpr Binding none{0, {0, 0}};
constexpr Binding Key(uint8_t a) { return {1, {a, 0}}; }
constexpr Binding Keys(uint8_t a, uint8_t b) { return {2, {a, b}}; }
constexpr Binding Scan(uint8_t scanCode) { return {2, {0, scanCode}}; }

constexpr uint8_t ctrlK = 11, ctrlQ = 17, ctrlO = 15;

// A command and the keys that run it.
struct CommandBinding {
  EditorCommand command;
  Binding binding;
};

// Cursor block and function keys (Alt-E, Alt-X, F7 and F8 reach the editor only where the host
// does not take them as exit keys). The commands left out are bound to nothing here.
constexpr std::array<CommandBinding, 22> firstBindings = {{
    {EditorCommand::NewLine, Key(13)},             // Enter
    {EditorCommand::CharacterLeft, Scan(75)},      // Left
    {EditorCommand::CharacterRight, Scan(77)},     // Right
    {EditorCommand::WordLeft, Scan(115)},          // Ctrl-Left
    {EditorCommand::WordRight, Scan(116)},         // Ctrl-Right
    {EditorCommand::LineUp, Scan(72)},             // Up
    {EditorCommand::LineDown, Scan(80)},           // Down
    {EditorCommand::PageUp, Scan(73)},             // PgUp
    {EditorCommand::PageDown, Scan(81)},           // PgDn
    {EditorCommand::StartOfLine, Scan(71)},        // Home
    {EditorCommand::EndOfLine, Scan(79)},          // End
    {EditorCommand::TopOfWindow, Scan(119)},       // Ctrl-Home
    {EditorCommand::BottomOfWindow, Scan(117)},    // Ctrl-End
    {EditorCommand::StartOfText, Scan(132)},       // Ctrl-PgUp
    {EditorCommand::EndOfText, Scan(118)},         // Ctrl-PgDn
    {EditorCommand::Spare19, Scan(18)},            // Alt-E
    {EditorCommand::Spare20, Scan(45)},            // Alt-X
    {EditorCommand::InsertMode, Scan(82)},         // Ins
    {EditorCommand::DeleteCharacter, Scan(83)},    // Del
    {EditorCommand::DeleteCharacterLeft, Key(8)},  // Backspace
    {EditorCommand::MarkBlockBegin, Scan(65)},     // F7
    {EditorCommand::MarkBlockEnd, Scan(66)},       // F8
}};

// Control-key sequences.
constexpr std::array<CommandBinding, 54> secondBindings = {{
    {EditorCommand::NewLine, Key(13)},                   // ^M
    {EditorCommand::CharacterLeft, Key(19)},             // ^S
    {EditorCommand::CharacterRight, Key(4)},             // ^D
    {EditorCommand::WordLeft, Key(1)},                   // ^A
    {EditorCommand::WordRight, Key(6)},                  // ^F
    {EditorCommand::LineUp, Key(5)},                     // ^E
    {EditorCommand::LineDown, Key(24)},                  // ^X
    {EditorCommand::ScrollUp, Key(23)},                  // ^W
    {EditorCommand::ScrollDown, Key(26)},                // ^Z
    {EditorCommand::PageUp, Key(18)},                    // ^R
    {EditorCommand::PageDown, Key(3)},                   // ^C
    {EditorCommand::StartOfLine, Keys(ctrlQ, 19)},       // ^Q ^S
    {EditorCommand::EndOfLine, Keys(ctrlQ, 4)},          // ^Q ^D
    {EditorCommand::TopOfWindow, Keys(ctrlQ, 5)},        // ^Q ^E
    {EditorCommand::BottomOfWindow, Keys(ctrlQ, 24)},    // ^Q ^X
    {EditorCommand::StartOfText, Keys(ctrlQ, 18)},       // ^Q ^R
    {EditorCommand::EndOfText, Keys(ctrlQ, 3)},          // ^Q ^C
    {EditorCommand::GoToBlockBegin, Keys(ctrlQ, 2)},     // ^Q ^B
    {EditorCommand::GoToBlockEnd, Keys(ctrlQ, 11)},      // ^Q ^K
    {EditorCommand::PreviousPosition, Keys(ctrlQ, 16)},  // ^Q ^P
    {EditorCommand::GoToMarker0, Keys(ctrlQ, '0')},
    {EditorCommand::GoToMarker1, Keys(ctrlQ, '1')},
    {EditorCommand::GoToMarker2, Keys(ctrlQ, '2')},
    {EditorCommand::GoToMarker3, Keys(ctrlQ, '3')},
    {EditorCommand::InsertMode, Key(22)},                 // ^V
    {EditorCommand::InsertLineBreak, Key(14)},            // ^N
    {EditorCommand::DeleteLine, Key(25)},                 // ^Y
    {EditorCommand::DeleteToEndOfLine, Keys(ctrlQ, 25)},  // ^Q ^Y
    {EditorCommand::DeleteWord, Key(20)},                 // ^T
    {EditorCommand::DeleteCharacter, Key(7)},             // ^G
    {EditorCommand::DeleteCharacterLeft, Key(127)},       // DEL
    {EditorCommand::MarkBlockBegin, Keys(ctrlK, 2)},      // ^K ^B
    {EditorCommand::MarkBlockEnd, Keys(ctrlK, 11)},       // ^K ^K
    {EditorCommand::MarkWord, Keys(ctrlK, 20)},           // ^K ^T
    {EditorCommand::ShowHideBlock, Keys(ctrlK, 8)},       // ^K ^H
    {EditorCommand::SetMarker0, Keys(ctrlK, '0')},
    {EditorCommand::SetMarker1, Keys(ctrlK, '1')},
    {EditorCommand::SetMarker2, Keys(ctrlK, '2')},
    {EditorCommand::SetMarker3, Keys(ctrlK, '3')},
    {EditorCommand::CopyBlock, Keys(ctrlK, 3)},       // ^K ^C
    {EditorCommand::MoveBlock, Keys(ctrlK, 22)},      // ^K ^V
    {EditorCommand::DeleteBlock, Keys(ctrlK, 25)},    // ^K ^Y
    {EditorCommand::ReadBlock, Keys(ctrlK, 18)},      // ^K ^R
    {EditorCommand::WriteBlock, Keys(ctrlK, 23)},     // ^K ^W
    {EditorCommand::Print, Keys(ctrlK, 16)},          // ^K ^P
    {EditorCommand::EndEdit, Keys(ctrlK, 4)},         // ^K ^D
    {EditorCommand::Tab, Key(9)},                     // ^I
    {EditorCommand::AutoIndentMode, Keys(ctrlQ, 9)},  // ^Q ^I
    {EditorCommand::TabMode, Keys(ctrlO, 20)},        // ^O ^T
    {EditorCommand::RestoreLine, Keys(ctrlQ, 12)},    // ^Q ^L
    {EditorCommand::Find, Keys(ctrlQ, 6)},            // ^Q ^F
    {EditorCommand::FindAndReplace, Keys(ctrlQ, 1)},  // ^Q ^A
    {EditorCommand::RepeatFind, Key(12)},             // ^L
    {EditorCommand::InsertLiterally, Key(16)},        // ^P
}};

// True when every binding names a command that exists and no command is bound twice.
template <std::size_t n>
constexpr bool EachCommandOnce(const std::array<CommandBinding, n>& bindings) {
  std::array<bool, commandCount> seen{};
  for (const CommandBinding& b : bindings) {
    const auto at = static_cast<std::size_t>(b.command);
    if (at >= seen.size() || seen[at]) return false;
    seen[at] = true;
  }
  return true;
}
static_assert(EachCommandOnce(firstBindings));
static_assert(EachCommandOnce(secondBindings));

// The bindings in command order, one entry per command.
template <std::size_t n>
constexpr std::array<Binding, commandCount> ByCommand(
    const std::array<CommandBinding, n>& bindings) {
  std::array<Binding, commandCount> byCommand{};
  byCommand.fill(none);
  for (const CommandBinding& b : bindings)
    byCommand[static_cast<std::size_t>(b.command)] = b.binding;
  return byCommand;
}

constexpr std::array<uint8_t, 300> BuildTable(const std::array<Binding, commandCount>& bindings) {
  std::array<uint8_t, 300> table{};
  std::size_t at = 0;
  for (const Binding& b : bindings) {
    if (b.count == 0) {
      table[at++] = 1;
      table[at++] = 0xFF;
    } else {
      table[at++] = b.count;
      for (uint8_t i = 0; i < b.count; ++i) table[at++] = b.keys[i];
    }
  }
  table[at] = 0;  // the end of the table; the rest is spare room
  return table;
}

// "<>,[].*+-/$:=(){}^#\';", TAB, blank and the tab cover, then 'A' up to 32 bytes.
constexpr std::array<uint8_t, 32> BuildDelimiters() {
  constexpr char listed[] = "<>,[].*+-/$:=(){}^#\\';";
  static_assert(sizeof(listed) - 1 == 22);
  std::array<uint8_t, 32> delimiters{};
  std::size_t at = 0;
  for (std::size_t i = 0; i + 1 < sizeof(listed); ++i)
    delimiters[at++] = static_cast<uint8_t>(listed[i]);
  delimiters[at++] = 9;
  delimiters[at++] = ' ';
  delimiters[at++] = 0;
  while (at < delimiters.size()) delimiters[at++] = 'A';
  return delimiters;
}

constexpr std::size_t TableBytes(const std::array<Binding, commandCount>& bindings) {
  std::size_t n = 1;
  for (const Binding& b : bindings) n += 1u + (b.count == 0 ? 1u : b.count);
  return n;
}
static_assert(TableBytes(ByCommand(firstBindings)) <= 300);
static_assert(TableBytes(ByCommand(secondBindings)) <= 300);

constexpr InstallationArea builtIn{BuildTable(ByCommand(firstBindings)), BuildDelimiters(),
                                   BuildTable(ByCommand(secondBindings))};

}  // namespace

InstallationArea installationArea = builtIn;

const InstallationArea& DefaultInstallationArea() { return builtIn; }

}  // namespace editor
