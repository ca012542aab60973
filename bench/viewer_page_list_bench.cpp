// Opening the index (F5) and the list of the pages that hold a text (Shift-F3) on a file of 2000
// pages of about 4,900 bytes, each against one full SearchForward through the same file (a
// search without a hit). Both read every page as that search does; the aim is that each opens
// in under 50 ms.
#include <cstdio>

#include "viewer/page_list.h"
#include "viewer/search.h"
#include "viewer_bench_common.h"

namespace {

void BM_SearchForward(benchmark::State& state) {
  viewerbench::SearchWithoutHit(state);
}

// F5 up to the list on the screen; the script front end answers the list's first read with
// Esc.
void BM_OpenIndex(benchmark::State& state) {
  viewer::ViewerEngine& e = viewer::Engine();
  for (auto _ : state) {
    e.currentPage = 1;
    e.navigation.currentCategory = 1;
    if (viewer::ShowIndex() || e.readError) state.SkipWithError("the index failed");
  }
}

// The list of hits for a text that every page holds (the longest list), up to the list on the
// screen.
void BM_OpenHitList(benchmark::State& state) {
  viewer::ViewerEngine& e = viewer::Engine();
  for (auto _ : state) {
    e.currentPage = 1;
    const viewer::PageListColours colours = viewer::PageColours();
    const std::vector<viewer::PageEntry> hits = viewer::HitEntries(" ");
    uint32_t length = 0;
    viewer::FetchPage(e.currentPage, length);
    if (hits.size() != viewerbench::benchPages) state.SkipWithError("not every page was listed");
    if (viewer::PickPage(" Pages holding ", " 2000 pages hold the text.", hits, 0, colours) != -1) {
      state.SkipWithError("the list did not end with Esc");
    }
  }
}

BENCHMARK(BM_SearchForward)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_OpenIndex)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_OpenHitList)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  viewerbench::KeepingReporter reporter;
  if (!viewerbench::RunOnBenchFile(argc, argv, reporter)) return 1;
  const double search = reporter.Time("BM_SearchForward");
  const double index = reporter.Time("BM_OpenIndex");
  const double hits = reporter.Time("BM_OpenHitList");
  if (search > 0) {
    std::printf(
        "one full SearchForward %.2f ms; index %.2f ms (ratio %.2f); list of hits %.2f ms "
        "(ratio %.2f); aim: each under 50 ms\n",
        search, index, index / search, hits, hits / search);
  }
  benchmark::Shutdown();
  return 0;
}
