// SearchForward through 2000 pages of about 4,900 bytes without a hit, page fetches included,
// against 2000 preads of the same records and a case-folding scan of their bytes in memory.
// Prints the ratio (the aim: at most 5).
//
// With --write-help=PATH it only writes the 2000-page file; with --write-info=PATH it writes
// the same text as an info file of nodes (for the side-by-side script).
#include <array>
#include <cstring>
#include <string_view>

#include "viewer/search.h"
#include "viewer_bench_common.h"

namespace {

using viewerbench::TheBenchFile;

void BM_SearchForward(benchmark::State& state) {
  viewerbench::SearchWithoutHit(state);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(TheBenchFile().end.back()));
}

// The floor: read each record with one pread and fold and scan its bytes.
void BM_PreadAndFoldedScan(benchmark::State& state) {
  const viewerbench::BenchFile& f = TheBenchFile();
  int fd = open(f.path.c_str(), O_RDONLY);
  std::array<char, viewer::maxRecordSize> record;
  std::array<char, viewer::maxRecordSize> folded;
  for (auto _ : state) {
    bool hit = false;
    for (std::size_t p = 0; p < f.start.size(); ++p) {
      auto length = static_cast<std::size_t>(f.end[p] - f.start[p]);
      if (pread(fd, record.data(), length, f.start[p]) != static_cast<ssize_t>(length)) {
        state.SkipWithError("pread failed");
      }
      for (std::size_t i = 0; i < length; ++i) {
        char c = record[i];
        folded[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
      }
      hit = hit || std::string_view(folded.data(), length).find("ZZZZ") != std::string_view::npos;
    }
    benchmark::DoNotOptimize(hit);
  }
  close(fd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(f.end.back()));
}

BENCHMARK(BM_SearchForward)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_PreadAndFoldedScan)->Unit(benchmark::kMillisecond)->Repetitions(5);

// The same text as an info file: one node per page, the lines of its body.
std::string BuildInfoFile(std::string_view name) {
  std::string out = "This is " + std::string(name) + ", the same text as the bench help file.\n";
  out += "\x1f\nFile: " + std::string(name) + ",  Node: Top,  Next: Page 1,  Up: (dir)\n\nTop\n";
  for (int p = 1; p <= viewerbench::benchPages; ++p) {
    out += "\x1f\nFile: " + std::string(name) + ",  Node: Page " + std::to_string(p);
    if (p < viewerbench::benchPages) out += ",  Next: Page " + std::to_string(p + 1);
    out += ",  Prev: " + (p > 1 ? "Page " + std::to_string(p - 1) : std::string("Top"));
    out += ",  Up: Top\n\nPage " + std::to_string(p) + "\n";
    for (int line = 1; line <= viewerbench::linesPerBenchPage; ++line) {
      out += viewerbench::BenchLine(p, line) + "\n";
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg.starts_with("--write-help=")) {
      return viewerbench::WriteWholeFile(std::string(arg.substr(13)), viewerbench::BuildBenchFile())
                 ? 0
                 : 1;
    }
    if (arg.starts_with("--write-info=")) {
      std::string path(arg.substr(13));
      std::string base = path.substr(path.rfind('/') + 1);
      return viewerbench::WriteWholeFile(path, BuildInfoFile(base)) ? 0 : 1;
    }
  }
  viewerbench::KeepingReporter reporter;
  if (!viewerbench::RunOnBenchFile(argc, argv, reporter)) return 1;
  double search = reporter.Time("BM_SearchForward");
  double floor = reporter.Time("BM_PreadAndFoldedScan");
  if (search > 0 && floor > 0) {
    std::printf("SearchForward %.2f ms, preads and folded scan %.2f ms: ratio %.2f (aim <= 5)\n",
                search, floor, search / floor);
  }
  benchmark::Shutdown();
  return 0;
}
