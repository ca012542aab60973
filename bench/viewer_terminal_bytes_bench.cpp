// Bytes the terminal writer sends for the viewer's two everyday changes: the selection moving
// to the next link (aim: at most 2 x (link text + 24) bytes) and a page change in the same
// window (aim: the changed cells' glyphs plus the writer's cursor and colour overhead), in each
// colour mode. The frames are the viewer's own video memory under the script front end; the
// writer is timed on the link move as well.
#include <array>
#include <string>

#include "platform/codepage.h"
#include "platform/terminal/screen_writer.h"
#include "viewer_bench_common.h"

namespace {

using Frame = std::array<uint8_t, platform::videoBytes>;

Frame Capture() {
  Frame f;
  const uint8_t* video = platform::VideoMemory();
  std::copy(video, video + platform::videoBytes, f.begin());
  return f;
}

platform::ScreenImage Image(const Frame& f) {
  platform::ScreenImage image;
  image.cells = f.data();
  image.cursorRow = 26;  // the viewer parks the cursor
  return image;
}

struct Frames {
  Frame page, moved, next;
  int linkText = 0;  // characters of the links whose colour changes
};

// A page of links in a window, its selection moved from the first link to the second, and the
// next page of the category in the same window.
bool MakeFrames(Frames& frames) {
  std::string error;
  if (!platform::StartScript("", platform::ScriptEnd::ReturnEsc, error)) return false;
  console::ResetConsole();
  viewer::ResetViewer();
  std::string name = "C:" + viewerbench::TheBenchFile().dir + "/links.hlp";
  std::string bytes(viewer::firstRecordOffset, '\0');
  std::vector<uint32_t> offsets;
  viewer::PageAttributes window = viewer::defaultPageAttributes;
  window.x1 = 5;
  window.y1 = 3;
  window.x2 = 75;
  window.y2 = 20;
  for (int p = 1; p <= 2; ++p) {
    offsets.push_back(static_cast<uint32_t>(bytes.size()));
    bytes += std::string(1, '\0') + "Links " + std::to_string(p);
    for (int line = 1; line <= 12; ++line) {
      bytes += "\rLine " + std::to_string(line) + " of page " + std::to_string(p) + ": see ";
      bytes += "\x01\x01" + std::string(1, static_cast<char>(p)) + "Topic number " +
               std::to_string(line) + "\x01 and more text";
    }
    bytes += std::string("\0\0\0", 3);
    viewer::AppendPageAttributes(bytes, window);
  }
  viewerbench::FinishOneCategoryFile(bytes, offsets, "LINKS");
  const std::string path = viewerbench::TheBenchFile().dir + "/links.hlp";
  viewerbench::TheBenchFile().others.push_back(path);
  if (!viewerbench::WriteWholeFile(path, bytes)) return false;
  viewer::OpenHelpFile(name);
  if (!viewer::Engine().helpFileOpen) return false;
  console::SaveScreen();
  viewer::RunViewer(0, "");  // draws page 1, then the used-up script answers Esc
  frames.page = Capture();
  frames.linkText =
      static_cast<int>(viewer::LinkText(1, false).size() + viewer::LinkText(2, false).size());
  viewer::RunViewer(0, std::string("\0\x4D", 2));  // Right: the second link is selected
  frames.moved = Capture();
  viewer::RunViewer(0, std::string("\0\x51", 2));  // PgDn: page 2 in the same window
  frames.next = Capture();
  return true;
}

Frames frames;

std::size_t BytesBetween(platform::ColourMode mode, const Frame& from, const Frame& to) {
  platform::ScreenWriter writer;
  platform::ResetScreenWriter(writer, mode);
  std::string out;
  platform::WriteFrame(writer, Image(from), out);
  out.clear();
  platform::WriteFrame(writer, Image(to), out);
  return out.size();
}

// Cells that differ, the runs of neighbouring ones in a row, and the UTF-8 bytes of their
// glyphs in the new frame.
void Changed(const Frame& from, const Frame& to, int& cells, int& runs, std::size_t& glyphBytes) {
  cells = 0;
  runs = 0;
  glyphBytes = 0;
  bool inRun = false;
  for (std::size_t i = 0; i < from.size(); i += 2) {
    if (i % (2 * platform::screenColumns) == 0) inRun = false;
    if (from[i] == to[i] && from[i + 1] == to[i + 1]) {
      inRun = false;
      continue;
    }
    ++cells;
    if (!inRun) ++runs;
    inRun = true;
    std::string glyph;
    platform::AppendGlyphUtf8(to[i], glyph);
    glyphBytes += glyph.size();
  }
}

void BM_WriteFrameLinkMove(benchmark::State& state) {
  auto mode = static_cast<platform::ColourMode>(state.range(0));
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = BytesBetween(mode, frames.page, frames.moved);
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WriteFrameLinkMove)->DenseRange(0, 4);

}  // namespace

int main(int argc, char** argv) {
  if (!viewerbench::MakeBenchFile() || !MakeFrames(frames)) {
    std::fprintf(stderr, "cannot set up the frames\n");
    return 1;
  }
  const char* modeNames[] = {"mono", "8 colours", "16 colours", "256 colours", "truecolor"};
  int moveCells = 0, pageCells = 0, moveRuns = 0, pageRuns = 0;
  std::size_t moveGlyphs = 0, pageGlyphs = 0;
  Changed(frames.page, frames.moved, moveCells, moveRuns, moveGlyphs);
  Changed(frames.moved, frames.next, pageCells, pageRuns, pageGlyphs);
  std::printf("link move: %d cells change (link texts %d characters); aim %d bytes\n", moveCells,
              frames.linkText, 2 * (frames.linkText + 24));
  std::printf("page change: %d cells in %d runs change, %zu bytes of glyphs\n", pageCells, pageRuns,
              pageGlyphs);
  for (int m = 0; m <= 4; ++m) {
    auto mode = static_cast<platform::ColourMode>(m);
    std::size_t move = BytesBetween(mode, frames.page, frames.moved);
    std::size_t page = BytesBetween(mode, frames.moved, frames.next);
    std::printf(
        "%-12s link move %4zu bytes (%s), page change %5zu bytes: %zu over the glyphs, "
        "%.1f per run\n",
        modeNames[m], move, move <= std::size_t(2 * (frames.linkText + 24)) ? "ok" : "over", page,
        page - pageGlyphs, static_cast<double>(page - pageGlyphs) / pageRuns);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
