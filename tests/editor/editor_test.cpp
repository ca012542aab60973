// The component's interface: setting up, the key tables' block, the idle callback on every
// keyboard poll, direct writes, queued keys and printing.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/golden.h"
#include "tests/editor/editor_fixture.h"

namespace {

using editortest::EditorFixture;

// Drives the editor through real calls and checks what it leaves in the control record, on the
// screen, in its key tables and in a printer file. A typical test loads a text in which | marks
// the cursor and [ ] the block, runs a string of keys, and compares the text or screen afterwards.
// Text, cursor and insert mode carry over from one run to the next until something resets them.
// The installation area, memory limit and printer variable outlive a test, so whoever changes them
// must put them back.
class EditorComponent : public EditorFixture {};

TEST_F(EditorComponent, SetUpAsTheAuthoringToolAsks) {
  EXPECT_EQ(control.capacity, 58222);
  EXPECT_EQ(control.workBlockSize, 65504);
  // The text is the last part of the work block, with two bytes kept past its capacity: 65504 -
  // 58222 - 2 leaves 7280 bytes in front of it.
  EXPECT_EQ(control.textStart + control.capacity + 2, control.workBlock + control.workBlockSize);
  EXPECT_EQ(control.windowLeft, 0);
  EXPECT_EQ(control.windowBottom, 23);
  EXPECT_EQ(control.stateFlags, 3);
  EXPECT_EQ(control.textLength, 0);
  EXPECT_EQ(control.pendingKeys[0], 0);
  EXPECT_STREQ(control.settings->defaultExtension.data(), ".HLS");
  EXPECT_EQ(control.settings->delayFactor, 5);
  const std::array<uint8_t, 4> blackAndWhite = {0x0F, 0x07, 0x07, 0x70};
  EXPECT_EQ(control.settings->screenSettings.attributes[1], blackAndWhite);

  // Too little memory: nothing is allocated.
  editor::EditorControl other;
  // Memory already in use counts against the limit, so the limit is worked out from it rather than
  // from the block size alone.
  const uint32_t claimed = 640u * 1024u - platform::FreeMemory();
  platform::SetMemoryLimit(claimed + editor::workBlockBytes - 1u);  // one byte short
  EXPECT_EQ(editor::InitEditor(other, editor::workBlockBytes, 1, 1, 80, 24, 255, 3, ".HLS",
                               editortest::HostExitKeys().data(), nullptr),
            editor::InitResult::NoMemory);
  EXPECT_EQ(other.workBlock, nullptr);
  platform::SetMemoryLimit(640u * 1024u);
}

// Walks a key table into its entries.
std::vector<std::string> Entries(const std::array<uint8_t, 300>& table, std::size_t& used) {
  // Each entry is a length byte and that many key bytes; a zero length ends the table, so one must
  // be present. The bytes 2, 0, 'K', 1, '\r', 0 give two entries and a used count of 6, which
  // includes the final zero.
  std::vector<std::string> out;
  std::size_t at = 0;
  while (table[at] != 0) {
    out.emplace_back(reinterpret_cast<const char*>(&table[at + 1]), table[at]);
    at += 1u + table[at];
  }
  used = at + 1;
  return out;
}

TEST_F(EditorComponent, InstallationAreaLayout) {
  const editor::InstallationArea& area = editor::DefaultInstallationArea();
  const auto* bytes = reinterpret_cast<const uint8_t*>(&area);
  // The offsets follow from the sizes: 300 bytes of first table, then 32 delimiters, so the second
  // table starts at 332.
  EXPECT_EQ(bytes + 300, area.wordDelimiters.data());
  EXPECT_EQ(bytes + 332, area.secondKeyTable.data());
  for (const auto* table : {&area.firstKeyTable, &area.secondKeyTable}) {
    std::size_t used = 0;
    const std::vector<std::string> entries = Entries(*table, used);
    EXPECT_EQ(entries.size(), 63u);
    for (std::size_t i = used; i < 300; ++i) EXPECT_EQ((*table)[i], 0) << i;
  }
  std::size_t used = 0;
  const std::vector<std::string> first = Entries(area.firstKeyTable, used);
  const std::vector<std::string> second = Entries(area.secondKeyTable, used);
  // An entry's position is its command number. \xFF fills the place of a command without keys, as
  // an empty entry would end the table. Strings starting with \0 need an explicit length, and
  // "\x11" "0" is split so that the 0 is not read as part of the hex escape.
  const struct {
    int command;
    std::string firstKeys, secondKeys;
  } bindings[] = {
      {0, "\r", "\r"},
      {1, std::string("\0K", 2), "\x13"},
      {16, std::string("\0v", 2), "\x11\x03"},
      {17, "\xFF", "\xFF"},
      {19, std::string("\0\x12", 2), "\xFF"},
      {20, std::string("\0-", 2), "\xFF"},
      {24, "\xFF",
       "\x11"
       "0"},
      {34, "\b", "\x7F"},
      {35, std::string("\0A", 2), "\x0B\x02"},
      {36, std::string("\0B", 2), "\x0B\x0B"},
      {53, "\xFF", "\x0F\x14"},
      {62, "\xFF", "\x10"},
  };
  for (const auto& b : bindings) {
    SCOPED_TRACE(b.command);
    EXPECT_EQ(first[static_cast<std::size_t>(b.command)], b.firstKeys);
    EXPECT_EQ(second[static_cast<std::size_t>(b.command)], b.secondKeys);
  }
  // The length is given because a zero byte sits at index 24, among the 32.
  const std::string delimiters(reinterpret_cast<const char*>(area.wordDelimiters.data()), 32);
  EXPECT_EQ(delimiters, std::string("<>,[].*+-/$:=(){}^#\\';\t \0AAAAAAA", 32));
}

// Global because the callback is a plain function and gets no context pointer.
std::vector<std::pair<uint8_t, uint8_t>> idleCalls;
void RecordIdle(uint8_t event, uint8_t flags) {
  idleCalls.emplace_back(event, flags);
}

TEST_F(EditorComponent, TheIdleCallbackRunsOnEveryPoll) {
  // The fixture's own setup is undone first, so that the editor can be set up again with the
  // callback.
  TearDown();
  testsupport::StartKeys("");
  ASSERT_EQ(editor::InitEditor(control, editor::workBlockBytes, 1, 1, 80, 24, 255, 3, ".HLS",
                               editortest::HostExitKeys().data(), RecordIdle),
            editor::InitResult::Ok);
  // Drops calls made during setup, so that index 0 is the first poll of the run.
  idleCalls.clear();
  Load("a|b");
  Run("xy");
  ASSERT_GE(idleCalls.size(), 3u);   // at least one poll per key read
  EXPECT_EQ(idleCalls[0].first, 1);  // the first poll reports a change
  for (std::size_t i = 1; i < idleCalls.size(); ++i) EXPECT_NE(idleCalls[i].first, 1);
  // Keys that come from the queue are read without waiting.
  idleCalls.clear();
  Run("", "zz\x1B");
  EXPECT_EQ(Text(), "axyzzb");
}

TEST_F(EditorComponent, QueuedKeysComeFirstAndMayHoldExtendedKeys) {
  // Left turns ab|c into a|bc, and the two letters then go in before the b.
  Load("ab|c");
  // Left as 0 and its scan code, then X, then the keyboard's Y.
  Run("Y", std::string("\0KX", 3));
  EXPECT_EQ(Marked(), "aXY|bc");
  EXPECT_EQ(control.pendingKeys[0], 0);  // empty between edit runs
}

TEST_F(EditorComponent, EditorWriteSwitchesAttributes) {
  // \xFF and a number n take no cell and switch to attribute n - 1; the writing starts with
  // attribute 0. So a, c and e land in columns 3, 5 and 7.
  editor::EditorWrite(3, 25,
                      "ab\xFF\x02"
                      "cd\xFF\x04"
                      "e");
  EXPECT_EQ(testsupport::ScreenRowText(25).substr(2, 5), "abcde");
  const auto& colour = control.settings->screenSettings.attributes[2];
  EXPECT_EQ(testsupport::ScreenAttr(3, 25), colour[0]);
  EXPECT_EQ(testsupport::ScreenAttr(5, 25), colour[1]);
  EXPECT_EQ(testsupport::ScreenAttr(7, 25), colour[3]);
  editor::EditorWrite(79, 25, "xyz");  // cut at the end of the screen
  EXPECT_EQ(testsupport::ScreenRowText(25).substr(78), "xy");
}

TEST_F(EditorComponent, PrintSendsTheBlockOrTheText) {
  const testsupport::TempDir dir = testsupport::EnterTempDir();
  const std::string out = dir.path + "/printer.txt";
  ::setenv("CORVIL_PRINTER", out.c_str(), 1);
  Load("one\r\ntwo|");
  Run("<C-k><C-p>");
  EXPECT_EQ(testsupport::ReadHostFile(out), "one\r\ntwo");
  std::filesystem::remove(out);
  Load("o[ne\r\nt]wo|");
  Run("<C-k><C-p>");
  EXPECT_EQ(testsupport::ReadHostFile(out), "ne\r\nt");
  std::filesystem::remove(out);
  // A key stops it.
  Load(editortest::ShortLines(5000) + "|");
  // The text is 5000 bytes, so a count strictly between 0 and 5000 proves that printing began and
  // was cut short.
  Run("<C-k><C-p><poll 50>x");
  const std::size_t printed = testsupport::ReadHostFile(out).size();
  EXPECT_GT(printed, 0u);
  EXPECT_LT(printed, 5000u);
  // No printer: the status row says so.
  ::setenv("CORVIL_PRINTER", (dir.path + "/no/such/dir/printer").c_str(), 1);
  Load("ab|");
  dumps.clear();
  Run("<C-k><C-p><dump><Esc>");
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(dumps[0].substr(0, 30), "Printer not ready. Press <ESC>");
  ::unsetenv("CORVIL_PRINTER");
  testsupport::TempDir left = dir;
  testsupport::LeaveTempDir(left);
}

}  // namespace

namespace {

// A key table from entries, padded with zeros to 300 bytes.
std::array<uint8_t, 300> Table(const std::vector<std::string>& entries) {
  // The inverse of Entries. The zero fill supplies the end mark and the padding, so entries and
  // their length bytes together may take at most 299 bytes.
  std::array<uint8_t, 300> t{};
  std::size_t at = 0;
  for (const std::string& e : entries) {
    t[at++] = static_cast<uint8_t>(e.size());
    for (char c : e) t[at++] = static_cast<uint8_t>(c);
  }
  return t;
}

TEST_F(EditorComponent, BindingsCanBeChangedInPlace) {
  std::size_t used = 0;
  std::vector<std::string> first = Entries(editor::installationArea.firstKeyTable, used);
  first[17] = std::string("\0\x85", 2);  // F11: a command that does nothing
  first[28] = std::string("\0\x86", 2);  // F12 instead of Ins switches insert mode
  editor::installationArea.firstKeyTable = Table(first);
  Load("ab|c");
  Run("<F11>x<Ins>y<F12>z");
  // The area is shared by all tests, so the defaults go back as soon as the run is over.
  editor::installationArea = editor::DefaultInstallationArea();
  EXPECT_EQ(Marked(), "abxyz|");  // Ins now binds nothing and is dropped; F12 overwrites
  // F12 left insert mode off; without this, Ins below would switch it on and z would not replace
  // the c.
  control.stateFlags = 3;
  Load("ab|c");
  // Marker 1 is set behind the z at offset 3 and marker 2 at the line start; the last sequence
  // jumps back to marker 1.
  Run("<Ins>z<C-k>1<Home><C-k>2<C-q>1");
  EXPECT_EQ(Marked(), "abz|");
  EXPECT_EQ(editor::EditorMarker(1), 3);
  EXPECT_EQ(editor::EditorMarker(2), 0);
}

}  // namespace
