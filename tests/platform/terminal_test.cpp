// Terminal front end: the choices made from the environment and terminfo, and the front end
// itself driven over a pseudo-terminal (what it writes, the keys it reads, resizes, the
// hand-over to a child program, and the terminal modes it leaves behind).
#include "platform/terminal/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/frontend.h"

namespace platform {
namespace {

TEST(Terminal, ColourModeFromEnvironmentAndTerminfo) {
  // Left as it is made, this stands for a terminal that terminfo does not know. The others set
  // found, so noColours is a known terminal without colour.
  TerminalCaps none;
  TerminalCaps eight;
  eight.found = true;
  eight.colours = 8;
  TerminalCaps many;
  many.found = true;
  many.colours = 256;
  TerminalCaps direct = many;
  direct.directColour = true;
  TerminalCaps noColours;
  noColours.found = true;
  struct Case {
    const char* name;
    // The five strings are, in order, the CORVIL_COLORS override, NO_COLOR, CORVIL_MONO, COLORTERM
    // and TERM.
    ColourEnvironment env;
    TerminalCaps caps;
    ColourMode want;
  };
  // The cases fix an order: NO_COLOR wins over the override, and a valid override over COLORTERM
  // and terminfo. COLORTERM or the direct-colour flag gives true colour, and the number of colours
  // decides last. Plain "xterm" gets 16 though its entry says 8.
  const std::vector<Case> cases = {
      {"NO_COLOR beats the override",
       {"16", "1", "", "truecolor", "linux"},
       direct,
       ColourMode::Mono},
      {"override beats terminfo and COLORTERM",
       {"16", "", "", "truecolor", "linux"},
       direct,
       ColourMode::Ansi16},
      {"override gives colour to a terminal without",
       {"8", "", "", "", "vt100"},
       noColours,
       ColourMode::Ansi8},
      {"override mono", {"mono", "", "", "", "xterm-256color"}, many, ColourMode::Mono},
      {"override truecolor on an 8-colour entry",
       {"truecolor", "", "", "", "screen"},
       eight,
       ColourMode::TrueColour},
      {"NO_COLOR", {"", "1", "", "truecolor", "xterm-256color"}, many, ColourMode::Mono},
      {"CORVIL_MONO", {"", "", "yes", "", "xterm-256color"}, many, ColourMode::Mono},
      {"unknown override value ignored",
       {"purple", "", "", "", "xterm-256color"},
       many,
       ColourMode::Ansi256},
      {"COLORTERM truecolor",
       {"", "", "", "truecolor", "xterm-256color"},
       many,
       ColourMode::TrueColour},
      {"COLORTERM 24bit", {"", "", "", "24bit", "screen"}, eight, ColourMode::TrueColour},
      {"RGB flag", {"", "", "", "", "xterm-direct"}, direct, ColourMode::TrueColour},
      {"256 colours", {"", "", "", "", "tmux-256color"}, many, ColourMode::Ansi256},
      {"xterm counts as 16", {"", "", "", "", "xterm"}, eight, ColourMode::Ansi16},
      {"8 colours", {"", "", "", "", "linux"}, eight, ColourMode::Ansi8},
      {"no colours is mono", {"", "", "", "", "vt100"}, noColours, ColourMode::Mono},
      {"unknown terminal taken as xterm-256color",
       {"", "", "", "", "xterm-kitty"},
       none,
       ColourMode::Ansi256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChooseColourMode(c.env, c.caps), c.want);
  }
}

TEST(Terminal, TerminfoEntriesAndDecoderOptions) {
  const TerminalCaps linuxCaps = ReadTerminalCaps("linux");
  ASSERT_TRUE(linuxCaps.found);
  EXPECT_EQ(linuxCaps.colours, 8);
  const KeyDecoderOptions linuxOptions = DecoderOptionsFor("linux", linuxCaps, "");
  EXPECT_TRUE(linuxOptions.vt220ShiftFunctionKeys);
  EXPECT_EQ(linuxOptions.escDelayMs, 35u);
  bool hasF1 = false;
  for (const KeySequence& s : linuxOptions.extraSequences) {
    if (s.bytes == "\x1b[[A") hasF1 = s.key == TermKey::F1 && s.modifiers == 0;
  }
  EXPECT_TRUE(hasF1) << "the Linux console's own F1 string comes from its entry";

  const TerminalCaps xterm = ReadTerminalCaps("xterm-256color");
  ASSERT_TRUE(xterm.found);
  EXPECT_EQ(xterm.colours, 256);
  EXPECT_FALSE(DecoderOptionsFor("xterm-256color", xterm, "").vt220ShiftFunctionKeys);
  EXPECT_TRUE(xterm.lineEdits && xterm.insertCharacter && xterm.deleteCharacter &&
              xterm.eraseCharacters);
  EXPECT_FALSE(ReadTerminalCaps("screen").eraseCharacters) << "erases in the default colour";
  EXPECT_EQ(xterm.pasteOn, "\x1b[?2004h");
  EXPECT_EQ(xterm.pasteOff, "\x1b[?2004l");
  EXPECT_EQ(linuxCaps.pasteOn, "") << "the Linux console offers no bracketed paste";
  const TerminalCaps dumb = ReadTerminalCaps("dumb");  // a printing terminal edits nothing
  ASSERT_TRUE(dumb.found);
  EXPECT_FALSE(dumb.lineEdits || dumb.insertCharacter || dumb.deleteCharacter ||
               dumb.eraseCharacters);
  EXPECT_FALSE(ReadTerminalCaps("no-such-terminal-here").found);
  EXPECT_FALSE(ReadTerminalCaps("").found);

  struct DelayCase {
    const char* value;
    uint32_t want;
  };
  for (const DelayCase& c : std::vector<DelayCase>{{"", 35},
                                                   {"10", 10},
                                                   {"200", 200},
                                                   {"0", 35},
                                                   {"abc", 35},
                                                   {"25ms", 35},
                                                   {"99999", 35}}) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(DecoderOptionsFor("xterm", xterm, c.value).escDelayMs, c.want);
  }
}

TEST(Terminal, ScreenOriginFromAlignAndSize) {
  struct Case {
    const char* align;
    int columns, rows;
    ScreenOrigin want;
  };
  // The origin is half of what is left over beside 80 x 25, rounded down: 100 x 31 gives 20 / 2 =
  // 10 and 6 / 2 = 3, and 83 columns give 1. If either side is too small, both offsets are 0, as
  // for 200 x 24. The word must match exactly, so "CENTER" does not centre.
  const Case cases[] = {
      {"center", 100, 31, {10, 3}}, {"centre", 120, 40, {20, 7}},
      {"center", 81, 26, {0, 0}},   {"center", 83, 25, {1, 0}},
      {"center", 80, 60, {0, 17}},  {"center", 79, 40, {0, 0}},  // too small: the notice
      {"center", 200, 24, {0, 0}},  {"", 100, 31, {0, 0}},
      {"left", 100, 31, {0, 0}},    {"CENTER", 100, 31, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.align) + " " + std::to_string(c.columns) + "x" +
                 std::to_string(c.rows));
    EXPECT_EQ(ScreenOriginFor(c.align, c.columns, c.rows), c.want);
  }
}

// A pseudo-terminal whose slave side the front end opens through CORVIL_TTY; the test reads
// what it writes on the master side and types keys there.
class TerminalOverPty : public ::testing::Test {
 protected:
  // The order matters: the pseudo-terminal, its size and the environment must be ready before the
  // front end is made, since it opens the slave and chooses its colours then.
  void SetUp() override {
    // O_NOCTTY keeps the pseudo-terminal from becoming the test's controlling terminal. The slave
    // can be opened only after grantpt and unlockpt.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(::grantpt(master_), 0);
    ASSERT_EQ(::unlockpt(master_), 0);
    slavePath_ = ::ptsname(master_);
    // Holding the slave open keeps its modes readable after the front end closes it.
    slave_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    SetSize(80, 25);
    // The modes are saved before the front end changes them; the tests compare with these after
    // Shutdown.
    ASSERT_EQ(::tcgetattr(slave_, &before_), 0);
    const char* term = std::getenv("TERM");
    // An unset TERM and an empty one are remembered alike, and TearDown then removes the variable.
    oldTerm_ = term != nullptr ? term : "";
    ::setenv("CORVIL_TTY", slavePath_.c_str(), 1);
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("CORVIL_COLORS", "16", 1);
    ::unsetenv("ESCDELAY");
    std::string error;
    frontend_.reset(MakeTerminalFrontend(error));
    ASSERT_NE(frontend_, nullptr) << error;
    for (std::size_t i = 0; i < cells_.size(); i += 2) {
      cells_[i] = ' ';
      cells_[i + 1] = 0x07;
    }
    image_.cells = cells_.data();
    // Row 26 lies below the 25 rows, so the cursor stands on no cell until a test places it.
    image_.cursorRow = 26;
  }
  void TearDown() override {
    // The front end goes first, while both ends of the pseudo-terminal are still open for what it
    // writes on the way out.
    frontend_.reset();
    ::unsetenv("CORVIL_TTY");
    ::unsetenv("CORVIL_ALIGN");
    ::unsetenv("CORVIL_COLORS");
    if (oldTerm_.empty()) {
      ::unsetenv("TERM");
    } else {
      ::setenv("TERM", oldTerm_.c_str(), 1);
    }
    // The descriptors are still -1 when SetUp stopped early, since TearDown runs then too.
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }

  // Sets the size from the master side. The test is not in the foreground group of this terminal,
  // so the kernel sends it no SIGWINCH: a test that resizes raises the signal itself.
  void SetSize(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ::ioctl(master_, TIOCSWINSZ, &size);
  }

  // Everything the front end has written so far.
  std::string Output(int waitMs = 50) {
    // Reading takes the bytes away, so a later call gives what came after this one. Tests also
    // call it without using the result, to drop output they do not want to search.
    std::string out;
    pollfd p{master_, POLLIN, 0};
    while (::poll(&p, 1, waitMs) > 0) {
      char buffer[8192];
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
      // The first wait allows for a slow start. Once bytes have come, 20 ms of silence count as
      // the end of the output.
      waitMs = 20;
    }
    return out;
  }
  // Bytes written on the master side arrive at the front end as typed input.
  void Type(std::string_view bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Changes the cells in memory alone; the terminal shows nothing of it before the front end is
  // given the image. The default attribute 0x1F is bright white on blue.
  void Put(int column, int row, std::string_view text, uint8_t attr = 0x1F) {
    for (const char ch : text) {
      const std::size_t at = static_cast<std::size_t>((row - 1) * 160 + (column++ - 1) * 2);
      cells_[at] = static_cast<uint8_t>(ch);
      cells_[at + 1] = attr;
    }
  }

  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
  std::string oldTerm_;
  termios before_{};
  // Owned here, so that a test can drop the front end early and make another with different
  // settings.
  std::unique_ptr<Frontend> frontend_;
  // 80 columns * 25 rows * 2 bytes = 4000, laid out as video memory is.
  std::array<uint8_t, 4000> cells_{};
  // Points into cells_, so whatever Put writes is part of the next Present without further steps.
  ScreenImage image_;
};

TEST_F(TerminalOverPty, SetsUpDrawsInOneWritePerFrameAndRestores) {
  const std::string setup = Output();
  EXPECT_NE(setup.find("\x1b[?2004h"), std::string::npos) << "bracketed paste";
  EXPECT_NE(setup.find("\x1b[?1049h"), std::string::npos) << "alternate screen";
  EXPECT_NE(setup.find("\x1b[?7l"), std::string::npos) << "autowrap off";
  EXPECT_NE(setup.find("\x1b[?1036h"), std::string::npos) << "Alt sends an Esc prefix";
  termios raw{};
  ASSERT_EQ(::tcgetattr(slave_, &raw), 0);
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(raw.c_iflag & (IXON | ICRNL), 0u);

  Put(1, 1, "Hello");
  const TerminalStats start = TerminalCounters();
  frontend_->Present(image_);
  const TerminalStats drawn = TerminalCounters();
  EXPECT_EQ(drawn.writes - start.writes, 1u) << "one write for the frame";
  EXPECT_EQ(drawn.frames - start.frames, 1u);
  const std::string frame = Output();
  EXPECT_NE(frame.find("Hello"), std::string::npos);
  frontend_->Present(image_);
  EXPECT_EQ(TerminalCounters().writes, drawn.writes) << "an unchanged screen sends nothing";
  EXPECT_EQ(Output(20), "");

  frontend_->Shutdown(0);
  const std::string restore = Output();
  EXPECT_NE(restore.find("\x1b[?1049l"), std::string::npos);
  EXPECT_NE(restore.find("\x1b[?25h"), std::string::npos);
  EXPECT_NE(restore.find("\x1b[?7h"), std::string::npos);
  EXPECT_NE(restore.find("\x1b[?2004l"), std::string::npos);
  termios after{};
  ASSERT_EQ(::tcgetattr(slave_, &after), 0);
  EXPECT_EQ(after.c_lflag, before_.c_lflag);
  EXPECT_EQ(after.c_iflag, before_.c_iflag);
  EXPECT_EQ(after.c_oflag, before_.c_oflag);
}

TEST_F(TerminalOverPty, AKeptScreenIsDrawnOnTheNormalScreenAtTheEnd) {
  Put(1, 1, "Last page");
  frontend_->Present(image_);
  // Drops the set-up and the first drawing, so that "Last page" found later can come only from the
  // end.
  Output();
  // This row is never presented. KeepScreen has to take it from the image it is given.
  Put(1, 2, "Shown at the end");
  image_.cursorColumn = 1;
  image_.cursorRow = 3;
  frontend_->KeepScreen(image_);
  frontend_->Shutdown(0);
  const std::string restore = Output();
  // The searches below start at this point, so text drawn on the alternate screen before it cannot
  // satisfy them.
  const std::size_t left = restore.find("\x1b[?1049l");
  ASSERT_NE(left, std::string::npos);
  // Both rows are drawn after the alternate screen is left, before autowrap comes back.
  const std::size_t first = restore.find("Last page", left);
  const std::size_t second = restore.find("Shown at the end", left);
  const std::size_t wrap = restore.find("\x1b[?7h", left);
  EXPECT_NE(first, std::string::npos);
  EXPECT_NE(second, std::string::npos);
  EXPECT_LT(second, wrap);
}

TEST_F(TerminalOverPty, ReadsKeysAndTimesTheLoneEsc) {
  Output();
  KeyCode key;
  EXPECT_FALSE(frontend_->Waiting(key));
  // Three keys arrive in one write: Ctrl-F1 as an escape sequence, 'A', and Ctrl-C as byte 3. The
  // reads below must give them one by one and in this order.
  Type("\x1b[1;5PA\x03");
  ASSERT_TRUE(frontend_->Sleep(500, true)) << "a pause ends for a key";
  ASSERT_TRUE(frontend_->Waiting(key));
  EXPECT_EQ(key, (KeyCode{0, 94}));
  ASSERT_TRUE(frontend_->Waiting(key)) << "a key-waiting test consumes nothing";
  ASSERT_TRUE(frontend_->Read(key));
  EXPECT_EQ(key, (KeyCode{0, 94}));
  // The mask leaves out the insert bit 0x80, so that the keys held are tested alone.
  EXPECT_EQ(frontend_->ShiftFlags() & 0x0F, 0x04) << "Ctrl held with the last key";
  ASSERT_TRUE(frontend_->Read(key));
  EXPECT_EQ(key.character, 'A');
  ASSERT_TRUE(frontend_->Read(key));
  EXPECT_EQ(key.character, 3) << "Ctrl-C is a key";

  // An Esc byte may also begin a sequence, so the front end waits a while before it calls it a
  // key. ESCDELAY is unset in the fixture, which makes the delay 35 ms.
  Type("\x1b");
  const uint64_t start = frontend_->Milliseconds();
  ASSERT_TRUE(frontend_->Read(key));
  const uint64_t waited = frontend_->Milliseconds() - start;
  EXPECT_EQ(key, (KeyCode{27, 1}));
  // The lower bound leaves 10 ms for the clocks to differ, and the upper one allows for a busy
  // machine.
  EXPECT_GE(waited, 25u);
  EXPECT_LE(waited, 500u);

  Type("\x1b[2~");
  ASSERT_TRUE(frontend_->Read(key));
  EXPECT_EQ(frontend_->ShiftFlags() & 0x80, 0x80) << "Ins toggles the insert state";

  int calls = 0;
  // No key comes, so the wait runs its 250 ms and answers false. Real time passes here, unlike in
  // the scripted front end, so the callback can run more than once in one wait.
  EXPECT_FALSE(frontend_->Idle(
      250, [](void* n) { ++*static_cast<int*>(n); }, &calls));
  EXPECT_GE(calls, 2) << "the idle work runs again while the wait goes on";
}

TEST_F(TerminalOverPty, FlushDropsWhatWasTypedSoFar) {
  Output();
  // Three keys are typed ahead: 'y' twice and the Up arrow as a sequence. The flush has to drop
  // the sequence as a unit, or its tail would be read as letters.
  Type("yy\x1b[A");
  KeyCode key;
  // Waits until the typed bytes have arrived; a flush made before that would have nothing to drop.
  ASSERT_TRUE(frontend_->Sleep(500, true));
  frontend_->Flush();
  EXPECT_FALSE(frontend_->Waiting(key));
  Type("n");
  ASSERT_TRUE(frontend_->Read(key));
  EXPECT_EQ(key.character, 'n') << "a key typed after the flush is read";
}

// Type-ahead of any length is read whole, in order: keys the queue cannot take yet stay in the
// terminal's input, and a sequence split where a read stops still decodes as one key.
TEST_F(TerminalOverPty, ABurstOfKeysArrivesWhole) {
  Output();
  std::string burst;
  std::vector<KeyCode> want;
  for (int i = 0; i < 500; ++i) {
    const auto letter = static_cast<char>('a' + i % 26);
    burst += letter;
    want.push_back(KeyCode{static_cast<uint8_t>(letter), 0});
    if (i % 7 == 3) {
      burst += "\x1b[A";
      want.push_back(KeyCode{0, 72});
    }
  }
  while (want.size() < 2000) {
    burst += 'z';
    want.push_back(KeyCode{'z', 0});
  }
  Type(burst);
  ASSERT_TRUE(frontend_->Sleep(200, true));
  std::size_t got = 0;
  KeyCode key;
  for (; got < want.size(); ++got) {
    if (!frontend_->Waiting(key)) break;
    ASSERT_TRUE(frontend_->Read(key));
    if (key.character != 0) key.scanCode = 0;
    ASSERT_EQ(key, want[got]) << "key " << got;
  }
  EXPECT_EQ(got, want.size());
  EXPECT_FALSE(frontend_->Waiting(key)) << "nothing more than was typed";
}

// A paste is one item of the input however long it is (20 KB here, more than the terminal's
// input buffer holds at once): taken whole, or character by character as keys by a read.
TEST_F(TerminalOverPty, APasteArrivesWholeAsOneItem) {
  Output();
  std::string text;
  for (int i = 0; text.size() < 20000; ++i) text += "line " + std::to_string(i) + "\t\x0b\x19\r";
  std::thread writer([&] { Type("\x1b[200~" + text + "\x1b[201~k\x1b[200~xy\x1b[201~"); });
  std::string got;
  KeyCode key;
  for (int tries = 0; tries < 500 && !frontend_->Paste(&got); ++tries) {
    (void)frontend_->Sleep(10, true);
  }
  writer.join();
  EXPECT_EQ(got.size(), text.size());
  EXPECT_TRUE(got == text) << "the paste is the text, byte for byte";
  ASSERT_TRUE(frontend_->Read(key));
  EXPECT_EQ(key.character, 'k') << "the key typed after the paste";
  ASSERT_TRUE(frontend_->Sleep(500, true));
  EXPECT_TRUE(frontend_->Paste(nullptr)) << "telling takes nothing";
  ASSERT_TRUE(frontend_->Waiting(key));
  EXPECT_EQ(key.character, 'x');
  ASSERT_TRUE(frontend_->Read(key)) << "a read takes the paste's characters as keys";
  EXPECT_EQ(key.character, 'x');
  ASSERT_TRUE(frontend_->Paste(&got));
  EXPECT_EQ(got, "y") << "what is left of it";
  EXPECT_FALSE(frontend_->Paste(nullptr));
}

TEST_F(TerminalOverPty, ResizeShowsANoticeUntilLargeEnough) {
  Put(1, 1, "Title");
  frontend_->Present(image_);
  Output();
  // 60 x 20 is below 80 x 25 on both sides. The signal raised next tells the front end of it, as
  // the size change alone does not.
  SetSize(60, 20);
  ::raise(SIGWINCH);
  KeyCode key;
  // The signal does no drawing that the test relies on: the key-waiting test is where the resize
  // is taken up and the notice is written.
  EXPECT_FALSE(frontend_->Waiting(key));
  const std::string notice = Output();
  EXPECT_NE(notice.find("The terminal is 60 x 20."), std::string::npos);
  // Changed while the terminal is too small. The text must be remembered, for the redraw after the
  // next resize has to show it.
  Put(1, 2, "Later");
  frontend_->Present(image_);
  EXPECT_EQ(Output(20).find("Later"), std::string::npos) << "nothing drawn while too small";
  SetSize(100, 30);
  ::raise(SIGWINCH);
  EXPECT_FALSE(frontend_->Waiting(key));
  const std::string redraw = Output();
  // The terminal is cleared first, as the notice would otherwise stay between the rows drawn
  // again.
  EXPECT_NE(redraw.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(redraw.find("Title"), std::string::npos);
  EXPECT_NE(redraw.find("Later"), std::string::npos);
}

// CORVIL_ALIGN=center on a larger terminal: the screen is drawn in its middle, a mouse report is
// counted from there (one beside the screen gives nothing), a resize centres it again, and the
// screen kept at the end stands at the same place, the shell going on at the line's start.
TEST_F(TerminalOverPty, ACentredScreenFollowsTheTerminalsSize) {
  frontend_.reset();
  Output();
  ::setenv("CORVIL_ALIGN", "center", 1);
  SetSize(100, 31);
  std::string error;
  frontend_.reset(MakeTerminalFrontend(error));
  ASSERT_NE(frontend_, nullptr) << error;
  Output();
  Put(1, 1, "Title");
  image_.cursorColumn = 3;
  image_.cursorRow = 2;
  frontend_->Present(image_);
  const std::string frame = Output();
  EXPECT_NE(frame.find("\x1b[2J"), std::string::npos) << "the whole terminal cleared";
  EXPECT_NE(frame.find("\x1b[4;11H\x1b[0;97;44mTitle"), std::string::npos);
  EXPECT_NE(frame.find("\x1b[5;13H\x1b[3 q\x1b[?25h"), std::string::npos) << "the cursor";

  struct Report {
    const char* bytes;
    const char* want;  // column and row of the click, or "" for nothing
  };
  const auto clicks = [this](const std::vector<Report>& reports) {
    frontend_->ReportMouse(true);
    for (const Report& r : reports) {
      SCOPED_TRACE(r.bytes + 2);
      Type(std::string(r.bytes) + "x");  // a key after each, so that a read never waits long
      KeyCode key;
      ASSERT_TRUE(frontend_->Read(key));
      std::string got;
      if (key.mouse == MouseAction::Click) {
        got = std::to_string(key.column) + " " + std::to_string(key.row);
        ASSERT_TRUE(frontend_->Read(key));
      }
      EXPECT_EQ(got, r.want);
      EXPECT_EQ(key.character, 'x');
    }
    frontend_->ReportMouse(false);
  };
  clicks({{"\x1b[<0;11;4M", "1 1"},
          {"\x1b[<0;90;28M", "80 25"},
          {"\x1b[<0;10;4M", ""},
          {"\x1b[<0;91;20M", ""},
          {"\x1b[<0;50;3M", ""},
          {"\x1b[<0;50;29M", ""}});

  SetSize(120, 40);
  ::raise(SIGWINCH);
  KeyCode key;
  EXPECT_FALSE(frontend_->Waiting(key));
  const std::string redraw = Output();
  EXPECT_NE(redraw.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(redraw.find("\x1b[8;21H\x1b[0;97;44mTitle"), std::string::npos);
  clicks({{"\x1b[<0;21;8M", "1 1"}, {"\x1b[<0;11;4M", ""}});

  image_.cursorColumn = 1;
  image_.cursorRow = 3;
  frontend_->KeepScreen(image_);
  frontend_->Shutdown(0);
  const std::string restore = Output();
  const std::size_t left = restore.find("\x1b[?1049l");
  ASSERT_NE(left, std::string::npos);
  EXPECT_NE(restore.find("\x1b[8;21H\x1b[0;97;44mTitle", left), std::string::npos);
  EXPECT_NE(restore.find("\x1b[80X\x1b[22A\x1b[3 q\x1b[?25h\r", left), std::string::npos)
      << "the cursor, from the last row up to row 3 of the screen in its column";
}

// The hand-over to a child: the echo line the program drew goes to the normal screen before
// the child's output, "Any key to return.." after it, and the program's own screen comes back
// once it draws something else.
TEST_F(TerminalOverPty, ChildRunTextAppearsInOrder) {
  Put(1, 1, "Help page", 0x1F);
  frontend_->Present(image_);
  Output();
  // The program clears its page before it draws the echo line, so "Help page" must not show up on
  // the normal screen.
  for (std::size_t i = 0; i < cells_.size(); i += 2) {
    cells_[i] = 0x20;
    cells_[i + 1] = 0x07;
  }
  Put(1, 1, "C:\\WORK >echo hi", 0x07);
  image_.cursorColumn = 1;
  image_.cursorRow = 2;
  frontend_->Present(image_);
  Output();
  // Leaves the alternate screen, draws the echo line on the normal one and gives back the saved
  // terminal modes, all before the child may write.
  frontend_->SuspendForChild();
  termios cooked{};
  ASSERT_EQ(::tcgetattr(slave_, &cooked), 0);
  EXPECT_EQ(cooked.c_lflag & ICANON, before_.c_lflag & ICANON) << "the child gets normal mode";
  const std::string child = "hi from the child\r\n";
  // The test plays the child by writing on the slave side, as a child would on its standard
  // output.
  ASSERT_EQ(::write(slave_, child.data(), child.size()), static_cast<ssize_t>(child.size()));
  frontend_->ResumeAfterChild();
  Put(1, 2, "Any key to return..", 0x07);
  image_.cursorColumn = 20;
  frontend_->Present(image_);
  // The output is read just once, after the resume, so that the positions found in one string give
  // the order in which things appeared.
  const std::string normal = Output();
  const std::size_t leave = normal.find("\x1b[?1049l");
  const std::size_t echo = normal.find("C:\\WORK >echo hi");
  const std::size_t output = normal.find("hi from the child");
  const std::size_t anyKey = normal.find("Any key to return..");
  ASSERT_NE(leave, std::string::npos);
  ASSERT_NE(echo, std::string::npos);
  ASSERT_NE(output, std::string::npos);
  ASSERT_NE(anyKey, std::string::npos);
  EXPECT_LT(leave, echo);
  EXPECT_LT(echo, output);
  EXPECT_LT(output, anyKey);
  EXPECT_EQ(normal.find("Help page"), std::string::npos);

  // The program puts its page back: shown on the alternate screen at the next wait.
  Put(1, 1, "Help page", 0x1F);
  // Presenting the page does not bring the alternate screen back yet. That is left to the
  // key-waiting test below.
  frontend_->Present(image_);
  EXPECT_EQ(Output(20).find("Help page"), std::string::npos);
  KeyCode key;
  EXPECT_FALSE(frontend_->Waiting(key));
  const std::string back = Output();
  const std::size_t enter = back.find("\x1b[?1049h");
  ASSERT_NE(enter, std::string::npos);
  // The page must come after the switch; drawn before it, it would be left among the shell's text.
  EXPECT_GT(back.find("Help page"), enter);
}

// After a child run the program's text scrolls up the whole screen, as a shell's does: the new
// row goes out as a line below the others, nothing is written again, the screen stays the
// normal one, and the end leaves the cursor where the text stands.
TEST_F(TerminalOverPty, TextScrollingAfterAChildFlowsAsLines) {
  // The prompt stands on row 24 with the cursor on row 25, so the next line the program ends has
  // to scroll the screen.
  Put(1, 24, "C:\\WORK >ls", 0x07);
  image_.cursorColumn = 1;
  image_.cursorRow = 25;
  frontend_->Present(image_);
  Output();
  frontend_->SuspendForChild();
  Output();
  frontend_->ResumeAfterChild();
  Put(1, 25, "C:\\WORK >", 0x07);
  image_.cursorColumn = 10;
  frontend_->Present(image_);
  EXPECT_NE(Output().find("C:\\WORK >"), std::string::npos);
  // The line is ended at the bottom: everything moves up a row and a new prompt comes in.
  std::copy(cells_.begin() + 160, cells_.end(), cells_.begin());
  // The copy above moved rows 2 to 25 up by one, 160 bytes each; the last row still holds its old
  // text and is blanked here.
  for (std::size_t i = cells_.size() - 160; i < cells_.size(); i += 2) {
    cells_[i] = ' ';
    cells_[i + 1] = 0x07;
  }
  // Tells the front end that the change is a scroll of the full screen by one line. It comes after
  // the cells have moved and before the image is presented, so that the new row can go out as a
  // line feed.
  frontend_->NoteScroll(1, 1, screenColumns, screenRows, 1);
  Put(1, 25, "C:\\WORK >dir", 0x07);
  frontend_->Present(image_);
  KeyCode key;
  // In the test above, this call brought the program's own screen back. Here the text only flowed
  // on, and the normal screen has to stay.
  EXPECT_FALSE(frontend_->Waiting(key));
  const std::string flowed = Output();
  // At the bottom row the line feed makes the terminal scroll by itself. The new line is then
  // cleared and only its text is sent.
  EXPECT_NE(flowed.find("\r\n\x1b[KC:\\WORK >dir"), std::string::npos) << flowed;
  EXPECT_EQ(flowed.find("C:\\WORK >ls"), std::string::npos) << "nothing written twice";
  EXPECT_EQ(flowed.find("\x1b[?1049h"), std::string::npos)
      << "no fall back to the program's screen";
  frontend_->Shutdown(0);
  const std::string restore = Output();
  EXPECT_NE(restore.find("\x1b[?7h"), std::string::npos);
  // The alternate screen was left for the child and not entered again, so the end has nothing to
  // leave.
  EXPECT_EQ(restore.find("\x1b[?1049l"), std::string::npos);
  EXPECT_EQ(restore.find("\x1b[r"), std::string::npos) << "a scroll region reset homes the cursor";
}

}  // namespace
}  // namespace platform
