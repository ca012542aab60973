// The table of named PC keys and the conversions between key codes, names and notation.
#include "platform/keys.h"

#include "platform/ascii.h"
#include "platform/codepage.h"

namespace platform {

// Order matters where two keys share a character byte: the first one names it when the scan
// code does not decide (Backspace before Ctrl-H, Tab before Ctrl-I, Enter before Ctrl-M).
constexpr std::array<KeyInfo, namedKeyCount> namedKeys = {{
    {"Esc", "Esc", 27, 1, 0},
    {"Enter", "Enter", 13, 28, 0},
    {"Backspace", "BS", 8, 14, 0},
    {"Tab", "Tab", 9, 15, 0},
    {"Shift-Tab", "S-Tab", 0, 15, shiftLeftShift},
    {"Ctrl-Enter", "C-Enter", 10, 28, shiftCtrl},
    {"Ctrl-Backspace", "C-BS", 127, 14, shiftCtrl},
    {"Alt-Backspace", "A-BS", 0, 14, shiftAlt},
    {"Alt-Enter", "A-Enter", 0, 28, shiftAlt},
    {"Ctrl-Tab", "C-Tab", 0, 148, shiftCtrl},
    {"Alt-Tab", "A-Tab", 0, 165, shiftAlt},
    {"Alt-Esc", "A-Esc", 0, 1, shiftAlt},
    {"Home", "Home", 0, 71, 0},
    {"Up", "Up", 0, 72, 0},
    {"PgUp", "PgUp", 0, 73, 0},
    {"Left", "Left", 0, 75, 0},
    {"Right", "Right", 0, 77, 0},
    {"End", "End", 0, 79, 0},
    {"Down", "Down", 0, 80, 0},
    {"PgDn", "PgDn", 0, 81, 0},
    {"Ins", "Ins", 0, 82, 0},
    {"Del", "Del", 0, 83, 0},
    {"Ctrl-Home", "C-Home", 0, 119, shiftCtrl},
    {"Ctrl-Up", "C-Up", 0, 141, shiftCtrl},
    {"Ctrl-PgUp", "C-PgUp", 0, 132, shiftCtrl},
    {"Ctrl-Left", "C-Left", 0, 115, shiftCtrl},
    {"Ctrl-Right", "C-Right", 0, 116, shiftCtrl},
    {"Ctrl-End", "C-End", 0, 117, shiftCtrl},
    {"Ctrl-Down", "C-Down", 0, 145, shiftCtrl},
    {"Ctrl-PgDn", "C-PgDn", 0, 118, shiftCtrl},
    {"Ctrl-Ins", "C-Ins", 0, 146, shiftCtrl},
    {"Ctrl-Del", "C-Del", 0, 147, shiftCtrl},
    {"Alt-Home", "A-Home", 0, 151, shiftAlt},
    {"Alt-Up", "A-Up", 0, 152, shiftAlt},
    {"Alt-PgUp", "A-PgUp", 0, 153, shiftAlt},
    {"Alt-Left", "A-Left", 0, 155, shiftAlt},
    {"Alt-Right", "A-Right", 0, 157, shiftAlt},
    {"Alt-End", "A-End", 0, 159, shiftAlt},
    {"Alt-Down", "A-Down", 0, 160, shiftAlt},
    {"Alt-PgDn", "A-PgDn", 0, 161, shiftAlt},
    {"Alt-Ins", "A-Ins", 0, 162, shiftAlt},
    {"Alt-Del", "A-Del", 0, 163, shiftAlt},
    {"F1", "F1", 0, 59, 0},
    {"F2", "F2", 0, 60, 0},
    {"F3", "F3", 0, 61, 0},
    {"F4", "F4", 0, 62, 0},
    {"F5", "F5", 0, 63, 0},
    {"F6", "F6", 0, 64, 0},
    {"F7", "F7", 0, 65, 0},
    {"F8", "F8", 0, 66, 0},
    {"F9", "F9", 0, 67, 0},
    {"F10", "F10", 0, 68, 0},
    {"F11", "F11", 0, 133, 0},
    {"F12", "F12", 0, 134, 0},
    {"Shift-F1", "S-F1", 0, 84, shiftLeftShift},
    {"Shift-F2", "S-F2", 0, 85, shiftLeftShift},
    {"Shift-F3", "S-F3", 0, 86, shiftLeftShift},
    {"Shift-F4", "S-F4", 0, 87, shiftLeftShift},
    {"Shift-F5", "S-F5", 0, 88, shiftLeftShift},
    {"Shift-F6", "S-F6", 0, 89, shiftLeftShift},
    {"Shift-F7", "S-F7", 0, 90, shiftLeftShift},
    {"Shift-F8", "S-F8", 0, 91, shiftLeftShift},
    {"Shift-F9", "S-F9", 0, 92, shiftLeftShift},
    {"Shift-F10", "S-F10", 0, 93, shiftLeftShift},
    {"Shift-F11", "S-F11", 0, 135, shiftLeftShift},
    {"Shift-F12", "S-F12", 0, 136, shiftLeftShift},
    {"Ctrl-F1", "C-F1", 0, 94, shiftCtrl},
    {"Ctrl-F2", "C-F2", 0, 95, shiftCtrl},
    {"Ctrl-F3", "C-F3", 0, 96, shiftCtrl},
    {"Ctrl-F4", "C-F4", 0, 97, shiftCtrl},
    {"Ctrl-F5", "C-F5", 0, 98, shiftCtrl},
    {"Ctrl-F6", "C-F6", 0, 99, shiftCtrl},
    {"Ctrl-F7", "C-F7", 0, 100, shiftCtrl},
    {"Ctrl-F8", "C-F8", 0, 101, shiftCtrl},
    {"Ctrl-F9", "C-F9", 0, 102, shiftCtrl},
    {"Ctrl-F10", "C-F10", 0, 103, shiftCtrl},
    {"Ctrl-F11", "C-F11", 0, 137, shiftCtrl},
    {"Ctrl-F12", "C-F12", 0, 138, shiftCtrl},
    {"Alt-F1", "A-F1", 0, 104, shiftAlt},
    {"Alt-F2", "A-F2", 0, 105, shiftAlt},
    {"Alt-F3", "A-F3", 0, 106, shiftAlt},
    {"Alt-F4", "A-F4", 0, 107, shiftAlt},
    {"Alt-F5", "A-F5", 0, 108, shiftAlt},
    {"Alt-F6", "A-F6", 0, 109, shiftAlt},
    {"Alt-F7", "A-F7", 0, 110, shiftAlt},
    {"Alt-F8", "A-F8", 0, 111, shiftAlt},
    {"Alt-F9", "A-F9", 0, 112, shiftAlt},
    {"Alt-F10", "A-F10", 0, 113, shiftAlt},
    {"Alt-F11", "A-F11", 0, 139, shiftAlt},
    {"Alt-F12", "A-F12", 0, 140, shiftAlt},
    {"Alt-A", "A-a", 0, 30, shiftAlt},
    {"Alt-B", "A-b", 0, 48, shiftAlt},
    {"Alt-C", "A-c", 0, 46, shiftAlt},
    {"Alt-D", "A-d", 0, 32, shiftAlt},
    {"Alt-E", "A-e", 0, 18, shiftAlt},
    {"Alt-F", "A-f", 0, 33, shiftAlt},
    {"Alt-G", "A-g", 0, 34, shiftAlt},
    {"Alt-H", "A-h", 0, 35, shiftAlt},
    {"Alt-I", "A-i", 0, 23, shiftAlt},
    {"Alt-J", "A-j", 0, 36, shiftAlt},
    {"Alt-K", "A-k", 0, 37, shiftAlt},
    {"Alt-L", "A-l", 0, 38, shiftAlt},
    {"Alt-M", "A-m", 0, 50, shiftAlt},
    {"Alt-N", "A-n", 0, 49, shiftAlt},
    {"Alt-O", "A-o", 0, 24, shiftAlt},
    {"Alt-P", "A-p", 0, 25, shiftAlt},
    {"Alt-Q", "A-q", 0, 16, shiftAlt},
    {"Alt-R", "A-r", 0, 19, shiftAlt},
    {"Alt-S", "A-s", 0, 31, shiftAlt},
    {"Alt-T", "A-t", 0, 20, shiftAlt},
    {"Alt-U", "A-u", 0, 22, shiftAlt},
    {"Alt-V", "A-v", 0, 47, shiftAlt},
    {"Alt-W", "A-w", 0, 17, shiftAlt},
    {"Alt-X", "A-x", 0, 45, shiftAlt},
    {"Alt-Y", "A-y", 0, 21, shiftAlt},
    {"Alt-Z", "A-z", 0, 44, shiftAlt},
    {"Alt-1", "A-1", 0, 120, shiftAlt},
    {"Alt-2", "A-2", 0, 121, shiftAlt},
    {"Alt-3", "A-3", 0, 122, shiftAlt},
    {"Alt-4", "A-4", 0, 123, shiftAlt},
    {"Alt-5", "A-5", 0, 124, shiftAlt},
    {"Alt-6", "A-6", 0, 125, shiftAlt},
    {"Alt-7", "A-7", 0, 126, shiftAlt},
    {"Alt-8", "A-8", 0, 127, shiftAlt},
    {"Alt-9", "A-9", 0, 128, shiftAlt},
    {"Alt-0", "A-0", 0, 129, shiftAlt},
    {"Alt--", "A--", 0, 130, shiftAlt},
    {"Alt-=", "A-=", 0, 131, shiftAlt},
    {"Alt-[", "A-[", 0, 26, shiftAlt},
    {"Alt-]", "A-]", 0, 27, shiftAlt},
    {"Alt-;", "A-;", 0, 39, shiftAlt},
    {"Alt-'", "A-'", 0, 40, shiftAlt},
    {"Alt-`", "A-`", 0, 41, shiftAlt},
    {"Alt-\\", "A-\\", 0, 43, shiftAlt},
    {"Alt-,", "A-,", 0, 51, shiftAlt},
    {"Alt-.", "A-.", 0, 52, shiftAlt},
    {"Alt-/", "A-/", 0, 53, shiftAlt},
    {"Ctrl-A", "C-a", 1, 30, shiftCtrl},
    {"Ctrl-B", "C-b", 2, 48, shiftCtrl},
    {"Ctrl-C", "C-c", 3, 46, shiftCtrl},
    {"Ctrl-D", "C-d", 4, 32, shiftCtrl},
    {"Ctrl-E", "C-e", 5, 18, shiftCtrl},
    {"Ctrl-F", "C-f", 6, 33, shiftCtrl},
    {"Ctrl-G", "C-g", 7, 34, shiftCtrl},
    {"Ctrl-H", "C-h", 8, 35, shiftCtrl},
    {"Ctrl-I", "C-i", 9, 23, shiftCtrl},
    {"Ctrl-J", "C-j", 10, 36, shiftCtrl},
    {"Ctrl-K", "C-k", 11, 37, shiftCtrl},
    {"Ctrl-L", "C-l", 12, 38, shiftCtrl},
    {"Ctrl-M", "C-m", 13, 50, shiftCtrl},
    {"Ctrl-N", "C-n", 14, 49, shiftCtrl},
    {"Ctrl-O", "C-o", 15, 24, shiftCtrl},
    {"Ctrl-P", "C-p", 16, 25, shiftCtrl},
    {"Ctrl-Q", "C-q", 17, 16, shiftCtrl},
    {"Ctrl-R", "C-r", 18, 19, shiftCtrl},
    {"Ctrl-S", "C-s", 19, 31, shiftCtrl},
    {"Ctrl-T", "C-t", 20, 20, shiftCtrl},
    {"Ctrl-U", "C-u", 21, 22, shiftCtrl},
    {"Ctrl-V", "C-v", 22, 47, shiftCtrl},
    {"Ctrl-W", "C-w", 23, 17, shiftCtrl},
    {"Ctrl-X", "C-x", 24, 45, shiftCtrl},
    {"Ctrl-Y", "C-y", 25, 21, shiftCtrl},
    {"Ctrl-Z", "C-z", 26, 44, shiftCtrl},
    {"Ctrl-[", "C-[", 27, 26, shiftCtrl},
    {"Ctrl-\\", "C-\\", 28, 43, shiftCtrl},
    {"Ctrl-]", "C-]", 29, 27, shiftCtrl},
    {"Ctrl-^", "C-^", 30, 7, shiftCtrl},
    {"Ctrl-_", "C-_", 31, 12, shiftCtrl},
    {"Ctrl-@", "C-@", 0, 3, shiftCtrl},
}};
// Surplus rows would not compile, but missing ones would leave default rows at the end of the
// array, with empty names and both codes 0. Such a row would let FindKeyNotation match an empty
// name, and ParseKeyScript would then accept "<>" as a key.
static_assert(namedKeys.size() == namedKeyCount);
// This catches a table with too few rows: the last row would then have scan code 0 instead of the
// 3 of Ctrl-@. A row added at either end of the table needs this line changed, and any added row
// needs namedKeyCount raised.
static_assert(namedKeys[0].character == 27 && namedKeys[namedKeyCount - 1].scanCode == 3);

namespace {

// Scan codes of the US keyboard for 0x20..0x7E.
constexpr std::array<uint8_t, 95> printableScanCodes = {
    57, 2,  40, 4,  5,  6,  8,  40, 10, 11, 9,  13, 51,
    12, 52, 53,                                          // space ! " # $ % & ' ( ) * + , - . /
    11, 2,  3,  4,  5,  6,  7,  8,  9,  10,              // 0..9
    39, 39, 51, 13, 52, 53, 3,                           // : ; < = > ? @
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // A..M
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // N..Z
    26, 43, 27, 7,  12, 41,                              // [ \ ] ^ _ `
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // a..m
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // n..z
    26, 43, 27, 41,                                      // { | } ~
};
// 127 - 32 is 95, one entry for each byte from space to '~', so the index in CharacterScanCode
// runs from 0 to 94.
static_assert(printableScanCodes.size() == 0x7F - 0x20);

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  // Equal lengths keep b[i] in range below and make this a whole-name match, so "F1" does not find
  // "F10".
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

}  // namespace

uint8_t CharacterScanCode(uint8_t character) {
  // The range test has to come before the subtraction: byte 0x1F would give -1, which as an
  // unsigned index lies far outside the table.
  if (character < 0x20 || character > 0x7E) return 0;
  // Characters on the same physical key share a code. 'A' (0x41) reads index 33 and 'a' (0x61)
  // index 65, and both give 30; '1' and '!' both give 2.
  return printableScanCodes[static_cast<std::size_t>(character - 0x20)];
}

// Searches in two passes, so that an exact code always beats the order of the table. {8, 35} is
// Ctrl-H although Backspace stands earlier, while {8, 0} matches no row exactly and gets Backspace
// from the second pass. The result points into the constant table, so it stays valid and is not
// the caller's to free.
const KeyInfo* FindKey(KeyCode key) {
  for (const KeyInfo& info : namedKeys) {
    if (info.character == key.character && info.scanCode == key.scanCode) return &info;
  }
  // Extended keys all share character 0, so the scan code alone tells them apart. Without this
  // return an unknown one would take the first such row and pass for Shift-Tab.
  if (key.character == 0) return nullptr;
  for (const KeyInfo& info : namedKeys) {
    if (info.character == key.character) return &info;
  }
  return nullptr;
}

// Compares the notation, not the shown name: "BS" is found, "Backspace" is not. A combination must
// come with the single prefix of its row, which is why ParseKeyName reduces several prefixes to
// one first. The space key has no row, so callers handle it themselves.
const KeyInfo* FindKeyNotation(std::string_view name) {
  for (const KeyInfo& info : namedKeys) {
    if (SameIgnoringCase(info.notation, name)) return &info;
  }
  return nullptr;
}

std::string KeyName(KeyCode key) {
  // Space is named before the glyph case, where it would come out as an invisible blank.
  if (key.character == ' ') return "Space";
  // The scan code plays no part for these bytes. 0x7F is left to the table, which names it
  // Ctrl-Backspace; bytes from 0x80 up are shown as their glyph.
  if (key.character > ' ' && key.character != 0x7F) {
    std::string glyph;
    AppendGlyphUtf8(key.character, glyph);
    return glyph;
  }
  // For control characters the scan code decides between keys with the same byte: {9, 15} is "Tab"
  // and {9, 23} is "Ctrl-I".
  if (const KeyInfo* info = FindKey(key)) return info->name;
  // Only a key with character 0 gets here, because every byte from 1 to 31 and 127 has a row that
  // FindKey can fall back on. {0, 200} becomes "Scan 200".
  return "Scan " + std::to_string(key.scanCode);
}

// Writes text that ParseKeyScript can read back: {8, 35} gives "<C-h>", which parses to the same
// code, where "<BS>" would give scan code 14. Shift bits are not part of the key code, so they are
// not written beyond what the notation itself implies.
std::string KeyNotation(KeyCode key) {
  // A bare '<' would open a token when the script is read. '>' needs no such care, as it is an
  // ordinary character outside a token.
  if (key.character == '<') return "<lt>";
  // Unlike in KeyName, space belongs here: the parser takes a plain blank as the space key.
  if (key.character >= ' ' && key.character != 0x7F) {
    std::string glyph;
    AppendGlyphUtf8(key.character, glyph);
    return glyph;
  }
  const KeyInfo* info = FindKey(key);
  // An extended key without a row has no notation, so a caller must be ready for an empty string.
  if (info == nullptr) return "";
  return std::string("<") + info->notation + ">";
}

}  // namespace platform
