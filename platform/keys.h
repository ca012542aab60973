// The PC keys: their names (as key scripts write them and as the key viewer shows them) and
// their BIOS codes (character byte, scan code).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/key_codes.h"
#include "platform/platform.h"

namespace platform {

struct KeyInfo {
  const char* name = "";      // as shown: "Ctrl-F1", "Esc", "Alt-X", "Shift-Tab"
  const char* notation = "";  // inside <>: "C-F1", "Esc", "A-x", "S-Tab"
  uint8_t character = 0;      // 0 for an extended key
  uint8_t scanCode = 0;
  uint8_t shift = 0;  // the modifier bits the key is typed with
};

constexpr std::size_t namedKeyCount = 169;
extern const std::array<KeyInfo, namedKeyCount> namedKeys;

// The scan code the BIOS gives with a printable character on a US keyboard (0 where none:
// bytes outside 0x20..0x7E).
uint8_t CharacterScanCode(uint8_t character);

// The named key with this code: an exact match of character and scan code, else for an
// ordinary key the first entry with that character (Backspace before Ctrl-H). nullptr if none.
const KeyInfo* FindKey(KeyCode key);
// The entry whose notation is name, compared without regard to case ("c-pgup" is "C-PgUp").
const KeyInfo* FindKeyNotation(std::string_view name);

// The name of a key as the key viewer shows it: the table's name, "Space", the glyph of a
// printable byte in UTF-8 ("A", "é"), "Ctrl-\\" and the like, or "Scan N" for an unknown
// extended key.
std::string KeyName(KeyCode key);

// The key in key-script notation: "a", "<lt>", "<C-F1>", "<Enter>".
std::string KeyNotation(KeyCode key);

}  // namespace platform
