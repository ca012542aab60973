// Key decoder: terminal bytes to PC key codes. Escape sequences are recognised by their grammar
// (CSI parameters, intermediates and a final byte; SS3 and a final byte) and then interpreted,
// so an unknown sequence is consumed whole instead of leaking its bytes as keys.
//
// ESC ESC policy: ESC ESC followed by CSI or SS3 is Alt and that key (rxvt sends Alt-Up as
// ESC ESC [ A); ESC ESC followed by anything else, or by nothing before the Esc delay, is two Esc
// keys and then the rest. So a user who presses Esc twice always gets two Esc keys.
#include "platform/terminal/key_decoder.h"

#include <array>
#include <utility>

#include "platform/codepage.h"

namespace platform {
namespace {

constexpr char esc = '\x1b';
constexpr std::size_t maxSequence = 40;        // longer sequences are garbage: drop to the final
constexpr uint64_t minPartialTimeoutMs = 300;  // how long an unfinished longer sequence waits

// PC scan codes of the US keyboard for the ASCII characters (0 where there is no key).
constexpr std::array<uint8_t, 128> asciiScan = [] {
  std::array<uint8_t, 128> t{};
  constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyz";
  constexpr std::array<uint8_t, 26> letterScan = {30, 48, 46, 32, 18, 33, 34, 35, 23,
                                                  36, 37, 38, 50, 49, 24, 25, 16, 19,
                                                  31, 20, 22, 47, 17, 45, 21, 44};
  for (std::size_t i = 0; i < 26; ++i) {
    t[static_cast<uint8_t>(letters[i])] = letterScan[i];
    t[static_cast<std::size_t>(letters[i] - 32)] = letterScan[i];
    t[i + 1] = letterScan[i];  // Ctrl-letter
  }
  constexpr std::string_view plain = "1234567890-=[];'`\\,./";
  constexpr std::string_view shifted = "!@#$%^&*()_+{}:\"~|<>?";
  constexpr std::array<uint8_t, 21> keyScan = {2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                               13, 26, 27, 39, 40, 41, 43, 51, 52, 53};
  for (std::size_t i = 0; i < plain.size(); ++i) {
    t[static_cast<uint8_t>(plain[i])] = keyScan[i];
    t[static_cast<uint8_t>(shifted[i])] = keyScan[i];
  }
  t[' '] = 57;
  t[8] = 14;
  t[9] = 15;
  t[10] = 28;
  t[13] = 28;
  t[27] = 1;
  t[0x1c] = 43;
  t[0x1d] = 27;
  t[0x1e] = 7;
  t[0x1f] = 12;
  t[0x7f] = 14;
  return t;
}();
static_assert(asciiScan.size() == 128);

// Scan codes of each terminal key: plain (also with Shift), Shift, Ctrl, Alt; 0 = none. The
// keypad's centre gives no key, as under the BIOS keyboard read, which drops it.
struct KeyScans {
  TermKey key;
  uint8_t plain, shift, ctrl, alt;
};
constexpr std::array<KeyScans, 24> keyScans = {{
    {TermKey::F1, 59, 84, 94, 104},     {TermKey::F2, 60, 85, 95, 105},
    {TermKey::F3, 61, 86, 96, 106},     {TermKey::F4, 62, 87, 97, 107},
    {TermKey::F5, 63, 88, 98, 108},     {TermKey::F6, 64, 89, 99, 109},
    {TermKey::F7, 65, 90, 100, 110},    {TermKey::F8, 66, 91, 101, 111},
    {TermKey::F9, 67, 92, 102, 112},    {TermKey::F10, 68, 93, 103, 113},
    {TermKey::F11, 133, 135, 137, 139}, {TermKey::F12, 134, 136, 138, 140},
    {TermKey::Home, 71, 71, 119, 151},  {TermKey::Up, 72, 72, 141, 152},
    {TermKey::PgUp, 73, 73, 132, 153},  {TermKey::Left, 75, 75, 115, 155},
    {TermKey::Center, 0, 0, 0, 0},      {TermKey::Right, 77, 77, 116, 157},
    {TermKey::End, 79, 79, 117, 159},   {TermKey::Down, 80, 80, 145, 160},
    {TermKey::PgDn, 81, 81, 118, 161},  {TermKey::Ins, 82, 82, 146, 162},
    {TermKey::Del, 83, 83, 147, 163},   {TermKey::BackTab, 15, 15, 15, 15},
}};
static_assert(keyScans.size() == static_cast<std::size_t>(TermKey::BackTab));

uint8_t FlagsFor(uint8_t modifiers) {
  uint8_t flags = 0;
  if (modifiers & modShift) flags |= shiftLeftShift;
  if (modifiers & modCtrl) flags |= shiftCtrl;
  if (modifiers & modAlt) flags |= shiftAlt;
  return flags;
}

DecodedKey Ordinary(uint8_t character, uint8_t scan, uint8_t flags = 0) {
  return DecodedKey{KeyCode{character, scan}, flags, {}};
}
DecodedKey Extended(uint8_t scan, uint8_t flags) {
  return DecodedKey{KeyCode{0, scan}, flags, {}};
}

// Alt with an ASCII byte (a letter, digit, punctuation or Enter/Tab/BS/Esc); false where the PC
// has no Alt code for it.
bool AltAscii(uint8_t c, DecodedKey& out) {
  const uint8_t flags = shiftAlt;
  if (c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c + 32);
  if (c >= 1 && c <= 26 && c != 8 && c != 9 && c != 13) c = static_cast<uint8_t>(c + 96);
  if (c >= 'a' && c <= 'z') {
    out = Extended(asciiScan[c], flags);
    return true;
  }
  if (c >= '1' && c <= '9') {
    out = Extended(static_cast<uint8_t>(120 + (c - '1')), flags);
    return true;
  }
  switch (c) {
    case '0':
      out = Extended(129, flags);
      return true;
    case '-':
      out = Extended(130, flags);
      return true;
    case '=':
      out = Extended(131, flags);
      return true;
    case '[':
    case ']':
    case ';':
    case '\'':
    case '`':
    case '\\':
    case ',':
    case '.':
    case '/':
      out = Extended(asciiScan[c], flags);
      return true;
    case 8:
    case 0x7f:
      out = Extended(14, flags);
      return true;
    case 9:
      out = Extended(165, flags);
      return true;
    case 13:
    case 10:
      out = Extended(28, flags);
      return true;
    case 27:
      out = Extended(1, flags);
      return true;
    default:
      return false;
  }
}

// A single byte typed without an escape prefix.
DecodedKey PlainByte(uint8_t b) {
  if (b == 0) return Extended(3, shiftCtrl);  // Ctrl-@ / Ctrl-Space
  if (b == 0x7f) return Ordinary(8, 14);
  if (b == 8 || b == 9 || b == 13) return Ordinary(b, asciiScan[b]);
  if (b < 0x20) return Ordinary(b, asciiScan[b], shiftCtrl);
  return Ordinary(b, asciiScan[b]);
}

// A character with modifiers as kitty (CSI code ; m u) and modifyOtherKeys (CSI 27 ; m ; code ~)
// report it.
bool ModifiedCharacter(uint32_t code, uint8_t modifiers, DecodedKey& out) {
  const uint8_t flags = FlagsFor(modifiers);
  if (code == 9 && (modifiers & (modAlt | modCtrl)) == 0 && (modifiers & modShift)) {
    out = Extended(15, flags);
    return true;
  }
  if (code < 0x80) {
    const uint8_t c = static_cast<uint8_t>(code);
    if (modifiers & modAlt) return AltAscii(c, out) ? (out.shiftFlags = flags, true) : false;
    if (modifiers & modCtrl) {
      if (c >= 'a' && c <= 'z') {
        out = Ordinary(static_cast<uint8_t>(c - 96), asciiScan[c], flags);
        return true;
      }
      if (c >= 'A' && c <= 'Z') {
        out = Ordinary(static_cast<uint8_t>(c - 64), asciiScan[c], flags);
        return true;
      }
      switch (c) {
        case 9:
          out = Extended(148, flags);
          return true;  // Ctrl-Tab
        case 13:
          out = Ordinary(10, 28, flags);
          return true;  // Ctrl-Enter
        case 8:
        case 0x7f:
          out = Ordinary(0x7f, 14, flags);
          return true;  // Ctrl-BS
        case '[':
          out = Ordinary(27, 26, flags);
          return true;
        case '\\':
          out = Ordinary(0x1c, 43, flags);
          return true;
        case ']':
          out = Ordinary(0x1d, 27, flags);
          return true;
        case '2':
        case '@':
        case ' ':
          out = Extended(3, flags);
          return true;
        case '6':
        case '^':
          out = Ordinary(0x1e, 7, flags);
          return true;
        case '-':
        case '_':
          out = Ordinary(0x1f, 12, flags);
          return true;
        default:
          break;
      }
    }
    if (c == 27) {
      out = Ordinary(27, 1, flags);
      return true;
    }
    if (c == 8 || c == 0x7f) {
      out = Ordinary(8, 14, flags);
      return true;
    }
    if (c == 9 || c == 13) {
      out = Ordinary(c, asciiScan[c], flags);
      return true;
    }
    if (c < 0x20 || c == 0x7f) return false;
    uint8_t shown = c;
    if ((modifiers & modShift) && c >= 'a' && c <= 'z') shown = static_cast<uint8_t>(c - 32);
    out = Ordinary(shown, asciiScan[shown], flags);
    return true;
  }
  uint8_t b = 0;
  if (code > 0x10FFFF || !Cp437FromUnicode(static_cast<char32_t>(code), b)) return false;
  out = Ordinary(b, 0, flags);
  return true;
}

// Parameters of a CSI or SS3 sequence: numbers separated by ';', each possibly followed by
// ':' sub-parameters (only the event type after the modifier is kept).
struct Params {
  std::array<uint32_t, 4> value{};
  int count = 0;
  // '<', '=', '>' or '?' first: a report, not a key; any other byte but digits, ';' and ':'
  // anywhere: garbage, not a key either.
  bool privateMarker = false;
  bool release = false;  // kitty event type 3
};

Params ParseParams(std::string_view p) {
  Params out;
  if (!p.empty() && p[0] >= '<' && p[0] <= '?') {
    out.privateMarker = true;
    return out;
  }
  int index = 0;
  bool sub = false;
  bool any = false;
  uint32_t subValue = 0;
  for (const char ch : p) {
    if (ch == ';') {
      if (sub && index == 1 && subValue == 3) out.release = true;
      sub = false;
      subValue = 0;
      ++index;
      continue;
    }
    if (ch == ':') {
      if (sub && index == 1 && subValue == 3) out.release = true;
      sub = true;
      subValue = 0;
      continue;
    }
    if (ch < '0' || ch > '9') {
      out.privateMarker = true;
      continue;
    }
    const uint32_t digit = static_cast<uint32_t>(ch - '0');
    if (sub) {
      subValue = subValue > 100000 ? subValue : subValue * 10 + digit;
    } else if (index < 4) {
      uint32_t& v = out.value[static_cast<std::size_t>(index)];
      v = v > 10000000 ? v : v * 10 + digit;
    }
    any = true;
  }
  if (sub && index == 1 && subValue == 3) out.release = true;
  out.count = any || index > 0 ? index + 1 : 0;
  if (out.count > 4) out.count = 4;
  return out;
}

// The modifier bits of an xterm modifier parameter m (1 + bits); extra bits (locks) dropped.
uint8_t ModifiersOf(uint32_t m) {
  if (m < 2) return 0;
  return static_cast<uint8_t>((m - 1) & (modShift | modAlt | modCtrl));
}

TermKey LetterKey(char final) {
  switch (final) {
    case 'A':
      return TermKey::Up;
    case 'B':
      return TermKey::Down;
    case 'C':
      return TermKey::Right;
    case 'D':
      return TermKey::Left;
    case 'E':
      return TermKey::Center;
    case 'F':
      return TermKey::End;
    case 'H':
      return TermKey::Home;
    case 'P':
      return TermKey::F1;
    case 'Q':
      return TermKey::F2;
    case 'R':
      return TermKey::F3;
    case 'S':
      return TermKey::F4;
    case 'Z':
      return TermKey::BackTab;
    default:
      return TermKey::None;
  }
}

// The key of VT220 "CSI n ~" numbering; Shift added for the rxvt/Linux Shift-F numbers.
TermKey TildeKey(uint32_t n, bool vt220Shift, uint8_t& modifiers) {
  switch (n) {
    case 1:
    case 7:
      return TermKey::Home;
    case 2:
      return TermKey::Ins;
    case 3:
      return TermKey::Del;
    case 4:
    case 8:
      return TermKey::End;
    case 5:
      return TermKey::PgUp;
    case 6:
      return TermKey::PgDn;
    case 11:
      return TermKey::F1;
    case 12:
      return TermKey::F2;
    case 13:
      return TermKey::F3;
    case 14:
      return TermKey::F4;
    case 15:
      return TermKey::F5;
    case 17:
      return TermKey::F6;
    case 18:
      return TermKey::F7;
    case 19:
      return TermKey::F8;
    case 20:
      return TermKey::F9;
    case 21:
      return TermKey::F10;
    default:
      break;
  }
  if (n == 23 || n == 24) {
    if (!vt220Shift) return n == 23 ? TermKey::F11 : TermKey::F12;
    modifiers |= modShift;
    return n == 23 ? TermKey::F1 : TermKey::F2;
  }
  constexpr std::array<std::pair<uint32_t, TermKey>, 8> shifted = {{
      {25, TermKey::F3},
      {26, TermKey::F4},
      {28, TermKey::F5},
      {29, TermKey::F6},
      {31, TermKey::F7},
      {32, TermKey::F8},
      {33, TermKey::F9},
      {34, TermKey::F10},
  }};
  for (const auto& [number, key] : shifted) {
    if (n == number) {
      modifiers |= modShift;
      return key;
    }
  }
  return TermKey::None;
}

// Interprets a complete CSI sequence: body holds the bytes after "ESC [" up to and including
// the final byte. False when it names no key (it is then dropped).
bool InterpretCsi(std::string_view body, const KeyDecoderOptions& options, uint8_t extra,
                  DecodedKey& out) {
  const char final = body.back();
  std::string_view paramText = body.substr(0, body.size() - 1);
  const bool hasIntermediate =
      !paramText.empty() && paramText.back() >= 0x20 && paramText.back() <= 0x2F;
  if (hasIntermediate && final != '$') return false;
  const Params p = ParseParams(paramText);
  if (p.privateMarker || p.release) return false;
  if (final == '~' || final == '^' || final == '$' || final == '@') {
    if (p.count == 0) return false;
    uint8_t modifiers = static_cast<uint8_t>((p.count >= 2 ? ModifiersOf(p.value[1]) : 0) | extra);
    if (final == '^') modifiers |= modCtrl;
    if (final == '$') modifiers |= modShift;
    if (final == '@') modifiers |= modCtrl | modShift;
    if (final == '~' && p.value[0] == 27 && p.count >= 3) {
      return ModifiedCharacter(p.value[2], modifiers, out);
    }
    const TermKey key = TildeKey(p.value[0], options.vt220ShiftFunctionKeys, modifiers);
    return key != TermKey::None && PcCodeForKey(key, modifiers, out);
  }
  if (final == 'u') {
    if (p.count == 0) return false;
    return ModifiedCharacter(
        p.value[0], static_cast<uint8_t>((p.count >= 2 ? ModifiersOf(p.value[1]) : 0) | extra),
        out);
  }
  if (final >= 'a' && final <= 'd' && p.count == 0) {  // rxvt Shift-arrows
    constexpr std::array<TermKey, 4> arrows = {TermKey::Up, TermKey::Down, TermKey::Right,
                                               TermKey::Left};
    return PcCodeForKey(arrows[static_cast<std::size_t>(final - 'a')],
                        static_cast<uint8_t>(modShift | extra), out);
  }
  const TermKey key = LetterKey(final);
  if (key == TermKey::None) return false;
  if (p.count > 2 || (p.count >= 1 && p.value[0] > 1)) return false;  // a report, not a key
  return PcCodeForKey(
      key, static_cast<uint8_t>((p.count == 2 ? ModifiersOf(p.value[1]) : 0) | extra), out);
}

// Interprets a complete SS3 sequence; body holds the bytes after "ESC O".
bool InterpretSs3(std::string_view body, uint8_t extra, DecodedKey& out) {
  const char final = body.back();
  const Params p = ParseParams(body.substr(0, body.size() - 1));
  if (p.privateMarker) return false;
  // Konsole sends SS3 m P for modified F1..F4; xterm-style SS3 1 ; m P is also accepted.
  const uint8_t modifiers = static_cast<uint8_t>((p.count == 1   ? ModifiersOf(p.value[0])
                                                  : p.count >= 2 ? ModifiersOf(p.value[1])
                                                                 : 0) |
                                                 extra);
  if (final >= 'a' && final <= 'd') {  // rxvt Ctrl-arrows
    constexpr std::array<TermKey, 4> arrows = {TermKey::Up, TermKey::Down, TermKey::Right,
                                               TermKey::Left};
    return PcCodeForKey(arrows[static_cast<std::size_t>(final - 'a')],
                        static_cast<uint8_t>(modifiers | modCtrl), out);
  }
  // The numeric keypad in application mode gives its characters.
  if (final >= 'p' && final <= 'y') {
    const uint8_t c = static_cast<uint8_t>('0' + (final - 'p'));
    out = Ordinary(c, asciiScan[c]);
    return true;
  }
  switch (final) {
    case 'M':
      out = Ordinary(13, 28);
      return true;
    case 'j':
      out = Ordinary('*', 55);
      return true;
    case 'k':
      out = Ordinary('+', 78);
      return true;
    case 'l':
      out = Ordinary(',', 51);
      return true;
    case 'm':
      out = Ordinary('-', 74);
      return true;
    case 'n':
      out = Ordinary('.', 83);
      return true;
    case 'o':
      out = Ordinary('/', 53);
      return true;
    case 'X':
      out = Ordinary('=', 13);
      return true;
    default:
      break;
  }
  const TermKey key = LetterKey(final);
  return key != TermKey::None && key != TermKey::BackTab && PcCodeForKey(key, modifiers, out);
}

enum class Scan : uint8_t { Incomplete, Complete, Broken };

// Where the escape sequence in s (s[0] == ESC, no second ESC) stands: still incomplete, complete
// (length in end), or broken by a byte that cannot be part of it (at end: the sequence is
// dropped and that byte handled afresh).
Scan ScanSequence(std::string_view s, std::size_t& end) {
  if (s.size() < 2) return Scan::Incomplete;
  const char kind = s[1];
  if (kind != '[' && kind != 'O') {
    end = 2;
    return Scan::Complete;
  }
  if (s.size() < 3) return Scan::Incomplete;
  if (kind == '[' && s[2] == 'M') {  // the old mouse report: ESC [ M and three raw bytes
    if (s.size() < 6) return Scan::Incomplete;
    end = 6;
    return Scan::Complete;
  }
  if (kind == '[' && s[2] == '[') {  // Linux console F1..F5: ESC [ [ A..E
    if (s.size() < 4) return Scan::Incomplete;
    end = 4;
    const auto b = static_cast<uint8_t>(s[3]);
    return b >= 0x20 && b <= 0x7E ? Scan::Complete : (end = 3, Scan::Broken);
  }
  bool digitsOnly = true;
  for (std::size_t i = 2; i < s.size(); ++i) {
    const auto b = static_cast<uint8_t>(s[i]);
    if (b == '$' && kind == '[' && digitsOnly && i > 2) {  // rxvt Shift form CSI n $
      end = i + 1;
      return Scan::Complete;
    }
    if (b >= 0x40 && b <= 0x7E) {
      end = i + 1;
      return Scan::Complete;
    }
    if (b < 0x20 || b > 0x7E) {
      end = i;
      return Scan::Broken;
    }
    if (b < '0' || b > '9') digitsOnly = false;
  }
  return Scan::Incomplete;
}

uint64_t PartialTimeout(const KeyDecoderOptions& options) {
  const uint64_t scaled = uint64_t{options.escDelayMs} * 8;
  return scaled > minPartialTimeoutMs ? scaled : minPartialTimeoutMs;
}

// True while pending is one of the short forms that the Esc delay settles (ESC, ESC ESC, ESC [,
// ESC O, ESC ESC [, ESC ESC O).
bool ShortForm(std::string_view s) {
  if (s.size() == 1) return true;
  std::size_t start = 1;
  if (s[1] == esc) {
    if (s.size() == 2) return true;
    start = 2;
  }
  return s.size() == start + 1 && (s[start] == '[' || s[start] == 'O');
}

void Emit(std::vector<DecodedKey>& keys, DecodedKey key) {
  keys.push_back(std::move(key));
}

// Settles a short form (see ShortForm) as the Esc delay does.
void SettleShortForm(std::string_view s, std::vector<DecodedKey>& keys) {
  std::size_t i = 1;
  if (s.size() >= 2 && s[1] == esc) {
    Emit(keys, Ordinary(27, 1));
    i = 2;
  }
  if (i == s.size()) {
    Emit(keys, Ordinary(27, 1));
    return;
  }
  DecodedKey key;
  if (AltAscii(static_cast<uint8_t>(s[i]), key)) Emit(keys, key);
}

// The mouse event of a report: button holds the button number with the modifier (4, 8, 16)
// and motion (32) bits; column and row count from the terminal's top left. A press of the
// first button is a click, buttons 64 and 65 are the wheel; releases, motion, the other buttons
// and cells outside the screen (counted from the options' origin) give nothing.
bool MouseEvent(const KeyDecoderOptions& options, uint32_t button, uint32_t terminalColumn,
                uint32_t terminalRow, bool press, DecodedKey& key) {
  button &= ~uint32_t{4 | 8 | 16};
  const int column =
      static_cast<int>(std::min<uint32_t>(terminalColumn, 9999)) - options.mouseColumnOrigin;
  const int row = static_cast<int>(std::min<uint32_t>(terminalRow, 9999)) - options.mouseRowOrigin;
  if (!press || column < 1 || column > screenColumns || row < 1 || row > screenRows) return false;
  MouseAction action = MouseAction::None;
  if (button == 0) action = MouseAction::Click;
  if (button == 64) action = MouseAction::WheelUp;
  if (button == 65) action = MouseAction::WheelDown;
  if (action == MouseAction::None) return false;
  key = DecodedKey{};
  key.code.mouse = action;
  key.code.column = static_cast<uint8_t>(column);
  key.code.row = static_cast<uint8_t>(row);
  return true;
}

// The three decimal parameters of a mouse report, text being what stands between the opening
// and the final byte; false unless there are exactly three, digits only.
bool MouseParameters(std::string_view text, std::array<uint32_t, 3>& value) {
  value = {};
  std::size_t n = 0;
  bool digit = false;
  for (const char ch : text) {
    if (ch == ';') {
      if (!digit || ++n >= value.size()) return false;
      digit = false;
    } else if (ch >= '0' && ch <= '9') {
      value[n] = std::min<uint32_t>(value[n] * 10 + static_cast<uint32_t>(ch - '0'), 9999);
      digit = true;
    } else {
      return false;
    }
  }
  return n == 2 && digit;
}

// A mouse report in any of the three forms terminals send, body being the bytes after "ESC [":
//   SGR (1006):   "<" button ";" column ";" row, then M for a press or m for a release
//   urxvt (1015): 32 + button ";" column ";" row "M", a low button number 3 being a release
//   old (X10):    "M" and three bytes 32 + button, 32 + column, 32 + row (3: a release)
// isReport tells whether body is a report at all; then it is never a key, and true comes back
// only for a report that gives an event.
bool MouseReport(const KeyDecoderOptions& options, std::string_view body, DecodedKey& key,
                 bool& isReport) {
  std::array<uint32_t, 3> value{};
  const char final = body.empty() ? '\0' : body.back();
  if (body.size() == 4 && body[0] == 'M') {
    isReport = true;
    for (std::size_t i = 0; i < 3; ++i) {
      const auto b = static_cast<uint8_t>(body[i + 1]);
      if (b < 32) return false;  // a cell beyond what the form can count
      value[i] = b - 32u;
    }
    return MouseEvent(options, value[0], value[1], value[2], (value[0] & 3) != 3, key);
  }
  if (body.size() >= 2 && body[0] == '<' && (final == 'M' || final == 'm')) {
    isReport = true;
    return MouseParameters(body.substr(1, body.size() - 2), value) &&
           MouseEvent(options, value[0], value[1], value[2], final == 'M', key);
  }
  isReport = final == 'M' && MouseParameters(body.substr(0, body.size() - 1), value);
  return isReport && value[0] >= 32 &&
         MouseEvent(options, value[0] - 32, value[1], value[2], (value[0] & 3) != 3, key);
}

// A complete sequence (seq starts with ESC): interpreted, else looked up among the extras, else
// dropped. alt: it came after a second ESC.
void CompleteSequence(const KeyDecoder& decoder, std::string_view seq, bool alt,
                      std::vector<DecodedKey>& keys) {
  const uint8_t extra = alt ? modAlt : 0;
  DecodedKey key;
  bool known = false;
  bool isReport = false;
  if (seq[1] == '[' && MouseReport(decoder.options, seq.substr(2), key, isReport)) {
    Emit(keys, key);
    return;
  }
  if (isReport) return;
  if (seq[1] != '[' && seq[1] != 'O') {
    const auto b = static_cast<uint8_t>(seq[1]);
    known = AltAscii(b, key);
    if (!known && b >= 0x20 && b < 0x7F) {  // Alt with a key the PC has no Alt code for
      key = PlainByte(b);
      known = true;
    }
  } else if (seq[1] == '[' && seq.size() == 4 && seq[2] == '[') {
    if (seq[3] >= 'A' && seq[3] <= 'E') {
      known = PcCodeForKey(static_cast<TermKey>(static_cast<int>(TermKey::F1) + (seq[3] - 'A')),
                           extra, key);
    }
  } else if (seq[1] == '[') {
    known = InterpretCsi(seq.substr(2), decoder.options, extra, key);
  } else {
    known = InterpretSs3(seq.substr(2), extra, key);
  }
  if (!known) {
    for (const KeySequence& other : decoder.options.extraSequences) {
      if (other.bytes == seq) {
        known = PcCodeForKey(other.key, static_cast<uint8_t>(other.modifiers | extra), key);
        break;
      }
    }
  }
  if (!known) return;
  if (alt && key.code.character != 0) {
    DecodedKey withAlt;
    if (AltAscii(key.code.character, withAlt)) key = withAlt;
  }
  Emit(keys, key);
}

// Decodes one completed UTF-8 character, or drops it when the code page has no such character.
void CompleteUtf8(std::string_view s, std::vector<DecodedKey>& keys) {
  const auto lead = static_cast<uint8_t>(s[0]);
  char32_t cp = lead >= 0xF0 ? lead & 0x07u : lead >= 0xE0 ? lead & 0x0Fu : lead & 0x1Fu;
  for (std::size_t i = 1; i < s.size(); ++i) cp = (cp << 6) | (static_cast<uint8_t>(s[i]) & 0x3Fu);
  uint8_t b = 0;
  if (Cp437FromUnicode(cp, b)) Emit(keys, Ordinary(b, 0));
}

std::size_t Utf8Length(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

void FeedByte(KeyDecoder& d, uint8_t b, std::vector<DecodedKey>& keys);

constexpr std::string_view pasteStart = "\x1b[200~";
constexpr std::string_view pasteEnd = "\x1b[201~";

// The paste so far becomes a paste of its own.
void EmitPaste(KeyDecoder& d, std::vector<DecodedKey>& keys) {
  if (d.pasteText.empty()) return;
  DecodedKey key;
  key.paste.swap(d.pasteText);
  keys.push_back(std::move(key));
}

// One byte of pasted text: UTF-8 characters become their code-page-437 bytes (those the code
// page lacks, and bytes that are no UTF-8, are dropped, as when typed); every other byte stands
// for itself.
void AddPasteByte(KeyDecoder& d, uint8_t b, std::vector<DecodedKey>& keys) {
  std::string& u = d.pasteUtf8;
  if (!u.empty() && (b & 0xC0) == 0x80) {
    u.push_back(static_cast<char>(b));
    if (u.size() < Utf8Length(static_cast<uint8_t>(u[0]))) return;
    std::vector<DecodedKey> character;
    CompleteUtf8(u, character);
    u.clear();
    if (character.empty()) return;
    b = character[0].code.character;
  } else {
    u.clear();  // an unfinished character that this byte breaks is dropped
    if (b >= 0x80) {
      if (Utf8Length(b) != 0) u.push_back(static_cast<char>(b));
      return;
    }
  }
  d.pasteText.push_back(static_cast<char>(b));
  if (d.pasteText.size() >= pastePieceBytes) EmitPaste(d, keys);
}

// Ends the paste with what has come of it.
void EndPaste(KeyDecoder& d, std::vector<DecodedKey>& keys) {
  d.pasteUtf8.clear();
  d.pasteHeld.clear();
  EmitPaste(d, keys);
  d.inPaste = false;
}

// A byte inside a paste: held while it may be part of the end marker, else text.
void FeedPasteByte(KeyDecoder& d, uint8_t b, std::vector<DecodedKey>& keys) {
  std::string& held = d.pasteHeld;
  held.push_back(static_cast<char>(b));
  while (!held.empty() && pasteEnd.substr(0, held.size()) != held) {
    AddPasteByte(d, static_cast<uint8_t>(held[0]), keys);
    held.erase(0, 1);
  }
  if (held == pasteEnd) EndPaste(d, keys);
}

// Re-examines pending after a byte was added to an escape sequence.
void AdvanceSequence(KeyDecoder& d, std::vector<DecodedKey>& keys) {
  std::string& s = d.pending;
  bool alt = false;
  std::string_view seq = s;
  if (s.size() >= 2 && s[1] == esc) {
    if (s.size() == 2) return;
    if (s[2] != '[' && s[2] != 'O') {
      // ESC ESC x: an Esc key, then ESC x afresh.
      Emit(keys, Ordinary(27, 1));
      s.erase(0, 1);
      AdvanceSequence(d, keys);
      return;
    }
    alt = true;
    seq = std::string_view(s).substr(1);
  }
  std::size_t end = 0;
  const Scan scan = ScanSequence(seq, end);
  if (scan == Scan::Incomplete) {
    if (s.size() > maxSequence) {
      s.clear();
      d.discarding = true;
    }
    return;
  }
  if (scan == Scan::Complete) {
    const std::string done(seq.substr(0, end));
    s.clear();
    if (done == pasteStart) {
      if (alt) Emit(keys, Ordinary(27, 1));
      d.inPaste = true;
      return;
    }
    if (static_cast<uint8_t>(done[1]) >= 0x80) {  // ESC and a UTF-8 lead: Alt is dropped
      FeedByte(d, static_cast<uint8_t>(done[1]), keys);
      return;
    }
    CompleteSequence(d, done, alt, keys);
    return;
  }
  // Broken: a short form is settled as if its time were up, a longer one is dropped; the
  // breaking byte is handled afresh.
  const auto breaking = static_cast<uint8_t>(seq[end]);
  const std::string before = s.substr(0, s.size() - 1);
  s.clear();
  if (ShortForm(before)) SettleShortForm(before, keys);
  FeedByte(d, breaking, keys);
}

void FeedByte(KeyDecoder& d, uint8_t b, std::vector<DecodedKey>& keys) {
  if (d.inPaste) {
    FeedPasteByte(d, b, keys);
    return;
  }
  if (d.discarding) {
    if (b >= 0x40 && b <= 0x7E) {
      d.discarding = false;
      return;
    }
    if (b >= 0x20 && b <= 0x3F) return;
    d.discarding = false;  // a control or other byte ends the garbage; it counts afresh
  }
  std::string& s = d.pending;
  if (s.empty()) {
    if (b == 0x1b) {
      s.push_back(esc);
    } else if (b >= 0x80) {
      if (Utf8Length(b) != 0) s.push_back(static_cast<char>(b));
    } else {
      Emit(keys, PlainByte(b));
    }
    return;
  }
  if (s[0] != esc) {  // inside a UTF-8 character
    if ((b & 0xC0) != 0x80) {
      s.clear();
      FeedByte(d, b, keys);
      return;
    }
    s.push_back(static_cast<char>(b));
    if (s.size() == Utf8Length(static_cast<uint8_t>(s[0]))) {
      const std::string done = s;
      s.clear();
      CompleteUtf8(done, keys);
    }
    return;
  }
  if (b == 0x1b && s.size() >= 2) {
    if (s.size() == 2 && s[1] == esc) {
      Emit(keys, Ordinary(27, 1));  // ESC ESC ESC: the first was an Esc key
      return;
    }
    if (ShortForm(s)) SettleShortForm(s, keys);  // ESC [ ESC: Alt-[, then a new sequence
    s.assign(1, esc);                            // an ESC inside a longer sequence breaks it
    return;
  }
  s.push_back(static_cast<char>(b));
  AdvanceSequence(d, keys);
}

}  // namespace

bool PcCodeForKey(TermKey key, uint8_t modifiers, DecodedKey& out) {
  if (key == TermKey::None) return false;
  const KeyScans& k = keyScans[static_cast<std::size_t>(key) - 1];
  uint8_t scan = k.plain;
  if (modifiers & modAlt) {
    scan = k.alt;
  } else if (modifiers & modCtrl) {
    scan = k.ctrl;
  } else if (modifiers & modShift) {
    scan = k.shift;
  }
  if (scan == 0) return false;
  out = Extended(scan, FlagsFor(key == TermKey::BackTab ? modShift : modifiers));
  return true;
}

void ResetKeyDecoder(KeyDecoder& decoder, KeyDecoderOptions options) {
  decoder = KeyDecoder{};
  decoder.options = std::move(options);
}

void FeedKeyBytes(KeyDecoder& decoder, std::string_view bytes, uint64_t nowMs,
                  std::vector<DecodedKey>& keys) {
  ExpireKeyBytes(decoder, nowMs, keys);
  for (const char ch : bytes) FeedByte(decoder, static_cast<uint8_t>(ch), keys);
  // Only a byte that came restarts the wait for the rest of a sequence or a paste.
  if (!bytes.empty() && (!decoder.pending.empty() || decoder.discarding || decoder.inPaste))
    decoder.lastByteMs = nowMs;
}

DecodedKey PastedCharacterKey(uint8_t character) {
  if (character >= 0x80) return Ordinary(character, 0);
  return PlainByte(character);
}

uint64_t KeyDecoderDeadline(const KeyDecoder& decoder) {
  if (decoder.inPaste) return decoder.lastByteMs + pasteTimeoutMs;
  if (decoder.discarding) return decoder.lastByteMs + PartialTimeout(decoder.options);
  if (decoder.pending.empty()) return 0;
  if (decoder.pending[0] == esc && ShortForm(decoder.pending)) {
    return decoder.lastByteMs + decoder.options.escDelayMs;
  }
  return decoder.lastByteMs + PartialTimeout(decoder.options);
}

void ExpireKeyBytes(KeyDecoder& decoder, uint64_t nowMs, std::vector<DecodedKey>& keys) {
  const uint64_t deadline = KeyDecoderDeadline(decoder);
  if (deadline == 0 || nowMs < deadline) return;
  if (decoder.inPaste) {
    // The end marker never came: what was held for it was text after all.
    const std::string held = decoder.pasteHeld;
    decoder.pasteHeld.clear();
    for (const char ch : held) AddPasteByte(decoder, static_cast<uint8_t>(ch), keys);
    EndPaste(decoder, keys);
    return;
  }
  decoder.discarding = false;
  std::string s;
  s.swap(decoder.pending);
  if (s.empty() || s[0] != esc || !ShortForm(s)) return;  // unfinished garbage: dropped
  SettleShortForm(s, keys);
}

bool TermKeyForCapability(std::string_view name, bool vt220ShiftFunctionKeys, TermKey& key,
                          uint8_t& modifiers) {
  modifiers = 0;
  if (name.size() >= 3 && name.substr(0, 2) == "kf") {
    int n = 0;
    for (const char ch : name.substr(2)) {
      if (ch < '0' || ch > '9') return false;
      n = n * 10 + (ch - '0');
    }
    if (n < 1 || n > 60) return false;
    if (vt220ShiftFunctionKeys && n >= 11 && n <= 20) {
      modifiers = modShift;
      key = static_cast<TermKey>(static_cast<int>(TermKey::F1) + (n - 11));
      return true;
    }
    constexpr std::array<uint8_t, 5> groupModifiers = {0, modShift, modCtrl, modCtrl | modShift,
                                                       modAlt};
    modifiers = groupModifiers[static_cast<std::size_t>((n - 1) / 12)];
    key = static_cast<TermKey>(static_cast<int>(TermKey::F1) + (n - 1) % 12);
    return true;
  }
  struct Named {
    std::string_view name;
    TermKey key;
  };
  constexpr std::array<Named, 12> plain = {{
      {"khome", TermKey::Home},
      {"kcuu1", TermKey::Up},
      {"kpp", TermKey::PgUp},
      {"kcub1", TermKey::Left},
      {"kb2", TermKey::Center},
      {"kcuf1", TermKey::Right},
      {"kend", TermKey::End},
      {"kcud1", TermKey::Down},
      {"knp", TermKey::PgDn},
      {"kich1", TermKey::Ins},
      {"kdch1", TermKey::Del},
      {"kcbt", TermKey::BackTab},
  }};
  for (const Named& n : plain) {
    if (name == n.name) {
      key = n.key;
      return true;
    }
  }
  // Extended names: kLFT5, kRIT3, kHOM5, kEND5, kPRV5, kNXT5, kUP5, kDN5, kDC5, kIC5; the digit
  // is 3 Alt, 4 Shift+Alt, 5 Ctrl, 6 Ctrl+Shift, 7 Ctrl+Alt; no digit is Shift.
  constexpr std::array<Named, 10> extended = {{
      {"kLFT", TermKey::Left},
      {"kRIT", TermKey::Right},
      {"kHOM", TermKey::Home},
      {"kEND", TermKey::End},
      {"kPRV", TermKey::PgUp},
      {"kNXT", TermKey::PgDn},
      {"kUP", TermKey::Up},
      {"kDN", TermKey::Down},
      {"kDC", TermKey::Del},
      {"kIC", TermKey::Ins},
  }};
  for (const Named& n : extended) {
    if (name.substr(0, n.name.size()) != n.name) continue;
    const std::string_view rest = name.substr(n.name.size());
    if (rest.empty()) {
      modifiers = modShift;
    } else if (rest.size() == 1 && rest[0] >= '2' && rest[0] <= '8') {
      modifiers = ModifiersOf(static_cast<uint32_t>(rest[0] - '0'));
    } else {
      return false;
    }
    key = n.key;
    return true;
  }
  return false;
}

}  // namespace platform
