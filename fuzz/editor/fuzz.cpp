// Fuzz target for the editor component: a random text up to the capacity and random key
// sequences, drawn from both key tables, the host's exit keys and plain characters, run through
// EditText in edit runs that the input cuts where it likes. At every keyboard poll (so between
// any two commands) every position lies inside the text; after every edit run the control
// record describes a sound text, the status row shows the cursor's line and column, and the
// window shows what a full redraw of it shows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "editor/component.h"
#include "editor/editor.h"
#include "platform/platform.h"
#include "tests/editor/editor_invariants.h"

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

void Check(bool ok, const std::string& what) {
  if (!ok) {
    std::fprintf(stderr, "editor invariant broken: %s\n", what.c_str());
    std::abort();
  }
}

// The idle callback, called at every keyboard poll of an edit run: the text with its appended
// line end, and every position inside it, the lines' ones at line starts.
void CheckWhileRunning(uint8_t, uint8_t) {
  const editor::EditorState& state = editor::State();
  const editor::EditorControl& control = *state.control;
  Check(control.textLength <= control.capacity + 1u, "length within the capacity, running");
  Check(editor::At(control.textLength - 1u) == '\r' && editor::At(control.textLength) == '\n',
        "the run's appended line end");
  for (int i = 0; i < editor::posCount; ++i) {
    const uint16_t p = state.pos[static_cast<std::size_t>(i)];
    Check(p < control.textLength, "position " + std::to_string(i) + " inside the text, running");
  }
  for (int i :
       {editor::posFirstShown, editor::posLineStart, editor::posPrevious0, editor::posPrevious1}) {
    const uint16_t p = state.pos[static_cast<std::size_t>(i)];
    Check(p == 0 || editor::At(p - 1u) == '\n',
          "position " + std::to_string(i) + " at a line start, running");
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
                         exitKeys.data(), CheckWhileRunning) != editor::InitResult::Ok) {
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
  // (46, 47) are left out, as random names would read and write anywhere on the disk. A pick of
  // the unbound command 48 ends the edit run there instead (at most 200 keys make one anyway).
  std::string keys;
  std::vector<std::size_t> cuts;
  for (std::size_t i = seedEnd; i + 1 < size; i += 2) {
    const uint8_t kind = data[i] % 8, pick = data[i + 1];
    if (kind < 3) {
      keys += static_cast<char>(kind == 0 ? pick : 32 + pick % 95);
      continue;
    }
    const int n = pick % editor::commandCount;
    if (n == 48) {
      cuts.push_back(keys.size());
      continue;
    }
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
      for (std::size_t& cut : cuts) cut -= cut > i + 1 ? 1 : 0;
    }
  }
  cuts.push_back(keys.size());
  std::size_t from = 0;
  for (const std::size_t cut : cuts) {
    if (cut < from) continue;
    // The runs up to this cut: at most 200 keys each, and one run without keys at the start.
    for (std::size_t at = from; at < cut || at == 0; at += 200) {
      const std::size_t n = cut - at < 200 ? cut - at : 200;
      (void)editor::EditText(control, std::string_view(keys).substr(at, n));
      Check(editortest::BrokenInvariant(control).empty(), editortest::BrokenInvariant(control));
      std::string what;
      Check(editortest::ShownAsRedrawn(control, what),
            "the window as a full redraw shows it: " + what);
      Check(editortest::BrokenInvariant(control).empty(),
            "after a redraw: " + editortest::BrokenInvariant(control));
      if (n == 0) break;
    }
    from = cut;
  }
  editor::ReleaseEditor(control);
  return 0;
}
