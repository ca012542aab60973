// The terminal description from terminfo (ncursesw used as a database only: setupterm,
// tigetstr, tigetnum, tigetflag), and the choices made from it. The curses header defines
// macros for every capability name, so it stays inside this one file.
// clang-format off
#include "platform/terminal/terminal.h"

#include <array>
#include <charconv>
#include <cstdint>

// After every other header: its capability macros (lines, columns, ...) would rename their names.
#include <curses.h>
#include <term.h>
// clang-format on

namespace platform {
namespace {

bool StartsWith(const std::string& text, std::string_view prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The key capabilities asked for: kf1..kf63, the plain editing keys and the extended names.
std::vector<std::string> KeyCapabilityNames() {
  std::vector<std::string> names;
  for (int i = 1; i <= 63; ++i) names.push_back("kf" + std::to_string(i));
  for (const char* name : {"khome", "kend", "kpp", "knp", "kich1", "kdch1", "kcuu1", "kcud1",
                           "kcub1", "kcuf1", "kb2", "kcbt"}) {
    names.emplace_back(name);
  }
  for (const char* base :
       {"kLFT", "kRIT", "kHOM", "kEND", "kPRV", "kNXT", "kUP", "kDN", "kDC", "kIC"}) {
    names.emplace_back(base);
    for (char digit = '3'; digit <= '7'; ++digit) names.push_back(std::string(base) + digit);
  }
  return names;
}

// Whether tigetstr's answer is a non-empty string: it gives nullptr for a capability the
// terminal lacks and (char*)-1 for a name that is not a string capability.
bool IsStringCapability(const char* value) {
  return value != nullptr && reinterpret_cast<std::intptr_t>(value) != -1 && *value != '\0';
}

}  // namespace

TerminalCaps ReadTerminalCaps(const std::string& term) {
  TerminalCaps caps;
  if (term.empty()) return caps;
  int status = 0;
  // fd -1: nothing is written or asked of a terminal, only the database is read.
  if (setupterm(term.c_str(), -1, &status) != OK || status != 1) return caps;
  caps.found = true;
  caps.colours = tigetnum("colors");
  if (caps.colours < 0) caps.colours = -1;
  caps.directColour = tigetflag("RGB") == 1 || tigetflag("Tc") == 1;
  const auto has = [](const char* name) { return IsStringCapability(tigetstr(name)); };
  caps.lineEdits = has("csr") && (has("il") || has("il1")) && (has("dl") || has("dl1"));
  caps.insertCharacter = has("ich") || has("ich1");
  caps.deleteCharacter = has("dch") || has("dch1");
  caps.eraseCharacters = has("ech") && tigetflag("bce") == 1;
  // A terminal whose description does not offer bracketed paste is not asked for it.
  caps.pasteOn = has("BE") && has("BD") ? tigetstr("BE") : "";
  caps.pasteOff = caps.pasteOn.empty() ? "" : tigetstr("BD");
  for (const std::string& name : KeyCapabilityNames()) {
    const char* value = tigetstr(name.c_str());
    if (!IsStringCapability(value)) continue;
    caps.keys.emplace_back(name, value);
  }
  TERMINAL* entry = cur_term;
  set_curterm(nullptr);
  del_curterm(entry);
  return caps;
}

ColourMode ChooseColourMode(const ColourEnvironment& env, const TerminalCaps& caps) {
  struct Named {
    std::string_view name;
    ColourMode mode;
  };
  constexpr std::array<Named, 6> overrides = {{{"mono", ColourMode::Mono},
                                               {"8", ColourMode::Ansi8},
                                               {"16", ColourMode::Ansi16},
                                               {"256", ColourMode::Ansi256},
                                               {"truecolor", ColourMode::TrueColour},
                                               {"24bit", ColourMode::TrueColour}}};
  if (!env.noColor.empty() || !env.corvilMono.empty()) return ColourMode::Mono;
  for (const Named& o : overrides) {
    if (env.corvilColors == o.name) return o.mode;
  }
  if (env.colorTerm == "truecolor" || env.colorTerm == "24bit") return ColourMode::TrueColour;
  if (!caps.found) return ColourMode::Ansi256;
  if (caps.directColour) return ColourMode::TrueColour;
  if (caps.colours >= 256) return ColourMode::Ansi256;
  if (caps.colours >= 16 || env.term == "xterm") return ColourMode::Ansi16;
  if (caps.colours >= 8) return ColourMode::Ansi8;
  return ColourMode::Mono;
}

ScreenOrigin ScreenOriginFor(std::string_view align, int terminalColumns, int terminalRows) {
  ScreenOrigin origin;
  if (terminalColumns < screenColumns || terminalRows < screenRows) return origin;
  if (align == "center" || align == "centre") {
    origin.column = (terminalColumns - screenColumns) / 2;
    origin.row = (terminalRows - screenRows) / 2;
  }
  return origin;
}

KeyDecoderOptions DecoderOptionsFor(const std::string& term, const TerminalCaps& caps,
                                    const std::string& escDelay) {
  KeyDecoderOptions options;
  uint32_t delay = 0;
  const char* end = escDelay.data() + escDelay.size();
  const auto [ptr, ec] = std::from_chars(escDelay.data(), end, delay);
  if (!escDelay.empty() && ec == std::errc() && ptr == end && delay >= 1 && delay <= 2000) {
    options.escDelayMs = delay;
  }
  options.vt220ShiftFunctionKeys = StartsWith(term, "linux") || StartsWith(term, "rxvt");
  for (const auto& [name, value] : caps.keys) {
    if (value.size() < 2 || value[0] != '\x1b') continue;
    KeySequence sequence;
    if (!TermKeyForCapability(name, options.vt220ShiftFunctionKeys, sequence.key,
                              sequence.modifiers)) {
      continue;
    }
    sequence.bytes = value;
    options.extraSequences.push_back(sequence);
  }
  return options;
}

}  // namespace platform
