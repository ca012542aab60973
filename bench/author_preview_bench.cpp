// Terminal bytes of the authoring tool's screens: what the diffing writer sends for a page down
// in the Preview and for one character typed in mid-line in the editor, against the text of
// the page (a page down must cost at most 1.15 times its text) and against a full redraw.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "author/main_menu.h"
#include "console/screen.h"
#include "editor/editor_shell.h"
#include "platform/codepage.h"
#include "platform/platform.h"
#include "platform/terminal/screen_writer.h"

namespace {

// A dump (UTF-8 glyphs and hex attributes) back into 4000 bytes of video memory.
std::array<uint8_t, platform::videoBytes> Cells(const std::string& dump) {
  static std::array<uint8_t, 0x10000> reverse{};
  static bool built = false;
  if (!built) {
    for (int b = 0; b < 256; ++b)
      reverse[platform::cp437Glyphs[static_cast<std::size_t>(b)]] = static_cast<uint8_t>(b);
    built = true;
  }
  std::array<uint8_t, platform::videoBytes> cells{};
  std::size_t pos = 0;
  for (int row = 0; row < 25; ++row) {
    int column = 0;
    while (pos < dump.size() && dump[pos] != '\n') {
      const auto c = static_cast<unsigned char>(dump[pos]);
      char32_t cp = c;
      int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
      if (extra > 0) cp = c & (0x3F >> extra);
      ++pos;
      for (int i = 0; i < extra; ++i)
        cp = (cp << 6) | (static_cast<unsigned char>(dump[pos++]) & 0x3F);
      if (column < 80)
        cells[static_cast<std::size_t>((row * 80 + column) * 2)] = reverse[cp & 0xFFFF];
      ++column;
    }
    ++pos;
  }
  pos = dump.find("--\n") + 3;
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      unsigned value = 0;
      std::sscanf(dump.c_str() + pos + static_cast<std::size_t>(column * 2), "%2x", &value);
      cells[static_cast<std::size_t>((row * 80 + column) * 2 + 1)] = static_cast<uint8_t>(value);
    }
    pos += 161;
  }
  return cells;
}

std::size_t FrameBytes(platform::ScreenWriter& writer,
                       const std::array<uint8_t, platform::videoBytes>& cells) {
  platform::ScreenImage image;
  image.cells = cells.data();
  image.cursorRow = 26;
  std::string out;
  platform::WriteFrame(writer, image, out);
  return out.size();
}

struct Setup {
  std::string dir;
  Setup() {
    dir = "/tmp/corvil-preview-bench";
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    std::filesystem::current_path(dir, ec);
    std::string text;
    for (int i = 1; i <= 400; ++i) {
      text +=
          "Line " + std::to_string(i) + " of the source, with a ~(More)link to more~ and text\r\n";
    }
    FILE* f = std::fopen((dir + "/p.hls").c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
};

// Runs keys through the tool's editor shell on p.hls and returns the dumps.
std::vector<std::string> Screens(const std::string& keys, bool preview) {
  std::string error;
  (void)platform::StartScript(keys, platform::ScriptEnd::ReturnEsc, error);
  console::ResetConsole();
  editor::ResetShell();
  editor::StartEditorShell("p.hls");
  if (preview) {
    (void)author::PreviewCommand();
  } else {
    (void)editor::RunEditor("", " T ");
  }
  return platform::TakeScriptDumps();
}

void BM_PreviewPageDown(benchmark::State& state) {
  static Setup setup;
  double worst = 0;
  double bytes = 0;
  double full = 0;
  for (auto _ : state) {
    const auto dumps = Screens("<dump><PgDn><dump><PgDn><dump><Esc>", true);
    platform::ScreenWriter writer;
    platform::ResetScreenWriter(writer, platform::ColourMode::Ansi16);
    full = static_cast<double>(FrameBytes(writer, Cells(dumps[0])));
    for (std::size_t k = 1; k + 1 < dumps.size() && k < 3; ++k) {
      const auto cells = Cells(dumps[k]);
      // The page's text: the characters of the text rows up to the last non-blank.
      std::size_t text = 0;
      for (int row = 4; row <= 20; ++row) {
        int last = 0;
        for (int column = 2; column <= 79; ++column) {
          if (cells[static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2)] != ' ')
            last = column - 1;
        }
        text += static_cast<std::size_t>(last);
      }
      const double sent = static_cast<double>(FrameBytes(writer, cells));
      bytes = sent;
      worst = std::max(worst, sent / static_cast<double>(text));
    }
  }
  state.counters["bytes_per_page_down"] = bytes;
  state.counters["ratio_to_page_text"] = worst;  // must stay at or below 1.15
  state.counters["full_redraw_bytes"] = full;
}
BENCHMARK(BM_PreviewPageDown)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_EditorTypeInMidLine(benchmark::State& state) {
  static Setup setup;
  double bytes = 0;
  for (auto _ : state) {
    const auto dumps = Screens("<Down><Right><Right><Right><dump>x<dump><A-r>", false);
    platform::ScreenWriter writer;
    platform::ResetScreenWriter(writer, platform::ColourMode::Ansi16);
    (void)FrameBytes(writer, Cells(dumps[0]));
    bytes = static_cast<double>(FrameBytes(writer, Cells(dumps[1])));
  }
  state.counters["bytes_per_typed_character"] = bytes;  // the editor's bound: 84
}
BENCHMARK(BM_EditorTypeInMidLine)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
