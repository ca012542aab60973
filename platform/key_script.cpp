// Parsing of key scripts into keys with their timing and dump marks.
#include "platform/key_script.h"

#include <array>
#include <charconv>

#include "platform/ascii.h"
#include "platform/codepage.h"
#include "platform/keys.h"
#include "platform/terminal/key_decoder.h"

namespace platform {
namespace {

// Turns a key script text into a list of keys, each carrying its shift bits, its timing and the
// dump marks that stand before it. ParseKeyScript makes one pass over the bytes: a plain character
// becomes a key at once, and a <...> token goes to the code for its kind (paste, mouse, count or
// key name). Timing and dump marks type nothing themselves but collect on one pending key, which
// the next typed key takes along. The first fault ends the parse with a message built from the
// token and its byte offset.
bool StartsWithIgnoringCase(std::string_view text, std::string_view start) {
  if (text.size() < start.size()) return false;
  for (std::size_t i = 0; i < start.size(); ++i) {
    if (AsciiLower(text[i]) != AsciiLower(start[i])) return false;
  }
  return true;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && StartsWithIgnoringCase(a, b);
}

// Returns false in every case, so a caller can set the message and leave in one return statement.
// pos counts from 0 over the whole script: a token at offset 2 is reported at position 3.
bool Fail(std::string& error, std::string_view what, std::string_view token, std::size_t pos) {
  error = "key script: " + std::string(what) + " \"" + std::string(token) + "\" at position " +
          std::to_string(pos + 1);
  return false;
}

// The count of a <wait N> or <poll N> mark: spaces, then decimal digits, nothing else.
bool ParseCount(std::string_view rest, uint32_t& count) {
  std::size_t i = 0;
  while (i < rest.size() && rest[i] == ' ') ++i;
  // i is the number of spaces skipped. At least one is needed, so <wait5> fails, and so does a
  // mark with no digits after its spaces.
  if (i == 0 || i == rest.size()) return false;
  const char* first = rest.data() + i;
  const char* last = rest.data() + rest.size();
  const auto [end, ec] = std::from_chars(first, last, count);
  // from_chars takes no sign for an unsigned type and reports a value above 4294967295 as an
  // error. The end test refuses trailing text such as "5x".
  return ec == std::errc() && end == last;
}

// The code of an ordinary byte: its BIOS scan code where the keyboard has one.
KeyCode ByteKey(uint8_t byte) {
  if (byte < 0x20 || byte == 0x7F) {
    // No row has scan code 0, so FindKey falls back to the first row with this character: byte 9
    // becomes Tab (scan code 15), not Ctrl-I (23). Byte 0 finds nothing and keeps scan code 0.
    const KeyInfo* info = FindKey(KeyCode{byte, 0});
    return KeyCode{byte, info != nullptr ? info->scanCode : uint8_t{0}};
  }
  return KeyCode{byte, CharacterScanCode(byte)};
}

// A key name inside <>, with its prefixes. False with error set when it names no PC key.
bool ParseKeyName(std::string_view inner, std::string_view token, std::size_t pos, ScriptKey& key,
                  std::string& error) {
  uint8_t shift = 0;
  std::string_view base = inner;
  // The size test leaves at least one character for the key itself, so "A--" is Alt with the minus
  // key.
  while (base.size() > 2 && base[1] == '-') {
    const char p = AsciiLower(base[0]);
    if (p == 's') {
      shift |= shiftLeftShift;
    } else if (p == 'c') {
      shift |= shiftCtrl;
    } else if (p == 'a') {
      shift |= shiftAlt;
    } else {
      break;
    }
    base.remove_prefix(2);
  }
  const KeyInfo* plain = FindKeyNotation(base);
  const bool isSpace = SameIgnoringCase(base, "Space");
  const bool isCharacter = base.size() == 1 && static_cast<uint8_t>(base[0]) > ' ' &&
                           static_cast<uint8_t>(base[0]) < 0x7F;
  if (plain == nullptr && !isSpace && !isCharacter) return Fail(error, "unknown key", token, pos);
  // All the given bits are kept, though just one prefix picks the code below: <C-A-x> gets the
  // code of Alt-X with both the Ctrl and the Alt bit.
  key.shift = shift;
  if (shift == 0) {
    if (plain != nullptr) {
      key.key = KeyCode{plain->character, plain->scanCode};
    } else {
      key.key = ByteKey(isSpace ? uint8_t{' '} : static_cast<uint8_t>(base[0]));
    }
    return true;
  }
  // The BIOS gives one code for a combination: Alt wins over Ctrl, Ctrl over Shift.
  const char* prefix = (shift & shiftAlt) ? "A-" : (shift & shiftCtrl) ? "C-" : "S-";
  // The table spells a combination with one prefix, so "C-S-F1" has to be looked up as "C-F1".
  const std::string combined = std::string(prefix) + std::string(isSpace ? " " : base);
  if (const KeyInfo* info = FindKeyNotation(combined)) {
    key.key = KeyCode{info->character, info->scanCode};
    return true;
  }
  // Shift with a key that has no shifted code of its own (Up, Home, Enter) types the key.
  if (shift == shiftLeftShift && plain != nullptr) {
    key.key = KeyCode{plain->character, plain->scanCode};
    return true;
  }
  // <S-a> ends here: it has no row and "a" is no named key. A capital is written as the plain
  // character.
  return Fail(error, "no such key combination", token, pos);
}

struct MouseName {
  std::string_view name;
  MouseAction action;
};
constexpr std::array<MouseName, 4> mouseNames = {{{"click", MouseAction::Click},
                                                  {"dclick", MouseAction::DoubleClick},
                                                  {"wheelup", MouseAction::WheelUp},
                                                  {"wheeldown", MouseAction::WheelDown}}};

const MouseName* FindMouseName(std::string_view inner) {
  const std::string_view name = inner.substr(0, inner.find(' '));
  for (const MouseName& m : mouseNames) {
    if (SameIgnoringCase(name, m.name)) return &m;
  }
  return nullptr;
}

bool IsMouseMark(std::string_view inner) {
  // The space is required, so a bare <click> goes on to ParseKeyName and is reported as an unknown
  // key.
  return inner.find(' ') != std::string_view::npos && FindMouseName(inner) != nullptr;
}

// <click C R>, <dclick C R>, <wheelup C R>, <wheeldown C R>: a mouse event at column C, row R
// (1-based screen cell).
bool ParseMouse(std::string_view inner, KeyCode& key) {
  const MouseName* m = FindMouseName(inner);
  // m is not null because ParseKeyScript calls this only after IsMouseMark has found the name.
  std::string_view rest = inner.substr(m->name.size());
  uint32_t cell[2] = {0, 0};
  for (uint32_t& value : cell) {
    std::size_t i = 0;
    while (i < rest.size() && rest[i] == ' ') ++i;
    if (i == 0) return false;
    rest.remove_prefix(i);
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (ec != std::errc()) return false;
    rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
  }
  // Text after the second number refuses the mark. The range test must precede the casts to one
  // byte, which would turn column 300 into 44.
  if (!rest.empty() || cell[0] < 1 || cell[0] > screenColumns || cell[1] < 1 ||
      cell[1] > screenRows) {
    return false;
  }
  key = KeyCode{};
  key.mouse = m->action;
  key.column = static_cast<uint8_t>(cell[0]);
  key.row = static_cast<uint8_t>(cell[1]);
  return true;
}

// The text of a paste: UTF-8 as the code-page-437 characters it shows, bytes that are not UTF-8
// as themselves; false at a character the code page lacks (its bytes in failed).
bool PastedText(std::string_view text, std::string& out, std::string_view& failed) {
  for (std::size_t pos = 0; pos < text.size();) {
    const auto byte = static_cast<uint8_t>(text[pos]);
    char32_t codePoint = 0;
    std::size_t length = 0;
    // A byte that starts no valid sequence advances the scan by one only, so decoding gets a fresh
    // try at the next byte.
    if (byte < 0x80 || !DecodeUtf8(text.substr(pos), codePoint, length)) {
      out.push_back(static_cast<char>(byte));
      ++pos;
      continue;
    }
    uint8_t cp437 = 0;
    if (!Cp437FromUnicode(codePoint, cp437)) {
      // failed is a view into text, not a copy; ParseKeyScript subtracts pointers to get its
      // offset in the script.
      failed = text.substr(pos, length);
      return false;
    }
    out.push_back(static_cast<char>(cp437));
    pos += length;
  }
  return true;
}

}  // namespace

bool ParseKeyScript(std::string_view text, KeyScript& script, std::string& error) {
  script = KeyScript{};
  ScriptKey next;
  std::size_t pos = 0;
  auto typeKey = [&]() {
    // Starting afresh after each key keeps its shift, timing, dumps and paste from leaking into
    // the next one.
    script.keys.push_back(next);
    next = ScriptKey{};
  };
  while (pos < text.size()) {
    const auto byte = static_cast<uint8_t>(text[pos]);
    if (byte == '\r' || byte == '\n') {
      ++pos;
      continue;
    }
    if (byte >= 0x80) {
      char32_t codePoint = 0;
      std::size_t length = 0;
      if (!DecodeUtf8(text.substr(pos), codePoint, length)) {
        // Not UTF-8: the byte is taken as a code-page-437 character.
        next.key = KeyCode{byte, 0};
        typeKey();
        ++pos;
        continue;
      }
      uint8_t cp437 = 0;
      if (!Cp437FromUnicode(codePoint, cp437)) {
        return Fail(error, "character not in code page 437", text.substr(pos, length), pos);
      }
      next.key = KeyCode{cp437, 0};
      typeKey();
      pos += length;
      continue;
    }
    if (byte != '<') {
      next.key = ByteKey(byte);
      typeKey();
      ++pos;
      continue;
    }
    const std::size_t close = text.find('>', pos + 1);
    if (close == std::string_view::npos) return Fail(error, "unclosed", text.substr(pos), pos);
    const std::string_view token = text.substr(pos, close - pos + 1);
    const std::string_view inner = text.substr(pos + 1, close - pos - 1);
    if (SameIgnoringCase(inner, "paste")) {
      constexpr std::string_view endMark = "</paste>";
      std::size_t end = close + 1;
      // In "<paste>ab</paste>" the search starts at 7 and stops at 9, so the text is the 2 bytes
      // between and parsing resumes at 17. Tokens inside the text are not interpreted.
      while (end + endMark.size() <= text.size() &&
             !SameIgnoringCase(text.substr(end, endMark.size()), endMark)) {
        ++end;
      }
      if (end + endMark.size() > text.size()) {
        return Fail(error, "unclosed paste", text.substr(pos), pos);
      }
      std::string_view failed;
      if (!PastedText(text.substr(close + 1, end - close - 1), next.paste, failed)) {
        return Fail(error, "character not in code page 437", failed,
                    static_cast<std::size_t>(failed.data() - text.data()));
      }
      // An empty paste types no key, and marks collected before it stay pending for the next key.
      if (!next.paste.empty()) {
        next.key = PastedCharacterKey(static_cast<uint8_t>(next.paste[0])).code;
        typeKey();
      }
      pos = end + endMark.size();
      continue;
    }
    if (SameIgnoringCase(inner, "lt")) {
      next.key = ByteKey('<');
      typeKey();
    } else if (SameIgnoringCase(inner, "dump")) {
      ++next.dumpsBefore;
    } else if (IsMouseMark(inner)) {
      if (!ParseMouse(inner, next.key)) return Fail(error, "bad mouse cell", token, pos);
      typeKey();
    } else if (StartsWithIgnoringCase(inner, "wait") || StartsWithIgnoringCase(inner, "poll")) {
      const bool isPoll = StartsWithIgnoringCase(inner, "poll");
      uint32_t count = 0;
      // <wait 0> is accepted, but <poll 0> is not, since polls are counted from 1.
      if (!ParseCount(inner.substr(4), count) || (isPoll && count == 0)) {
        return Fail(error, "bad count", token, pos);
      }
      if (next.timing != KeyTiming::Normal) {
        return Fail(error, "second timing for one key", token, pos);
      }
      next.timing = isPoll ? KeyTiming::Poll : KeyTiming::Wait;
      next.amount = count;
    } else {
      if (!ParseKeyName(inner, token, pos, next, error)) return false;
      typeKey();
    }
    pos = close + 1;
  }
  // Dump marks still pending at the end have no key to precede.
  script.dumpsAfter = next.dumpsBefore;
  return true;
}

}  // namespace platform
