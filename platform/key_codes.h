// The PC key codes by name: the control bytes of ordinary keys, the BIOS scan codes of extended
// keys and the BIOS shift-flag bits. Code everywhere compares keys against these names.
#pragma once

#include <cstdint>

namespace platform {

// --- Character bytes of ordinary keys -------------------------------------------------------

inline constexpr uint8_t keyBackSpace = 8;
inline constexpr uint8_t keyTab = 9;
inline constexpr uint8_t keyEnter = 13;
// Lies just past ctrlZ (26), so a range test for Ctrl with a letter, 1 to 26, does not take in
// Esc.
inline constexpr uint8_t keyEsc = 27;
inline constexpr uint8_t keyCtrlBackSpace = 127;  // the DEL byte

// Ctrl with a letter gives the letter's place in the alphabet (Ctrl-H, Ctrl-I and Ctrl-M are
// also Backspace, Tab and Enter).
inline constexpr uint8_t ctrlA = 1;
inline constexpr uint8_t ctrlB = 2;
inline constexpr uint8_t ctrlC = 3;
inline constexpr uint8_t ctrlD = 4;
inline constexpr uint8_t ctrlE = 5;
inline constexpr uint8_t ctrlF = 6;
inline constexpr uint8_t ctrlG = 7;
// Equal to keyBackSpace, as ctrlI is to keyTab and ctrlM to keyEnter. A comparison cannot tell the
// two apart, and a switch with a case for both names does not compile.
inline constexpr uint8_t ctrlH = 8;
inline constexpr uint8_t ctrlI = 9;
inline constexpr uint8_t ctrlJ = 10;
inline constexpr uint8_t ctrlK = 11;
inline constexpr uint8_t ctrlL = 12;
inline constexpr uint8_t ctrlM = 13;
inline constexpr uint8_t ctrlN = 14;
inline constexpr uint8_t ctrlO = 15;
inline constexpr uint8_t ctrlP = 16;
inline constexpr uint8_t ctrlQ = 17;
inline constexpr uint8_t ctrlR = 18;
inline constexpr uint8_t ctrlS = 19;
inline constexpr uint8_t ctrlT = 20;
inline constexpr uint8_t ctrlU = 21;
inline constexpr uint8_t ctrlV = 22;
inline constexpr uint8_t ctrlW = 23;
inline constexpr uint8_t ctrlX = 24;
inline constexpr uint8_t ctrlY = 25;
inline constexpr uint8_t ctrlZ = 26;

// --- Scan codes of extended keys (character byte 0) -----------------------------------------

inline constexpr uint8_t scanShiftTab = 15;

// Scan codes share their numbers with character bytes (59 is also ";"), so compare them only once
// the character byte is known to be 0. F1 to F10 run without a gap: F7 is 59 + 6 = 65.
inline constexpr uint8_t scanF1 = 59;
inline constexpr uint8_t scanF2 = 60;
inline constexpr uint8_t scanF3 = 61;
inline constexpr uint8_t scanF4 = 62;
inline constexpr uint8_t scanF5 = 63;
inline constexpr uint8_t scanF6 = 64;
inline constexpr uint8_t scanF7 = 65;
inline constexpr uint8_t scanF8 = 66;
inline constexpr uint8_t scanF9 = 67;
inline constexpr uint8_t scanF10 = 68;
// F11 and F12 do not continue the run from F10 (68), so counting up from scanF1 holds only as far
// as F10.
inline constexpr uint8_t scanF11 = 133;
inline constexpr uint8_t scanF12 = 134;
// The shifted blocks hold ten codes each and touch: Shift 84 to 93, Ctrl 94 to 103, Alt 104 to
// 113. A range test needs both ends.
inline constexpr uint8_t scanShiftF1 = 84;
inline constexpr uint8_t scanShiftF3 = 86;
inline constexpr uint8_t scanShiftF10 = 93;
inline constexpr uint8_t scanCtrlF1 = 94;
inline constexpr uint8_t scanCtrlF10 = 103;
inline constexpr uint8_t scanAltF1 = 104;
inline constexpr uint8_t scanAltF2 = 105;
inline constexpr uint8_t scanAltF3 = 106;
inline constexpr uint8_t scanAltF10 = 113;

// The cursor keys leave gaps at 74, 76 and 78, so a test for 71 to 83 also admits codes that have
// no name here.
inline constexpr uint8_t scanHome = 71;
inline constexpr uint8_t scanUp = 72;
inline constexpr uint8_t scanPgUp = 73;
inline constexpr uint8_t scanLeft = 75;
inline constexpr uint8_t scanRight = 77;
inline constexpr uint8_t scanEnd = 79;
inline constexpr uint8_t scanDown = 80;
inline constexpr uint8_t scanPgDn = 81;
inline constexpr uint8_t scanIns = 82;
inline constexpr uint8_t scanDel = 83;

// No fixed offset leads from a plain key to its Ctrl form: Left goes from 75 to 115, Home from 71
// to 119, PgUp from 73 to 132.
inline constexpr uint8_t scanCtrlLeft = 115;
inline constexpr uint8_t scanCtrlRight = 116;
inline constexpr uint8_t scanCtrlEnd = 117;
inline constexpr uint8_t scanCtrlPgDn = 118;
inline constexpr uint8_t scanCtrlHome = 119;
inline constexpr uint8_t scanCtrlPgUp = 132;
inline constexpr uint8_t scanAltLeft = 155;
inline constexpr uint8_t scanAltRight = 157;

// Alt with a letter gives the letter key's scan code.
inline constexpr uint8_t scanAltQ = 16;
// The codes follow the keyboard rows, not the alphabet: 16 to 25, 30 to 38 and 44 to 50. They
// cannot be computed from the letter.
inline constexpr uint8_t scanAltW = 17;
inline constexpr uint8_t scanAltE = 18;
inline constexpr uint8_t scanAltR = 19;
inline constexpr uint8_t scanAltT = 20;
inline constexpr uint8_t scanAltY = 21;
inline constexpr uint8_t scanAltU = 22;
inline constexpr uint8_t scanAltI = 23;
inline constexpr uint8_t scanAltO = 24;
inline constexpr uint8_t scanAltP = 25;
inline constexpr uint8_t scanAltA = 30;
inline constexpr uint8_t scanAltS = 31;
inline constexpr uint8_t scanAltD = 32;
inline constexpr uint8_t scanAltF = 33;
inline constexpr uint8_t scanAltG = 34;
inline constexpr uint8_t scanAltH = 35;
inline constexpr uint8_t scanAltJ = 36;
inline constexpr uint8_t scanAltK = 37;
inline constexpr uint8_t scanAltL = 38;
inline constexpr uint8_t scanAltZ = 44;
inline constexpr uint8_t scanAltX = 45;
inline constexpr uint8_t scanAltC = 46;
inline constexpr uint8_t scanAltV = 47;
inline constexpr uint8_t scanAltB = 48;
inline constexpr uint8_t scanAltN = 49;
inline constexpr uint8_t scanAltM = 50;

// --- BIOS shift-flag bits (ShiftFlags) -------------------------------------------------------

inline constexpr uint8_t shiftRightShift = 0x01;
// Each shift key has its own bit, so a test for either one uses the mask 0x03.
inline constexpr uint8_t shiftLeftShift = 0x02;
inline constexpr uint8_t shiftCtrl = 0x04;
inline constexpr uint8_t shiftAlt = 0x08;
// From here up the bits are toggles that stay set with no key held. Mask with 0x0F to see only
// held keys: 0x22, NumLock with left Shift, leaves 0x02.
inline constexpr uint8_t shiftScrollLock = 0x10;
inline constexpr uint8_t shiftNumLock = 0x20;
inline constexpr uint8_t shiftCapsLock = 0x40;
inline constexpr uint8_t shiftInsert = 0x80;

}  // namespace platform
