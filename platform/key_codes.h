// The PC key codes by name: the control bytes of ordinary keys, the BIOS scan codes of extended
// keys and the BIOS shift-flag bits. Code everywhere compares keys against these names.
#pragma once

#include <cstdint>

namespace platform {

// --- Character bytes of ordinary keys -------------------------------------------------------

inline constexpr uint8_t keyBackSpace = 8;
inline constexpr uint8_t keyTab = 9;
inline constexpr uint8_t keyEnter = 13;
inline constexpr uint8_t keyEsc = 27;

// Ctrl with a letter gives the letter's place in the alphabet (Ctrl-H, Ctrl-I and Ctrl-M are
// also Backspace, Tab and Enter).
inline constexpr uint8_t ctrlA = 1, ctrlB = 2, ctrlC = 3, ctrlD = 4, ctrlE = 5, ctrlF = 6;
inline constexpr uint8_t ctrlG = 7, ctrlH = 8, ctrlI = 9, ctrlJ = 10, ctrlK = 11, ctrlL = 12;
inline constexpr uint8_t ctrlM = 13, ctrlN = 14, ctrlO = 15, ctrlP = 16, ctrlQ = 17, ctrlR = 18;
inline constexpr uint8_t ctrlS = 19, ctrlT = 20, ctrlU = 21, ctrlV = 22, ctrlW = 23, ctrlX = 24;
inline constexpr uint8_t ctrlY = 25, ctrlZ = 26;

// --- Scan codes of extended keys (character byte 0) -----------------------------------------

inline constexpr uint8_t scanShiftTab = 15;

inline constexpr uint8_t scanF1 = 59, scanF2 = 60, scanF3 = 61, scanF4 = 62, scanF5 = 63;
inline constexpr uint8_t scanF6 = 64, scanF7 = 65, scanF8 = 66, scanF9 = 67, scanF10 = 68;
inline constexpr uint8_t scanF11 = 133, scanF12 = 134;
inline constexpr uint8_t scanShiftF1 = 84, scanShiftF3 = 86, scanShiftF10 = 93;
inline constexpr uint8_t scanCtrlF1 = 94, scanCtrlF10 = 103;
inline constexpr uint8_t scanAltF1 = 104, scanAltF2 = 105, scanAltF3 = 106, scanAltF10 = 113;

inline constexpr uint8_t scanHome = 71, scanUp = 72, scanPgUp = 73, scanLeft = 75;
inline constexpr uint8_t scanRight = 77, scanEnd = 79, scanDown = 80, scanPgDn = 81;
inline constexpr uint8_t scanIns = 82, scanDel = 83;

inline constexpr uint8_t scanCtrlLeft = 115, scanCtrlRight = 116, scanCtrlEnd = 117;
inline constexpr uint8_t scanCtrlPgDn = 118, scanCtrlHome = 119, scanCtrlPgUp = 132;
inline constexpr uint8_t scanAltLeft = 155, scanAltRight = 157;

// Alt with a letter gives the letter key's scan code.
inline constexpr uint8_t scanAltQ = 16, scanAltW = 17, scanAltE = 18, scanAltR = 19;
inline constexpr uint8_t scanAltT = 20, scanAltY = 21, scanAltU = 22, scanAltI = 23;
inline constexpr uint8_t scanAltO = 24, scanAltP = 25, scanAltA = 30, scanAltS = 31;
inline constexpr uint8_t scanAltD = 32, scanAltF = 33, scanAltG = 34, scanAltH = 35;
inline constexpr uint8_t scanAltJ = 36, scanAltK = 37, scanAltL = 38, scanAltZ = 44;
inline constexpr uint8_t scanAltX = 45, scanAltC = 46, scanAltV = 47, scanAltB = 48;
inline constexpr uint8_t scanAltN = 49, scanAltM = 50;

// --- BIOS shift-flag bits (ShiftFlags) -------------------------------------------------------

inline constexpr uint8_t shiftRightShift = 0x01;
inline constexpr uint8_t shiftLeftShift = 0x02;
inline constexpr uint8_t shiftCtrl = 0x04;
inline constexpr uint8_t shiftAlt = 0x08;
inline constexpr uint8_t shiftScrollLock = 0x10;
inline constexpr uint8_t shiftNumLock = 0x20;
inline constexpr uint8_t shiftCapsLock = 0x40;
inline constexpr uint8_t shiftInsert = 0x80;

}  // namespace platform
