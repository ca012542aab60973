// The editor's key bindings: the two key tables and the word delimiters as one constant block
// in the layout that lets the bindings be changed in place.
#include "editor/editor.h"

#include <initializer_list>

namespace editor {
namespace {

// One binding: up to two keys; an empty list binds nothing.
struct Binding {
  uint8_t count;
  uint8_t keys[2];
};

constexpr Binding none{0, {0, 0}};
constexpr Binding Key(uint8_t a) { return {1, {a, 0}}; }
constexpr Binding Keys(uint8_t a, uint8_t b) { return {2, {a, b}}; }
constexpr Binding Scan(uint8_t scanCode) { return {2, {0, scanCode}}; }

constexpr uint8_t ctrlK = 11, ctrlQ = 17, ctrlO = 15;

// Cursor block and function keys, by command number.
constexpr std::array<Binding, commandCount> firstBindings = {{
    Key(13),    Scan(75),   Scan(77),  Scan(115), Scan(116), Scan(72),  Scan(80),
    none,       none,       Scan(73),  Scan(81),  Scan(71),  Scan(79),  Scan(119),
    Scan(117),  Scan(132),  Scan(118), none,      none,      Scan(18),  Scan(45),
    none,       none,       none,      none,      none,      none,      none,
    Scan(82),   none,       none,      none,      none,      Scan(83),  Key(8),
    Scan(65),   Scan(66),   none,      none,      none,      none,      none,
    none,       none,       none,      none,      none,      none,      none,
    none,       none,       none,      none,      none,      none,      none,
    none,       none,       none,      none,      none,      none,      none,
}};

// Control-key sequences, by command number.
constexpr std::array<Binding, commandCount> secondBindings = {{
    Key(13),                 // 0 new line
    Key(19),                 // 1 ^S
    Key(4),                  // 2 ^D
    Key(1),                  // 3 ^A
    Key(6),                  // 4 ^F
    Key(5),                  // 5 ^E
    Key(24),                 // 6 ^X
    Key(23),                 // 7 ^W
    Key(26),                 // 8 ^Z
    Key(18),                 // 9 ^R
    Key(3),                  // 10 ^C
    Keys(ctrlQ, 19),         // 11 ^Q ^S
    Keys(ctrlQ, 4),          // 12 ^Q ^D
    Keys(ctrlQ, 5),          // 13 ^Q ^E
    Keys(ctrlQ, 24),         // 14 ^Q ^X
    Keys(ctrlQ, 18),         // 15 ^Q ^R
    Keys(ctrlQ, 3),          // 16 ^Q ^C
    none,        none,       // 17, 18
    none,        none,       // 19, 20
    Keys(ctrlQ, 2),          // 21 ^Q ^B
    Keys(ctrlQ, 11),         // 22 ^Q ^K
    Keys(ctrlQ, 16),         // 23 ^Q ^P
    Keys(ctrlQ, '0'),        // 24
    Keys(ctrlQ, '1'),        // 25
    Keys(ctrlQ, '2'),        // 26
    Keys(ctrlQ, '3'),        // 27
    Key(22),                 // 28 ^V
    Key(14),                 // 29 ^N
    Key(25),                 // 30 ^Y
    Keys(ctrlQ, 25),         // 31 ^Q ^Y
    Key(20),                 // 32 ^T
    Key(7),                  // 33 ^G
    Key(127),                // 34 DEL
    Keys(ctrlK, 2),          // 35 ^K ^B
    Keys(ctrlK, 11),         // 36 ^K ^K
    Keys(ctrlK, 20),         // 37 ^K ^T
    Keys(ctrlK, 8),          // 38 ^K ^H
    Keys(ctrlK, '0'),        // 39
    Keys(ctrlK, '1'),        // 40
    Keys(ctrlK, '2'),        // 41
    Keys(ctrlK, '3'),        // 42
    Keys(ctrlK, 3),          // 43 ^K ^C
    Keys(ctrlK, 22),         // 44 ^K ^V
    Keys(ctrlK, 25),         // 45 ^K ^Y
    Keys(ctrlK, 18),         // 46 ^K ^R
    Keys(ctrlK, 23),         // 47 ^K ^W
    none,                    // 48
    Keys(ctrlK, 16),         // 49 ^K ^P
    Keys(ctrlK, 4),          // 50 ^K ^D
    Key(9),                  // 51 ^I
    Keys(ctrlQ, 9),          // 52 ^Q ^I
    Keys(ctrlO, 20),         // 53 ^O ^T
    none,        none,        none, none,  // 54 to 57
    Keys(ctrlQ, 12),         // 58 ^Q ^L
    Keys(ctrlQ, 6),          // 59 ^Q ^F
    Keys(ctrlQ, 1),          // 60 ^Q ^A
    Key(12),                 // 61 ^L
    Key(16),                 // 62 ^P
}};

constexpr std::array<uint8_t, 300> BuildTable(const std::array<Binding, commandCount>& bindings) {
  std::array<uint8_t, 300> table{};
  std::size_t at = 0;
  for (const Binding& b : bindings) {
    if (b.count == 0) {
      table[at++] = 1;
      table[at++] = 0xFF;
    } else {
      table[at++] = b.count;
      for (uint8_t i = 0; i < b.count; ++i) table[at++] = b.keys[i];
    }
  }
  table[at] = 0;  // the end of the table; the rest is spare room
  return table;
}

// "<>,[].*+-/$:=(){}^#\';", TAB, blank and the tab cover, then 'A' up to 32 bytes.
constexpr std::array<uint8_t, 32> BuildDelimiters() {
  constexpr char listed[] = "<>,[].*+-/$:=(){}^#\\';";
  static_assert(sizeof(listed) - 1 == 22);
  std::array<uint8_t, 32> delimiters{};
  std::size_t at = 0;
  for (std::size_t i = 0; i + 1 < sizeof(listed); ++i)
    delimiters[at++] = static_cast<uint8_t>(listed[i]);
  delimiters[at++] = 9;
  delimiters[at++] = ' ';
  delimiters[at++] = 0;
  while (at < delimiters.size()) delimiters[at++] = 'A';
  return delimiters;
}

constexpr std::size_t TableBytes(const std::array<Binding, commandCount>& bindings) {
  std::size_t n = 1;
  for (const Binding& b : bindings) n += 1u + (b.count == 0 ? 1u : b.count);
  return n;
}
static_assert(TableBytes(firstBindings) <= 300);
static_assert(TableBytes(secondBindings) <= 300);

constexpr InstallationArea builtIn{BuildTable(firstBindings), BuildDelimiters(),
                                   BuildTable(secondBindings)};

}  // namespace

InstallationArea installationArea = builtIn;

const InstallationArea& DefaultInstallationArea() { return builtIn; }

}  // namespace editor
