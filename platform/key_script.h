// Key scripts: the notation of headless runs, parsed into the keys to type and their marks.
//
//   script  := { char | "<" token ">" }
//   token   := [ prefix ] name | "lt" | "dump" | "wait" " " N | "poll" " " N
//   paste   := "<paste>" text "</paste>"           (a pasted text, read as one paste)
//   prefix  := { "S-" | "C-" | "A-" }            (Shift, Ctrl, Alt; Alt > Ctrl > Shift)
//   name    := Esc Enter BS Tab Up Down Left Right Home End PgUp PgDn Ins Del F1..F12 Space
//              or one character (<A-x>, <C-k>)
//
// Characters stand for themselves (UTF-8 is taken as the code-page-437 character it shows;
// bytes that are not UTF-8 as themselves); CR and LF are skipped, so a key file may be split
// into lines and end with a line break. Names are compared without regard to case. The text of
// a paste is every byte up to "</paste>", CR and LF included, UTF-8 taken as above.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace platform {

enum class KeyTiming : uint8_t {
  Normal = 0,  // typed at the first read or idle wait that finds no key waiting
  Wait = 1,    // typed `amount` ms of virtual time after the previous key was taken
  Poll = 2,    // typed at the `amount`-th key-waiting test after the previous key was taken
};

struct ScriptKey {
  KeyCode key;
  uint8_t shift = 0;  // BIOS shift bits the key is typed with
  KeyTiming timing = KeyTiming::Normal;
  uint32_t amount = 0;
  uint32_t dumpsBefore = 0;  // <dump> marks between the previous key and this one
  std::string paste;         // not empty: a pasted text in code page 437, key its first character's
  bool operator==(const ScriptKey&) const = default;
};

struct KeyScript {
  std::vector<ScriptKey> keys;
  uint32_t dumpsAfter = 0;  // <dump> marks after the last key
  bool operator==(const KeyScript&) const = default;
};

// Parses text. On a fault returns false with error naming the bad token and its 1-based byte
// position, e.g. `key script: unknown key "<Foo>" at position 3`.
bool ParseKeyScript(std::string_view text, KeyScript& script, std::string& error);

}  // namespace platform
