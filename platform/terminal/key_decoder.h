// Key decoder: a pure state machine from the bytes a terminal sends (and the times they came)
// to PC key codes. It knows the xterm, VT220, rxvt, Linux console, kitty and modifyOtherKeys
// forms by their grammar, and takes the terminfo key strings of the current terminal as extras.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_codes.h"
#include "platform/platform.h"

namespace platform {

// The keys a terminal names with escape sequences.
enum class TermKey : uint8_t {
  None = 0,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Home,
  Up,
  PgUp,
  Left,
  Center,
  Right,
  End,
  Down,
  PgDn,
  Ins,
  Del,
  BackTab,
};

// Modifier bits as terminals count them (the xterm parameter is 1 + these bits).
constexpr uint8_t modShift = 1;
constexpr uint8_t modAlt = 2;
constexpr uint8_t modCtrl = 4;

// An extra sequence from the terminal's own description (terminfo).
struct KeySequence {
  std::string bytes;
  TermKey key = TermKey::None;
  uint8_t modifiers = 0;
};

struct KeyDecoderOptions {
  uint32_t escDelayMs = 35;  // a lone Esc is a key once this long has passed without a byte
  // rxvt and the Linux console number Shift-F1..F10 as CSI 23~ .. CSI 34~; elsewhere CSI 23~
  // and CSI 24~ are F11 and F12.
  bool vt220ShiftFunctionKeys = false;
  std::vector<KeySequence> extraSequences;
  // Where the 80 x 25 screen stands on the terminal: the columns left of it and the rows above
  // it. A mouse report is turned into the screen's cell; one outside the screen gives nothing.
  int mouseColumnOrigin = 0;
  int mouseRowOrigin = 0;
};

// A key, or a text pasted into the terminal: paste not empty, code left empty.
struct DecodedKey {
  KeyCode code;
  uint8_t shiftFlags = 0;  // shiftLeftShift | shiftCtrl | shiftAlt as typed
  std::string paste;       // code page 437, every byte as pasted (CR, LF, Tab, ESC, ...)
  bool operator==(const DecodedKey&) const = default;
};

// A paste longer than this comes as several pastes of at most this many bytes.
constexpr std::size_t pastePieceBytes = 65536;
// A paste whose end marker has not come this long after its last byte ends there.
constexpr uint64_t pasteTimeoutMs = 2000;

struct KeyDecoder {
  KeyDecoderOptions options;
  std::string pending;      // bytes of an unfinished escape sequence or UTF-8 character
  uint64_t lastByteMs = 0;  // when the last pending byte came
  bool discarding = false;  // inside an over-long sequence: bytes dropped up to its final byte
  // Bracketed paste: from ESC [ 200 ~ up to ESC [ 201 ~ the bytes are text, not keys.
  bool inPaste = false;
  std::string pasteText;  // the paste so far, in code page 437
  std::string pasteHeld;  // bytes that may be the start of the end marker
  std::string pasteUtf8;  // an unfinished UTF-8 character of the paste
};

// Clears the decoder and sets its options.
void ResetKeyDecoder(KeyDecoder& decoder, KeyDecoderOptions options);

// The key a pasted character stands for when a paste is taken as keys: the key that types
// that byte (CR is Enter, Tab is Tab, a control byte its Ctrl key, ESC is Esc).
DecodedKey PastedCharacterKey(uint8_t character);

// Feeds bytes that arrived at nowMs; the keys they complete are appended to keys. A pending
// sequence that had timed out before these bytes came is settled first (ExpireKeyBytes).
void FeedKeyBytes(KeyDecoder& decoder, std::string_view bytes, uint64_t nowMs,
                  std::vector<DecodedKey>& keys);

// Settles a pending sequence whose time is up at nowMs: a lone ESC becomes Esc, ESC ESC two Esc
// keys, ESC [ and ESC O the Alt keys of '[' and 'O'; an unfinished longer sequence is dropped; a
// paste whose end marker did not come ends with what came.
void ExpireKeyBytes(KeyDecoder& decoder, uint64_t nowMs, std::vector<DecodedKey>& keys);

// The time (ms) at which ExpireKeyBytes would settle what is pending; 0 when nothing is.
uint64_t KeyDecoderDeadline(const KeyDecoder& decoder);

// The PC code of a terminal key with modifiers (precedence Alt, then Ctrl, then Shift); false
// for a combination the PC keyboard has no code for.
bool PcCodeForKey(TermKey key, uint8_t modifiers, DecodedKey& out);

// The key a terminfo capability name stands for ("kf5", "khome", "kLFT5", "kcbt", ...), with
// F-key numbers beyond 12 read as modified keys in the xterm numbering (or, with
// vt220ShiftFunctionKeys, kf11..kf20 as Shift-F1..F10). False for names that are no key.
bool TermKeyForCapability(std::string_view name, bool vt220ShiftFunctionKeys, TermKey& key,
                          uint8_t& modifiers);

}  // namespace platform
