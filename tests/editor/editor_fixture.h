// Shared fixture of the editor component tests: a component set up as the authoring tool sets
// it up, texts written with the cursor and the block marked in them, and runs driven by keys.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor.h"
#include "platform/platform.h"
#include "support/golden.h"

namespace editortest {

// A text with "|" for the cursor, "[" and "]" for the block ends (the block is then shown).
struct MarkedText {
  std::string text;
  uint16_t cursor = 0;
  bool hasBlock = false;
  uint16_t blockBegin = 0, blockEnd = 0;
};

inline const std::vector<uint8_t>& HostExitKeys() {
  static const std::vector<uint8_t> table = [] {
    std::vector<uint8_t> t = {2, 11, 17, 2, 11, 19};
    for (uint8_t f = 59; f <= 68; ++f) t.insert(t.end(), {2, 0, f});    // F1..F10
    for (uint8_t f = 104; f <= 113; ++f) t.insert(t.end(), {2, 0, f});  // Alt-F1..F10
    const uint8_t alt[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                             49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    for (uint8_t a : alt) t.insert(t.end(), {2, 0, a});
    t.insert(t.end(), {1, 27, 0});
    return t;
  }();
  return table;
}

inline MarkedText ParseMarked(std::string_view marked) {
  MarkedText m;
  for (char ch : marked) {
    const auto at = static_cast<uint16_t>(m.text.size());
    if (ch == '|') {
      m.cursor = at;
    } else if (ch == '[') {
      m.blockBegin = at;
      m.hasBlock = true;
    } else if (ch == ']') {
      m.blockEnd = at;
      m.hasBlock = true;
    } else {
      m.text += ch;
    }
  }
  return m;
}

// A text of exactly length bytes in lines of 100 (98 characters and CR LF).
inline std::string ShortLines(std::size_t length, char fill = 'a') {
  std::string text;
  while (text.size() + 100 <= length) text += std::string(98, fill) + "\r\n";
  text += std::string(length - text.size(), fill);
  return text;
}

class EditorFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Puts a marked text into the component as a loaded file would be.
  void Load(std::string_view marked);
  // Runs one edit run with keys typed from a key script; returns the exit code.
  int Run(std::string_view script, std::string_view queued = {});
  // The text after a run, marked like the input.
  std::string Marked() const;
  std::string Text() const;

  editor::EditorControl control;
  // A file fault set for the next Run, after the key script has started (which clears faults);
  // the call count starts there too.
  platform::FileFault nextFault{};
  // Screens of the <dump> marks of every Run, oldest first.
  std::vector<std::string> dumps;
};

inline void EditorFixture::SetUp() {
  testsupport::StartKeys("");
  ASSERT_EQ(editor::InitEditor(control, editor::workBlockBytes, 1, 1, 80, 24, 255, 3, ".HLS",
                               HostExitKeys().data(), nullptr),
            editor::InitResult::Ok);
}

inline void EditorFixture::TearDown() {
  editor::ReleaseEditor(control);
}

inline void EditorFixture::Load(std::string_view marked) {
  const MarkedText m = ParseMarked(marked);
  std::memcpy(control.textStart, m.text.data(), m.text.size());
  control.textLength = static_cast<uint16_t>(m.text.size());
  control.textStart[control.textLength] = 0;
  editor::ResetEditor(control);
  control.cursorOffset = m.cursor;
  if (m.hasBlock) {
    // The block is marked through the editor's own keys so that it is set as a user sets it.
    control.blockBegin = m.blockBegin;
    control.blockEnd = m.blockEnd;
    control.stateFlags |= editor::stateBlockShown;
  }
}

inline int EditorFixture::Run(std::string_view script, std::string_view queued) {
  testsupport::StartKeys(script);
  platform::SetFileFault(nextFault);
  nextFault = {};
  const int code = editor::EditText(control, queued);
  // Only the screens of the script's own marks (a used-up script dumps its last screen too).
  std::size_t marks = 0;
  for (std::size_t at = script.find("<dump>"); at != std::string_view::npos;
       at = script.find("<dump>", at + 1)) {
    ++marks;
  }
  std::vector<std::string> taken = platform::TakeScriptDumps();
  for (std::size_t i = 0; i < taken.size() && i < marks; ++i) dumps.push_back(std::move(taken[i]));
  return code;
}

inline std::string EditorFixture::Text() const {
  return std::string(editor::EditorText(control));
}

inline std::string EditorFixture::Marked() const {
  const std::string text = Text();
  const bool block = (control.stateFlags & editor::stateBlockShown) != 0;
  std::string out;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (block && control.blockBegin == i) out += '[';
    if (block && control.blockEnd == i) out += ']';
    if (control.cursorOffset == i) out += '|';
    if (i < text.size()) out += text[i];
  }
  return out;
}

}  // namespace editortest
