// The editor's key bindings: the two key tables and the word delimiters as one constant block
// in the layout that lets the bindings be changed in place.
#include <initializer_list>

#include "editor/editor.h"
#include "platform/key_codes.h"

namespace editor {
namespace {

// One binding: up to two keys; an empty list binds nothing.
struct Binding {
  // Goes into the key table as the length byte of the entry, except that 0 is written as a
  // one-byte entry holding 0xFF.
  uint8_t count;
  // A first byte of 0 marks an extended key and the second is then its scan code, the same two
  // bytes ReadRawKey delivers one after the other.
  uint8_t keys[2];
};

constexpr Binding none{0, {0, 0}};
constexpr Binding Key(uint8_t a) {
  return {1, {a, 0}};
}
// The second key must be a control code or a non-letter: LookUp turns a typed letter into its
// control code before comparing, so a letter stored here would never match. Typing ^K b turns 'b'
// (98) into 66 and then 2, which equals ctrlB. Digits pass unchanged.
constexpr Binding Keys(uint8_t a, uint8_t b) {
  return {2, {a, b}};
}
// After a leading 0 LookUp compares the next byte unconverted, so a scan code that happens to
// equal a letter's code still matches.
constexpr Binding Scan(uint8_t scanCode) {
  return {2, {0, scanCode}};
}

using platform::ctrlA, platform::ctrlB, platform::ctrlC, platform::ctrlD, platform::ctrlE,
    platform::ctrlF, platform::ctrlG, platform::ctrlH, platform::ctrlI, platform::ctrlK,
    platform::ctrlL, platform::ctrlM, platform::ctrlN, platform::ctrlO, platform::ctrlP,
    platform::ctrlQ, platform::ctrlR, platform::ctrlS, platform::ctrlT, platform::ctrlV,
    platform::ctrlW, platform::ctrlX, platform::ctrlY, platform::ctrlZ, platform::keyBackSpace,
    platform::keyCtrlBackSpace, platform::keyEnter, platform::scanAltE, platform::scanAltX,
    platform::scanCtrlEnd, platform::scanCtrlHome, platform::scanCtrlLeft, platform::scanCtrlPgDn,
    platform::scanCtrlPgUp, platform::scanCtrlRight, platform::scanDel, platform::scanDown,
    platform::scanEnd, platform::scanF7, platform::scanF8, platform::scanHome, platform::scanIns,
    platform::scanLeft, platform::scanPgDn, platform::scanPgUp, platform::scanRight,
    platform::scanUp;

// A command and the keys that run it.
struct CommandBinding {
  // Its numeric value decides the position of the entry in the finished table, so the rows of the
  // lists below may stand in any order.
  EditorCommand command;
  Binding binding;
};

// Cursor block and function keys (Alt-E, Alt-X, F7 and F8 reach the editor only where the host
// does not take them as exit keys). The commands left out are bound to nothing here.
constexpr std::array<CommandBinding, 22> firstBindings = {{
    {EditorCommand::NewLine, Key(keyEnter)},
    {EditorCommand::CharacterLeft, Scan(scanLeft)},
    {EditorCommand::CharacterRight, Scan(scanRight)},
    {EditorCommand::WordLeft, Scan(scanCtrlLeft)},
    {EditorCommand::WordRight, Scan(scanCtrlRight)},
    {EditorCommand::LineUp, Scan(scanUp)},
    {EditorCommand::LineDown, Scan(scanDown)},
    {EditorCommand::PageUp, Scan(scanPgUp)},
    {EditorCommand::PageDown, Scan(scanPgDn)},
    {EditorCommand::StartOfLine, Scan(scanHome)},
    {EditorCommand::EndOfLine, Scan(scanEnd)},
    {EditorCommand::TopOfWindow, Scan(scanCtrlHome)},
    {EditorCommand::BottomOfWindow, Scan(scanCtrlEnd)},
    {EditorCommand::StartOfText, Scan(scanCtrlPgUp)},
    {EditorCommand::EndOfText, Scan(scanCtrlPgDn)},
    {EditorCommand::Spare19, Scan(scanAltE)},
    {EditorCommand::Spare20, Scan(scanAltX)},
    {EditorCommand::InsertMode, Scan(scanIns)},
    {EditorCommand::DeleteCharacter, Scan(scanDel)},
    {EditorCommand::DeleteCharacterLeft, Key(keyBackSpace)},
    {EditorCommand::MarkBlockBegin, Scan(scanF7)},
    {EditorCommand::MarkBlockEnd, Scan(scanF8)},
}};

// Control-key sequences.
constexpr std::array<CommandBinding, 54> secondBindings = {{
    {EditorCommand::NewLine, Key(ctrlM)},
    {EditorCommand::CharacterLeft, Key(ctrlS)},
    {EditorCommand::CharacterRight, Key(ctrlD)},
    {EditorCommand::WordLeft, Key(ctrlA)},
    {EditorCommand::WordRight, Key(ctrlF)},
    {EditorCommand::LineUp, Key(ctrlE)},
    {EditorCommand::LineDown, Key(ctrlX)},
    {EditorCommand::ScrollUp, Key(ctrlW)},
    {EditorCommand::ScrollDown, Key(ctrlZ)},
    {EditorCommand::PageUp, Key(ctrlR)},
    {EditorCommand::PageDown, Key(ctrlC)},
    {EditorCommand::StartOfLine, Keys(ctrlQ, ctrlS)},
    {EditorCommand::EndOfLine, Keys(ctrlQ, ctrlD)},
    {EditorCommand::TopOfWindow, Keys(ctrlQ, ctrlE)},
    {EditorCommand::BottomOfWindow, Keys(ctrlQ, ctrlX)},
    {EditorCommand::StartOfText, Keys(ctrlQ, ctrlR)},
    {EditorCommand::EndOfText, Keys(ctrlQ, ctrlC)},
    {EditorCommand::GoToBlockBegin, Keys(ctrlQ, ctrlB)},
    {EditorCommand::GoToBlockEnd, Keys(ctrlQ, ctrlK)},
    {EditorCommand::PreviousPosition, Keys(ctrlQ, ctrlP)},
    {EditorCommand::GoToMarker0, Keys(ctrlQ, '0')},
    {EditorCommand::GoToMarker1, Keys(ctrlQ, '1')},
    {EditorCommand::GoToMarker2, Keys(ctrlQ, '2')},
    {EditorCommand::GoToMarker3, Keys(ctrlQ, '3')},
    {EditorCommand::InsertMode, Key(ctrlV)},
    {EditorCommand::InsertLineBreak, Key(ctrlN)},
    {EditorCommand::DeleteLine, Key(ctrlY)},
    {EditorCommand::DeleteToEndOfLine, Keys(ctrlQ, ctrlY)},
    {EditorCommand::DeleteWord, Key(ctrlT)},
    {EditorCommand::DeleteCharacter, Key(ctrlG)},
    {EditorCommand::DeleteCharacterLeft, Key(keyCtrlBackSpace)},  // DEL
    {EditorCommand::MarkBlockBegin, Keys(ctrlK, ctrlB)},
    {EditorCommand::MarkBlockEnd, Keys(ctrlK, ctrlK)},
    {EditorCommand::MarkWord, Keys(ctrlK, ctrlT)},
    {EditorCommand::ShowHideBlock, Keys(ctrlK, ctrlH)},
    {EditorCommand::SetMarker0, Keys(ctrlK, '0')},
    {EditorCommand::SetMarker1, Keys(ctrlK, '1')},
    {EditorCommand::SetMarker2, Keys(ctrlK, '2')},
    {EditorCommand::SetMarker3, Keys(ctrlK, '3')},
    {EditorCommand::CopyBlock, Keys(ctrlK, ctrlC)},
    {EditorCommand::MoveBlock, Keys(ctrlK, ctrlV)},
    {EditorCommand::DeleteBlock, Keys(ctrlK, ctrlY)},
    {EditorCommand::ReadBlock, Keys(ctrlK, ctrlR)},
    {EditorCommand::WriteBlock, Keys(ctrlK, ctrlW)},
    {EditorCommand::Print, Keys(ctrlK, ctrlP)},
    {EditorCommand::EndEdit, Keys(ctrlK, ctrlD)},
    {EditorCommand::Tab, Key(ctrlI)},
    {EditorCommand::AutoIndentMode, Keys(ctrlQ, ctrlI)},
    {EditorCommand::TabMode, Keys(ctrlO, ctrlT)},
    {EditorCommand::RestoreLine, Keys(ctrlQ, ctrlL)},
    {EditorCommand::Find, Keys(ctrlQ, ctrlF)},
    {EditorCommand::FindAndReplace, Keys(ctrlQ, ctrlA)},
    {EditorCommand::RepeatFind, Key(ctrlL)},
    {EditorCommand::InsertLiterally, Key(ctrlP)},
}};

// True when every binding names a command that exists and no command is bound twice.
template <std::size_t n>
constexpr bool EachCommandOnce(const std::array<CommandBinding, n>& bindings) {
  std::array<bool, commandCount> seen{};
  for (const CommandBinding& binding : bindings) {
    const auto at = static_cast<std::size_t>(binding.command);
    // The range test comes first so that seen is never indexed past its end.
    if (at >= seen.size() || seen[at]) return false;
    seen[at] = true;
  }
  // Commands that were not met are no error; ByCommand leaves them unbound.
  return true;
}
// Each list is checked on its own, so a command may have one binding in each table. Within one
// list a second binding would silently replace the first in ByCommand.
static_assert(EachCommandOnce(firstBindings));
static_assert(EachCommandOnce(secondBindings));

// The bindings in command order, one entry per command.
template <std::size_t n>
constexpr std::array<Binding, commandCount> ByCommand(
    const std::array<CommandBinding, n>& bindings) {
  std::array<Binding, commandCount> byCommand{};
  // Every command needs an entry, bound or not, because LookUp finds a command's number by
  // counting entries.
  byCommand.fill(none);
  for (const CommandBinding& binding : bindings)
    byCommand[static_cast<std::size_t>(binding.command)] = binding.binding;
  return byCommand;
}

// Writes each binding as a length byte followed by its keys: Keys(ctrlK, ctrlB) becomes 2, 11, 2
// and an unbound command becomes 1, 0xFF. Nothing here checks for room; the assertions on
// TableBytes below do that.
constexpr std::array<uint8_t, 300> BuildTable(const std::array<Binding, commandCount>& bindings) {
  std::array<uint8_t, 300> table{};
  std::size_t at = 0;
  for (const Binding& b : bindings) {
    if (b.count == 0) {
      // An unbound entry cannot have length 0, since LookUp takes that as the end of the table and
      // would miss all later commands. It skips an entry of length 1 holding 0xFF but still counts
      // it.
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
  // The doubled backslash is one character in the array, so both the backslash and the quote after
  // it are delimiters.
  constexpr char listed[] = "<>,[].*+-/$:=(){}^#\\';";
  static_assert(sizeof(listed) - 1 == 22);
  std::array<uint8_t, 32> delimiters{};
  std::size_t at = 0;
  // Stops before the terminating zero of the literal; the zero delimiter is added on purpose
  // below.
  for (std::size_t i = 0; i + 1 < sizeof(listed); ++i)
    delimiters[at++] = static_cast<uint8_t>(listed[i]);
  delimiters[at++] = 9;
  delimiters[at++] = ' ';
  // ExpandLine puts 0 in the columns a tab covers, so those columns count as delimiters like the
  // tab itself.
  delimiters[at++] = 0;
  while (at < delimiters.size()) delimiters[at++] = 'A';
  // The 22 listed characters and the three added ones take 25 bytes, leaving seven for 'A'.
  // IsDelimiter stops at the first 'A', which therefore cannot be a delimiter itself.
  return delimiters;
}

// Must count exactly as BuildTable writes: one length byte per entry, plus its keys or the single
// 0xFF. The start value of 1 is the closing zero.
constexpr std::size_t TableBytes(const std::array<Binding, commandCount>& bindings) {
  std::size_t n = 1;
  for (const Binding& b : bindings) n += 1u + (b.count == 0 ? 1u : b.count);
  return n;
}
static_assert(TableBytes(ByCommand(firstBindings)) <= 300);
static_assert(TableBytes(ByCommand(secondBindings)) <= 300);

// ReadCommand searches the first table before the second and goes on to the second only when
// nothing in the first matches, even partly. A key that starts a sequence in the first table thus
// hides bindings in the second that begin with it.
constexpr InstallationArea builtIn{BuildTable(ByCommand(firstBindings)), BuildDelimiters(),
                                   BuildTable(ByCommand(secondBindings))};

}  // namespace

// The working copy that ReadCommand and IsDelimiter consult on every call, so a changed binding or
// delimiter takes effect at the next look-up.
InstallationArea installationArea = builtIn;

// Hands out the constant itself, which stays as built whatever is changed in installationArea.
const InstallationArea& DefaultInstallationArea() {
  return builtIn;
}

}  // namespace editor
