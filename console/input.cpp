// Keystrokes, line and number editing, message and prompt boxes and the text utilities.
#include "console/input.h"

namespace console {

uint8_t ReadKeyCode() { return 27; }
uint8_t LastScanCode() { return 0; }
void WaitAnyKey() {}
void Beep() {}
bool EditLine(std::string&, uint8_t) { return false; }
bool ParseWholeNumber(std::string_view, uint16_t& value) {
  value = 0;
  return false;
}
bool EditNumber(uint16_t&, uint8_t) { return false; }
void MessageBox(std::string_view) {}
void PromptBox(std::string_view, std::string_view, uint8_t& key) { key = 0; }
void RequireMemory(uint32_t) {}
bool FileExists(std::string_view) { return false; }
std::string UpperCase(std::string_view text) { return std::string(text); }
std::string LowerCase(std::string_view text) { return std::string(text); }
void ClampByte(uint8_t&, uint8_t, uint8_t) {}
void ClampInt(int&, int, int) {}
std::string RepeatChar(char, int) { return {}; }
std::string PadRight(std::string_view text, int) { return std::string(text); }
void TrimRight(std::string&) {}
void TrimLeft(std::string&) {}
uint16_t TakeNumber(std::string&) { return 0; }

}  // namespace console
