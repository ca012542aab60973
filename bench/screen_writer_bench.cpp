// What the terminal front end sends, counted through a pseudo-terminal: a full repaint against
// the least a repaint can cost (glyph bytes + one cursor move per row + one SGR per attribute
// run), a change of ten cells' attribute against 10 + 24 bytes, an unchanged screen, a
// one-line scroll, and write() calls per frame. The figures are reported as counters.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/codepage.h"
#include "platform/frontend.h"
#include "platform/terminal/screen_writer.h"
#include "platform/terminal/terminal.h"

namespace {

using platform::ColourMode;

// A front end on the slave side of a pseudo-terminal, and the master side to count bytes on.
struct PtyTerminal {
  int master = -1;
  std::unique_ptr<platform::Frontend> frontend;

  bool Open(const char* colours) {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return false;
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    ::ioctl(master, TIOCSWINSZ, &size);
    ::setenv("CORVIL_TTY", ::ptsname(master), 1);
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("CORVIL_COLORS", colours, 1);
    std::string error;
    frontend.reset(platform::MakeTerminalFrontend(error));
    Drain();
    return frontend != nullptr;
  }
  ~PtyTerminal() {
    frontend.reset();
    if (master >= 0) ::close(master);
  }
  // The bytes written since the last call.
  std::size_t Drain() {
    std::size_t total = 0;
    pollfd p{master, POLLIN, 0};
    char buffer[16384];
    while (::poll(&p, 1, 0) > 0) {
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      total += static_cast<std::size_t>(n);
    }
    return total;
  }
};

// A help page: a framed window of text in two colours with highlighted links, over a screen in
// another colour; variant shifts the words so that two variants differ almost everywhere.
std::array<uint8_t, 4000> HelpPage(int variant) {
  std::array<uint8_t, 4000> cells{};
  const std::string words =
      "The viewer shows each page in its own window. Use the arrow keys to choose a link, "
      "Enter to follow it, BackSpace to go back, and PgUp or PgDn to page through. ";
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      const std::size_t at = static_cast<std::size_t>((r - 1) * 160 + (c - 1) * 2);
      uint8_t ch = static_cast<uint8_t>(0xB1);
      uint8_t attr = 0x17;
      if (r >= 3 && r <= 22 && c >= 5 && c <= 76) {
        attr = 0x1F;
        if (r == 3 || r == 22) {
          ch = static_cast<uint8_t>(0xCD);
        } else if (c == 5 || c == 76) {
          ch = static_cast<uint8_t>(0xBA);
        } else {
          const std::size_t i = static_cast<std::size_t>((r * 70 + c + variant * 7)) % words.size();
          ch = static_cast<uint8_t>(words[i]);
          attr = 0x1E;
          if ((r + variant) % 4 == 0 && c > 20 && c < 32) attr = 0x70;  // a link
        }
      }
      if (r == 25) {
        ch = static_cast<uint8_t>(" F1 Contents  F2 Print  F3 Search  Esc Quit "[(c - 1) % 44]);
        attr = 0x30;
      }
      cells[at] = ch;
      cells[at + 1] = attr;
    }
  }
  return cells;
}

// The least a repaint of cells can cost: every glyph, one cursor move per row, one SGR for each
// run of one attribute in reading order.
double RepaintFloor(const std::array<uint8_t, 4000>& cells, ColourMode mode) {
  std::string glyphs;
  std::size_t moves = 0;
  std::size_t sgr = 0;
  int last = -1;
  for (int r = 1; r <= 25; ++r) {
    moves += std::string("\x1b[" + std::to_string(r) + ";1H").size();
    for (int c = 1; c <= 80; ++c) {
      const std::size_t at = static_cast<std::size_t>((r - 1) * 160 + (c - 1) * 2);
      platform::AppendGlyphUtf8(cells[at], glyphs);
      if (cells[at + 1] != last) {
        std::string one;
        platform::AppendAttributeChange(mode, -1, cells[at + 1], one);
        sgr += one.size();
        last = cells[at + 1];
      }
    }
  }
  return static_cast<double>(glyphs.size() + moves + sgr);
}

const char* ModeName(int64_t mode) {
  switch (mode) {
    case 0:
      return "16";
    case 1:
      return "256";
    default:
      return "truecolor";
  }
}
ColourMode ModeOf(int64_t mode) {
  return mode == 0 ? ColourMode::Ansi16 : mode == 1 ? ColourMode::Ansi256 : ColourMode::TrueColour;
}

void FullRepaint(benchmark::State& state) {
  PtyTerminal pty;
  if (!pty.Open(ModeName(state.range(0)))) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  const std::array<uint8_t, 4000> page = HelpPage(0);
  platform::ScreenImage image;
  image.cells = page.data();
  image.cursorRow = 26;
  pty.frontend->Present(image);
  pty.Drain();
  std::size_t bytes = 0;
  uint64_t frames = 0;
  const platform::TerminalStats before = platform::TerminalCounters();
  for (auto _ : state) {
    ::raise(SIGWINCH);  // a resize: everything is drawn again
    platform::KeyCode key;
    (void)pty.frontend->Waiting(key);
    bytes += pty.Drain();
    ++frames;
  }
  const platform::TerminalStats after = platform::TerminalCounters();
  const double perFrame = static_cast<double>(bytes) / static_cast<double>(frames);
  state.counters["bytes"] = perFrame;
  state.counters["floor"] = RepaintFloor(page, ModeOf(state.range(0)));
  state.counters["ratio"] = perFrame / RepaintFloor(page, ModeOf(state.range(0)));
  state.counters["writes_per_frame"] =
      static_cast<double>(after.writes - before.writes) / static_cast<double>(frames);
}
BENCHMARK(FullRepaint)->Arg(0)->Arg(1)->Arg(2)->Iterations(200);

void PageChange(benchmark::State& state) {
  PtyTerminal pty;
  if (!pty.Open(ModeName(state.range(0)))) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  const std::array<std::array<uint8_t, 4000>, 2> pages = {HelpPage(0), HelpPage(1)};
  platform::ScreenImage image;
  image.cursorRow = 26;
  std::size_t bytes = 0;
  uint64_t frames = 0;
  int which = 0;
  image.cells = pages[0].data();
  pty.frontend->Present(image);
  pty.Drain();
  const platform::TerminalStats before = platform::TerminalCounters();
  for (auto _ : state) {
    which ^= 1;
    image.cells = pages[static_cast<std::size_t>(which)].data();
    pty.frontend->Present(image);
    bytes += pty.Drain();
    ++frames;
  }
  const platform::TerminalStats after = platform::TerminalCounters();
  state.counters["bytes"] = static_cast<double>(bytes) / static_cast<double>(frames);
  state.counters["writes_per_frame"] =
      static_cast<double>(after.writes - before.writes) / static_cast<double>(frames);
}
BENCHMARK(PageChange)->Arg(0)->Arg(2)->Iterations(200);

// The selected link moves: ten cells change attribute (and back on the next frame).
void TenCells(benchmark::State& state) {
  PtyTerminal pty;
  if (!pty.Open(ModeName(state.range(0)))) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  std::array<uint8_t, 4000> page = HelpPage(0);
  platform::ScreenImage image;
  image.cells = page.data();
  image.cursorRow = 26;
  pty.frontend->Present(image);
  pty.Drain();
  std::size_t bytes = 0;
  std::size_t unchangedBytes = 0;
  uint64_t frames = 0;
  const platform::TerminalStats before = platform::TerminalCounters();
  for (auto _ : state) {
    for (int c = 40; c < 50; ++c) {
      uint8_t& attr = page[static_cast<std::size_t>(9 * 160 + (c - 1) * 2 + 1)];
      attr = attr == 0x1E ? 0x70 : 0x1E;
    }
    pty.frontend->Present(image);
    bytes += pty.Drain();
    pty.frontend->Present(image);  // nothing changed
    unchangedBytes += pty.Drain();
    ++frames;
  }
  const platform::TerminalStats after = platform::TerminalCounters();
  const double perFrame = static_cast<double>(bytes) / static_cast<double>(frames);
  state.counters["bytes"] = perFrame;
  state.counters["ratio_to_10_plus_24"] = perFrame / (10.0 + 24.0);
  state.counters["unchanged_bytes"] =
      static_cast<double>(unchangedBytes) / static_cast<double>(frames);
  state.counters["writes_per_frame"] =
      static_cast<double>(after.writes - before.writes) / static_cast<double>(frames);
}
BENCHMARK(TenCells)->Arg(0)->Arg(1)->Arg(2)->Iterations(200);

// An editor deletes a line: rows 3..24 scroll up by one (the BIOS scroll service), one new row.
void DeleteLine(benchmark::State& state) {
  PtyTerminal pty;
  if (!pty.Open("16")) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  std::array<uint8_t, 4000> page = HelpPage(0);
  platform::ScreenImage image;
  image.cells = page.data();
  image.cursorColumn = 1;
  image.cursorRow = 3;
  pty.frontend->Present(image);
  pty.Drain();
  std::size_t bytes = 0;
  uint64_t frames = 0;
  for (auto _ : state) {
    std::copy(page.begin() + 3 * 160, page.begin() + 24 * 160, page.begin() + 2 * 160);
    for (int c = 0; c < 80; ++c) {
      page[static_cast<std::size_t>(23 * 160 + c * 2)] = static_cast<uint8_t>('a' + c % 26);
      page[static_cast<std::size_t>(23 * 160 + c * 2 + 1)] = 0x1E;
    }
    pty.frontend->NoteScroll(1, 3, 80, 24, 1);
    pty.frontend->Present(image);
    bytes += pty.Drain();
    ++frames;
  }
  state.counters["bytes"] = static_cast<double>(bytes) / static_cast<double>(frames);
}
BENCHMARK(DeleteLine)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
