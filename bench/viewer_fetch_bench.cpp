// FetchPage with the file open against one pread of the same record: the median time of each
// over the 2000 pages of the bench file, and their ratio (the aim: at most 10).
#include <array>

#include "viewer_bench_common.h"

namespace {

using viewerbench::TheBenchFile;

void BM_FetchPage(benchmark::State& state) {
  viewer::ViewerEngine& e = viewer::Engine();
  uint16_t page = 1;
  for (auto _ : state) {
    uint32_t length = 0;
    viewer::FetchPage(page, length);
    benchmark::DoNotOptimize(length);
    if (e.readError) state.SkipWithError("a fetch failed");
    page = static_cast<uint16_t>(page % viewerbench::benchPages + 1);
  }
}

void BM_PreadRecord(benchmark::State& state) {
  const viewerbench::BenchFile& f = TheBenchFile();
  int fd = open(f.path.c_str(), O_RDONLY);
  std::array<char, viewer::maxRecordSize> record;
  std::size_t p = 0;
  for (auto _ : state) {
    auto length = static_cast<std::size_t>(f.end[p] - f.start[p]);
    ssize_t got = pread(fd, record.data(), length, f.start[p]);
    benchmark::DoNotOptimize(got);
    benchmark::DoNotOptimize(record.data());
    p = (p + 1) % f.start.size();
  }
  close(fd);
}

BENCHMARK(BM_FetchPage)->Repetitions(15)->ReportAggregatesOnly(true);
BENCHMARK(BM_PreadRecord)->Repetitions(15)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  viewerbench::KeepingReporter reporter;
  if (!viewerbench::RunOnBenchFile(argc, argv, reporter)) return 1;
  double fetch = reporter.Time("BM_FetchPage");
  double pread = reporter.Time("BM_PreadRecord");
  if (fetch > 0 && pread > 0) {
    std::printf(
        "FetchPage median %.0f ns, pread of the record median %.0f ns: ratio %.2f (aim <= 10)\n",
        fetch, pread, fetch / pread);
  }
  benchmark::Shutdown();
  return 0;
}
