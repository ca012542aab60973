// The named key codes agree with the table of PC keys that key scripts and the key viewer use.
#include "platform/key_codes.h"

#include <gtest/gtest.h>

#include "platform/keys.h"

namespace {

using namespace platform;

// Checks the named key constants against the key table by looking up each one's script notation
// with FindKeyNotation. Two tests pass arrays of constant and notation to ExpectCodes, one for
// keys known by their character byte and one for keys whose byte is 0, which only the scan code
// tells apart. The third test compares shift flags, so it runs its own loop over the same lookup.
struct NamedCode {
  uint8_t code;
  const char* notation;  // the key in the table, as a key script writes it inside <>
};

// With extended set, the entry must have character 0 and the code as its scan code. Otherwise the
// code is the character byte and the scan code is left unchecked: byte 8 belongs to Backspace with
// scan code 14 and to Ctrl-H with scan code 35.
void ExpectCodes(const NamedCode* begin, const NamedCode* end, bool extended) {
  for (const NamedCode* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->notation);
    const KeyInfo* info = FindKeyNotation(c->notation);
    // The pointer is read below, so a missing entry has to stop here. The assertion returns from
    // this helper only: later pairs of the array go unchecked, but the calling test carries on.
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->character, extended ? 0 : c->code);
    if (extended) {
      EXPECT_EQ(info->scanCode, c->code);
    }
  }
}

TEST(KeyCodes, CharacterBytesAreThoseOfTheNamedKeys) {
  const NamedCode named[] = {{keyBackSpace, "BS"},
                             {keyTab, "Tab"},
                             {keyEnter, "Enter"},
                             {keyEsc, "Esc"},
                             {keyCtrlBackSpace, "C-BS"}};
  ExpectCodes(std::begin(named), std::end(named), false);
  const NamedCode letters[] = {
      {ctrlA, "C-a"}, {ctrlB, "C-b"}, {ctrlC, "C-c"}, {ctrlD, "C-d"}, {ctrlE, "C-e"},
      {ctrlF, "C-f"}, {ctrlG, "C-g"}, {ctrlH, "C-h"}, {ctrlI, "C-i"}, {ctrlJ, "C-j"},
      {ctrlK, "C-k"}, {ctrlL, "C-l"}, {ctrlM, "C-m"}, {ctrlN, "C-n"}, {ctrlO, "C-o"},
      {ctrlP, "C-p"}, {ctrlQ, "C-q"}, {ctrlR, "C-r"}, {ctrlS, "C-s"}, {ctrlT, "C-t"},
      {ctrlU, "C-u"}, {ctrlV, "C-v"}, {ctrlW, "C-w"}, {ctrlX, "C-x"}, {ctrlY, "C-y"},
      {ctrlZ, "C-z"},
  };
  ExpectCodes(std::begin(letters), std::end(letters), false);
}

TEST(KeyCodes, ScanCodesAreThoseOfTheNamedKeys) {
  // Alt with a letter belongs here because it gives no byte: A-q is character 0 with scan code 16.
  const NamedCode cases[] = {
      {scanShiftTab, "S-Tab"},  {scanF1, "F1"},
      {scanF2, "F2"},           {scanF3, "F3"},
      {scanF4, "F4"},           {scanF5, "F5"},
      {scanF6, "F6"},           {scanF7, "F7"},
      {scanF8, "F8"},           {scanF9, "F9"},
      {scanF10, "F10"},         {scanF11, "F11"},
      {scanF12, "F12"},         {scanShiftF1, "S-F1"},
      {scanShiftF3, "S-F3"},    {scanShiftF10, "S-F10"},
      {scanCtrlF1, "C-F1"},     {scanCtrlF10, "C-F10"},
      {scanAltF1, "A-F1"},      {scanAltF2, "A-F2"},
      {scanAltF3, "A-F3"},      {scanAltF10, "A-F10"},
      {scanHome, "Home"},       {scanUp, "Up"},
      {scanPgUp, "PgUp"},       {scanLeft, "Left"},
      {scanRight, "Right"},     {scanEnd, "End"},
      {scanDown, "Down"},       {scanPgDn, "PgDn"},
      {scanIns, "Ins"},         {scanDel, "Del"},
      {scanCtrlLeft, "C-Left"}, {scanCtrlRight, "C-Right"},
      {scanCtrlEnd, "C-End"},   {scanCtrlPgDn, "C-PgDn"},
      {scanCtrlHome, "C-Home"}, {scanCtrlPgUp, "C-PgUp"},
      {scanAltLeft, "A-Left"},  {scanAltRight, "A-Right"},
      {scanAltQ, "A-q"},        {scanAltW, "A-w"},
      {scanAltE, "A-e"},        {scanAltR, "A-r"},
      {scanAltT, "A-t"},        {scanAltY, "A-y"},
      {scanAltU, "A-u"},        {scanAltI, "A-i"},
      {scanAltO, "A-o"},        {scanAltP, "A-p"},
      {scanAltA, "A-a"},        {scanAltS, "A-s"},
      {scanAltD, "A-d"},        {scanAltF, "A-f"},
      {scanAltG, "A-g"},        {scanAltH, "A-h"},
      {scanAltJ, "A-j"},        {scanAltK, "A-k"},
      {scanAltL, "A-l"},        {scanAltZ, "A-z"},
      {scanAltX, "A-x"},        {scanAltC, "A-c"},
      {scanAltV, "A-v"},        {scanAltB, "A-b"},
      {scanAltN, "A-n"},        {scanAltM, "A-m"},
  };
  ExpectCodes(std::begin(cases), std::end(cases), true);
}

TEST(KeyCodes, ShiftFlagsAreTheModifiersOfTheNamedKeys) {
  // The code field holds a shift flag here, not a key code. F1 is the key in all three, so the
  // entries differ only in their modifier.
  const NamedCode cases[] = {{shiftLeftShift, "S-F1"}, {shiftCtrl, "C-F1"}, {shiftAlt, "A-F1"}};
  for (const NamedCode& c : cases) {
    SCOPED_TRACE(c.notation);
    const KeyInfo* info = FindKeyNotation(c.notation);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->shift, c.code);
  }
}

}  // namespace
