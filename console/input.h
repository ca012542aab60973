// Console input services: keystrokes, line and number editing in place, message and prompt
// boxes, the start-up memory check, the file-exists test and the text utilities.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/key_codes.h"
#include "platform/platform.h"

namespace console {

// Reads one keystroke (a read: waits for the user). For an extended key both bytes are consumed,
// 0 is returned and the scan code is kept for LastScanCode().
uint8_t ReadKeyCode();
// The scan code of the last extended key read by ReadKeyCode (0 after an ordinary key).
uint8_t LastScanCode();

// Writes "Any key to return.." at the cursor, waits for one keystroke, then returns the cursor
// to the start of the line and clears to its end.
void WaitAnyKey();

// A short tone: 80 Hz for 5 ms.
void Beep();

// Edits text in place at the cursor, in textAttr, in a field of max characters. The first
// printable key replaces the offered text; Home, End, Left, Right, Ctrl-Left, Ctrl-Right, Del,
// BackSpace, Ctrl-G, Ctrl-T, Ctrl-Y, Ctrl-Q Y / Ctrl-Q L, Ctrl-U edit. Ends on Enter (true) or
// Esc (false; the text is then as it came in). The prompts of the viewer and the DOS shell use
// it; the file dialogs' EditField and the editor's status-row prompt keep keys of their own.
bool EditLine(std::string& text, uint8_t max);

// The whole number in text: optional spaces around decimal digits whose value fits 16 bits.
// False (and value 0) when the text is not such a number.
bool ParseWholeNumber(std::string_view text, uint16_t& value);

// Edits a whole number in place at the cursor with EditLine until the entry is a valid number
// (an invalid entry shows 0 and is edited again). True with number set when one was accepted;
// false after Esc, number unchanged.
bool EditNumber(uint16_t& number, uint8_t max);

// A centred box (style 2, messageColour, top frame row messageRow) holding " " + message +
// "   <Esc>" (lines separated by CR), then waits for Esc. The box stays on the screen.
void MessageBox(std::string_view message);

// A one-line centred box with " " + text (cut to 77 characters). With keys empty it returns at
// once and the box stays; otherwise it waits for a key that, in capitals, is in keys, stores it
// in key and restores the rows, window, attribute and cursor it covered. keys exactly "\x1b"
// appends "  <Esc>" to the text.
void PromptBox(std::string_view text, std::string_view keys, uint8_t& key);

// Ends the program after "Not enough memory to run program." on standard output when fewer than
// bytes are free for allocation.
void RequireMemory(uint32_t bytes);

// True when name is not empty and names a file that can be opened for reading.
bool FileExists(std::string_view name);

// --- Text utilities ---------------------------------------------------------------------------

// Letters a..z become A..Z (no other byte changes).
std::string UpperCase(std::string_view text);
// Letters A..Z become a..z.
std::string LowerCase(std::string_view text);
// A value above high becomes high, else one below low becomes low.
void ClampByte(uint8_t& value, uint8_t low, uint8_t high);
void ClampInt(int& value, int low, int high);
// n copies of the character (none for n <= 0).
std::string RepeatChar(char character, int n);
// The text cut to width characters, then padded with spaces to exactly width.
std::string PadRight(std::string_view text, int width);
// Remove trailing, respectively leading, spaces.
void TrimRight(std::string& text);
void TrimLeft(std::string& text);
// Removes leading spaces, then takes the text up to the first space (all of it when there is
// none) as a whole number (0 when it is not one) and removes it and that space from the text.
uint16_t TakeNumber(std::string& text);

}  // namespace console
