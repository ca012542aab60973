// Compile speed of a worst-case help source (2000 full pages with links, colours, runs, text
// memories and an include, about 10 MB) against reading the same bytes twice with a plain
// std::getline loop, the scaling to a quarter of the size, and the peak memory of a compile.
// BM_Ratios gives the two limits as ratios (compileVsGetline at most 5, quarterOfFull at most
// 0.28): medians of rounds that run the three side by side.
//
//   compiler_bench                      the benchmarks
//   compiler_bench --write-source DIR   writes the full-size source (big.hls, big_inc.hls) to DIR
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "compiler/compile.h"

namespace {

constexpr int categories = 20;

// Visible width of a source line: marks, link and colour arguments and hidden arguments take
// no room; a text memory takes the room of its text ("memory N text").
std::size_t Visible(const std::string& line) {
  std::size_t width = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line.compare(i, 3, "!!(") == 0) {
      std::size_t close = line.find(')', i);
      width += std::string("memory ").size() + (close - i - 4) + std::string(" text").size();
      i = close;
    } else if (line[i] == '~') {
      if (i + 1 < line.size() && (line[i + 1] == '(' || line[i + 1] == 'C')) {
        i = line.find(')', i);
        if (i + 1 < line.size() && line[i + 1] == '[') i = line.find(']', i);
      }
    } else {
      ++width;
    }
  }
  return width;
}

// One full line: 78 visible characters with three links, a command link with a hidden
// argument, colour changes, runs of equal characters and a text memory; about 220 bytes.
std::string Line(int page, int line) {
  int target = (page + line) % categories + 1;
  std::string out = "~(C" + std::to_string(target) + "," + std::to_string(line % 90 + 1) +
                    ")Link " + std::to_string(line % 10) + "~ ~C(14,15)colour~C(0) ====== !!(M" +
                    std::to_string(line % 20) + ") ~(SPECIAL,246)[echo a hidden command that " +
                    "runs in the command processor for the page " + std::to_string(page) +
                    "]Run~ ~(C1+)Keep~ ~C(31)----~C(0) ~(C" + std::to_string(target) + ",2+)Two~ ";
  const std::string filler = "words of text that fill the line to the full width of the window";
  std::size_t visible = Visible(out);
  if (visible < 78) out += filler.substr(0, 78 - visible);
  return out;
}

// A source of pages pages in 20 categories; the second half of the categories sits in an
// included file.
void MakeSource(int pages, std::string& main, std::string& include) {
  main.clear();
  include.clear();
  for (int m = 0; m < 20; ++m) {
    main += "!!M" + std::to_string(m) + "=\"memory " + std::to_string(m) + " text\"\r\n";
  }
  const int perCategory = pages / categories;
  for (int c = 1; c <= categories; ++c) {
    std::string& out = c <= categories / 2 ? main : include;
    if (c == categories / 2 + 1) main += "!INCLUDE big_inc\r\n";
    for (int p = 1; p <= perCategory; ++p) {
      if (p == 1) {
        out += "!CATEGORY=C" + std::to_string(c) + " \"Category " + std::to_string(c) +
               "\" DISPLAY=A\r\n";
      } else {
        out += "!PAGE " + std::to_string(p) + " \"Page " + std::to_string(p) + "\"\r\n";
      }
      for (int l = 0; l < 23; ++l) out += Line(c * 1000 + p, l) + "\r\n";
    }
  }
}

struct Workspace {
  std::filesystem::path dir;
  uint64_t bytes = 0;
};

Workspace Prepare(int pages) {
  Workspace w;
  w.dir = std::filesystem::temp_directory_path() /
          ("corvil-bench-" + std::to_string(pages) + "-" + std::to_string(::getpid()));
  std::filesystem::create_directories(w.dir);
  std::string main, include;
  MakeSource(pages, main, include);
  std::ofstream(w.dir / "big.hls", std::ios::binary) << main;
  std::ofstream(w.dir / "big_inc.hls", std::ios::binary) << include;
  w.bytes = main.size() + include.size();
  return w;
}

bool CompileIn(const Workspace& w) {
  compiler::CompileRequest request;
  request.mainSource = (w.dir / "big.hls").string();
  request.tables = false;  // as corvilc compiles
  const compiler::CompileResult result = compiler::Compile(request);
  if (!result.ok) std::fprintf(stderr, "compile failed: %s\n", result.error.message.c_str());
  return result.ok;
}

void BM_Compile(benchmark::State& state) {
  Workspace w = Prepare(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    if (!CompileIn(w)) {
      state.SkipWithError("compile failed");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(w.bytes));
  state.counters["sourceMB"] = static_cast<double>(w.bytes) / 1e6;
  std::filesystem::remove_all(w.dir);
}
BENCHMARK(BM_Compile)->Arg(2000)->Arg(500)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The baseline: the same source files read twice, line by line, with std::getline.
void BM_GetlineTwice(benchmark::State& state) {
  Workspace w = Prepare(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::size_t lines = 0;
    for (int pass = 0; pass < 2; ++pass) {
      for (const char* name : {"big.hls", "big_inc.hls"}) {
        std::ifstream in(w.dir / name, std::ios::binary);
        std::string line;
        while (std::getline(in, line)) ++lines;
      }
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(w.bytes));
  std::filesystem::remove_all(w.dir);
}
BENCHMARK(BM_GetlineTwice)->Arg(2000)->Arg(500)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The two limits as ratios, taken in one loop that alternates the three runs: each round's
// ratios come from runs made side by side, so a machine whose speed drifts affects both sides
// alike, and the median of the rounds is reported (with the best times of each run).
double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double GetlineTwice(const Workspace& w) {
  auto start = std::chrono::steady_clock::now();
  std::size_t lines = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (const char* name : {"big.hls", "big_inc.hls"}) {
      std::ifstream in(w.dir / name, std::ios::binary);
      std::string line;
      while (std::getline(in, line)) ++lines;
    }
  }
  benchmark::DoNotOptimize(lines);
  return Seconds(start);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void BM_Ratios(benchmark::State& state) {
  Workspace full = Prepare(2000);
  Workspace quarter = Prepare(500);
  double bestGetline = 1e9, bestFull = 1e9, bestQuarter = 1e9;
  std::vector<double> vsGetline, ofFull;
  for (auto _ : state) {
    for (int round = 0; round < 31; ++round) {
      const double getline = GetlineTwice(full);
      auto start = std::chrono::steady_clock::now();
      if (!CompileIn(full)) state.SkipWithError("compile failed");
      const double compile = Seconds(start);
      start = std::chrono::steady_clock::now();
      if (!CompileIn(quarter)) state.SkipWithError("compile failed");
      const double small = Seconds(start);
      vsGetline.push_back(compile / getline);
      ofFull.push_back(small / compile);
      bestGetline = std::min(bestGetline, getline);
      bestFull = std::min(bestFull, compile);
      bestQuarter = std::min(bestQuarter, small);
    }
  }
  state.counters["getlineMs"] = bestGetline * 1e3;
  state.counters["compileMs"] = bestFull * 1e3;
  state.counters["quarterMs"] = bestQuarter * 1e3;
  state.counters["compileVsGetline"] = Median(vsGetline);  // limit 5
  state.counters["quarterOfFull"] = Median(ofFull);        // limit 0.28
  std::filesystem::remove_all(full.dir);
  std::filesystem::remove_all(quarter.dir);
}
BENCHMARK(BM_Ratios)->Iterations(1)->Unit(benchmark::kMillisecond);

// Peak memory of one full-size compile, measured in a child process that does nothing else.
void BM_CompilePeakMemory(benchmark::State& state) {
  Workspace w = Prepare(2000);
  double peakMiB = 0;
  for (auto _ : state) {
    pid_t child = ::fork();
    if (child == 0) {
      struct rusage before {};
      ::getrusage(RUSAGE_SELF, &before);
      bool ok = CompileIn(w);
      struct rusage after {};
      ::getrusage(RUSAGE_SELF, &after);
      std::ofstream(w.dir / "peak.txt") << after.ru_maxrss;
      ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    std::ifstream in(w.dir / "peak.txt");
    long kib = 0;
    in >> kib;
    peakMiB = static_cast<double>(kib) / 1024.0;
  }
  state.counters["peakMiB"] = peakMiB;
  std::filesystem::remove_all(w.dir);
}
BENCHMARK(BM_CompilePeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--write-source") {
    std::string main, include;
    MakeSource(2000, main, include);
    std::filesystem::create_directories(argv[2]);
    std::ofstream(std::filesystem::path(argv[2]) / "big.hls", std::ios::binary) << main;
    std::ofstream(std::filesystem::path(argv[2]) / "big_inc.hls", std::ios::binary) << include;
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
