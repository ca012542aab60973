// Fuzz target for the editor component: a random text up to the capacity and random key
// sequences, drawn from both key tables, the host's exit keys and plain characters, run through
// EditText; after every edit run the control record must still describe a sound text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "platform/platform.h"

namespace {

// The host's exit keys: ^K ^Q, ^K ^S, F1..F10, Esc.
std::vector<uint8_t> ExitKeys() {
  std::vector<uint8_t> t = {2, 11, 17, 2, 11, 19};
  for (uint8_t f = 59; f <= 68; ++f) t.insert(t.end(), {2, 0, f});
  t.insert(t.end(), {1, 27, 0});
  return t;
}

// The keys of entry n of a key table (empty when unbound).
std::string Entry(const std::array<uint8_t, 300>& table, int n) {
  std::size_t at = 0;
  for (int i = 0; table[at] != 0; ++i) {
    const uint8_t length = table[at];
    if (i == n) {
      if (length == 1 && table[at + 1] == 0xFF) return {};
      return std::string(reinterpret_cast<const char*>(&table[at + 1]), length);
    }
    at += 1u + length;
  }
  return {};
}

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "editor invariant broken: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const std::vector<uint8_t> exitKeys = ExitKeys();
  static bool started = false;
  if (!started) {
    std::string error;
    if (!platform::StartScript("", platform::ScriptEnd::ReturnEsc, error)) std::abort();
    ::setenv("CORVIL_PRINTER", "/dev/null", 1);  // printing goes nowhere
    started = true;
  }
  if (size < 5) return 0;
  editor::EditorControl control;
  if (editor::InitEditor(control, editor::workBlockBytes, 1, 1, 80, 24, 255, 3, ".HLS",
                         exitKeys.data(), nullptr) != editor::InitResult::Ok) {
    std::abort();
  }
  // The text: a seed from the input repeated up to a length of up to the capacity.
  const uint32_t wanted = (static_cast<uint32_t>(data[0]) << 8 | data[1]) % (control.capacity + 1u);
  // The window: full screen, the framed layout, a tiny one or a narrow one.
  static const uint8_t windows[4][4] = {
      {0, 0, 79, 23}, {1, 2, 78, 19}, {0, 0, 9, 2}, {29, 4, 49, 11}};
  const uint8_t* window = windows[data[3] % 4];
  control.windowLeft = window[0];
  control.windowTop = window[1];
  control.windowRight = window[2];
  control.windowBottom = window[3];
  control.stateFlags = static_cast<uint16_t>(data[3] >> 2 & 0x1B);
  const std::size_t seedLength = 1 + data[2] % 64;
  const std::size_t seedEnd = 4 + seedLength < size ? 4 + seedLength : size;
  std::string seed(reinterpret_cast<const char*>(data + 4), seedEnd - 4);
  if (seed.empty()) seed = "a\r\n";
  std::string text;
  while (text.size() < wanted) text += seed;
  text.resize(wanted);
  std::memcpy(control.textStart, text.data(), text.size());
  control.textLength = static_cast<uint16_t>(text.size());
  control.textStart[control.textLength] = 0;
  editor::ResetEditor(control);
  control.cursorOffset = static_cast<uint16_t>(wanted / 2);

  // The keys: each input byte picks a plain character or a table entry; the block file commands
  // (46, 47) are left out, as random names would read and write anywhere on the disk.
  std::string keys;
  for (std::size_t i = seedEnd; i + 1 < size; i += 2) {
    const uint8_t kind = data[i] % 8, pick = data[i + 1];
    if (kind < 3) {
      keys += static_cast<char>(kind == 0 ? pick : 32 + pick % 95);
      continue;
    }
    const int n = pick % editor::commandCount;
    if (n == 46 || n == 47) continue;
    const auto& area = editor::installationArea;
    keys += Entry(kind < 6 ? area.firstKeyTable : area.secondKeyTable, n);
  }
  // Plain keys can spell the block file and print commands too (^K then W, R or P in any case
  // or as a control key): the key after such a ^K is dropped.
  for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
    if (keys[i] != '\x0B') continue;
    while (i + 1 < keys.size() &&
           std::string_view("WwRrPp\x17\x12\x10").find(keys[i + 1]) != std::string_view::npos) {
      keys.erase(i + 1, 1);
    }
  }
  for (std::size_t at = 0; at < keys.size() || at == 0; at += 200) {
    (void)editor::EditText(control, std::string_view(keys).substr(at < keys.size() ? at : 0, 200));
    Check(control.textLength <= control.capacity, "length within the capacity");
    Check(control.cursorOffset <= control.textLength, "cursor inside the text");
    Check(control.blockBegin <= control.textLength, "block begin inside the text");
    Check(control.blockEnd <= control.textLength, "block end inside the text");
    for (int m = 0; m < 4; ++m) {
      Check(editor::EditorMarker(m) <= control.textLength, "markers inside the text");
    }
    Check(control.textStart[control.textLength] == 0x1A, "the text followed by ^Z");
    if (keys.empty()) break;
  }
  // What the last run left on the screen is what a full redraw shows: a run without keys on the
  // screen as it stands, and the same on a wiped window, give the same window.
  (void)editor::EditText(control, "");
  const std::size_t rowBytes = platform::screenColumns * 2u;
  const std::size_t rows = static_cast<std::size_t>(control.windowBottom - control.windowTop + 1);
  const std::size_t cellBytes =
      static_cast<std::size_t>(control.windowRight - control.windowLeft + 1) * 2u;
  auto cells = [&](std::size_t r) {
    return platform::VideoMemory() + (control.windowTop + r) * rowBytes + control.windowLeft * 2u;
  };
  std::string kept;
  for (std::size_t r = 0; r < rows; ++r)
    kept.append(reinterpret_cast<const char*>(cells(r)), cellBytes);
  for (std::size_t r = 0; r < rows; ++r) std::memset(cells(r), 0, cellBytes);
  (void)editor::EditText(control, "");
  bool same = true;
  for (std::size_t r = 0; r < rows; ++r) {
    const char* a = kept.data() + r * cellBytes;
    const char* b = reinterpret_cast<const char*>(cells(r));
    if (std::memcmp(a, b, cellBytes) == 0) continue;
    same = false;
    std::string ta, tb;
    for (std::size_t x = 0; x < cellBytes; x += 2) {
      ta += a[x] >= 32 && a[x] < 127 ? a[x] : '.';
      tb += b[x] >= 32 && b[x] < 127 ? b[x] : '.';
    }
    std::fprintf(stderr, "row %zu kept    |%s|\nrow %zu redrawn |%s|\n", r, ta.c_str(), r,
                 tb.c_str());
  }
  Check(same, "the window as a full redraw shows it");
  editor::ReleaseEditor(control);
  return 0;
}
