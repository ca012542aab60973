// Decompile speed of compiled help files of 250 to 2000 full pages (the largest about 10 MB of
// source) against the compile of the same source, and its growth as the file doubles.
// BM_DecompilerRatios gives the two limits as ratios (growthPerDoubling at most 2.2, the worst
// of the three doublings; decompileVsCompile at most 5, at 2000 pages): medians of rounds that
// run everything side by side.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "compiler/compile.h"
#include "compiler/compiler.h"
#include "compiler/decompiler.h"

namespace {

constexpr int categories = 20;
constexpr std::array<int, 4> sizes = {250, 500, 1000, 2000};  // pages

// One full line of 78 visible characters: links of several kinds, a command link with a hidden
// argument, colour changes, runs of equal characters, a tilde and a "!!(" through memories.
std::string Line(int page, int line) {
  const int target = (page + line) % categories + 1;
  std::string out =
      "~(C" + std::to_string(target) + "," + std::to_string(line % 9 + 1) +
      ")Link~ ~C(14,15)colour~C(0) ====== ~(SPECIAL,246)[echo a hidden command that runs " +
      "in the command processor for the page " + std::to_string(page) +
      "]Run~ ~(C1+)Keep~ a !!(T) and !!(B)!(x) ";
  const std::string filler = "words of text that fill the line to the full width of the window";
  // Visible so far: Link, colour, ======, Run, Keep and the text around them.
  const std::size_t visible = 4 + 1 + 6 + 1 + 6 + 1 + 3 + 1 + 4 + 1 + 15 + 1;
  out += filler.substr(0, 78 - visible - 2);
  return out;
}

std::string Source(int pages) {
  std::string s = "!!T=\"~\"\r\n!!B=\"!\"\r\n";
  const int perCategory = pages / categories;
  for (int c = 1; c <= categories; ++c) {
    for (int p = 1; p <= perCategory; ++p) {
      if (p == 1) {
        s += "!CATEGORY=C" + std::to_string(c) + " \"Category " + std::to_string(c) +
             "\" DISPLAY=A\r\n";
      } else {
        s += "!PAGE " + std::to_string(p) + " \"Page " + std::to_string(p) + "\"\r\n";
      }
      if (p % 7 == 0) s += "!WINDOW 3 1 78 25\r\n";
      if (p % 7 == 1) s += "!WINDOW 1 1 80 25\r\n";
      if (p % 5 == 0) s += "!DELAY 400\r\n";
      for (int l = 0; l < 23; ++l) {
        if (l == 11 && p % 3 == 0) s += "!OVERLAY\r\n";
        s += Line(c * 1000 + p, l) + "\r\n";
      }
    }
  }
  return s;
}

struct Workspace {
  std::filesystem::path dir;
  std::string compiled;  // the compiled file
};

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool CompileIn(const Workspace& w) {
  compiler::CompileRequest request;
  request.mainSource = (w.dir / "big.hls").string();
  const compiler::CompileResult result = compiler::Compile(request);
  if (!result.ok) std::fprintf(stderr, "compile failed: %s\n", result.error.message.c_str());
  return result.ok;
}

Workspace Prepare(int pages) {
  Workspace w;
  w.dir = std::filesystem::temp_directory_path() /
          ("corvil-decompiler-bench-" + std::to_string(pages) + "-" + std::to_string(::getpid()));
  std::filesystem::create_directories(w.dir);
  std::ofstream(w.dir / "big.hls", std::ios::binary) << Source(pages);
  if (CompileIn(w)) w.compiled = ReadFile(w.dir / "big.hlp");
  return w;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// One decompile; false (and the first problem on stderr) when the file does not come back
// whole.
bool Decompile(const Workspace& w) {
  const compiler::DecompileResult result = compiler::DecompileHelpFile(w.compiled);
  benchmark::DoNotOptimize(result.source.data());
  if (!result.problems.empty()) std::fprintf(stderr, "%s\n", result.problems[0].what.c_str());
  return result.helpFile && result.problems.empty();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void BM_Decompile(benchmark::State& state) {
  const Workspace w = Prepare(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    if (!Decompile(w)) {
      state.SkipWithError("the file does not come back whole");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(w.compiled.size()));
  state.counters["fileMB"] = static_cast<double>(w.compiled.size()) / 1e6;
  std::filesystem::remove_all(w.dir);
}
BENCHMARK(BM_Decompile)->Arg(2000)->Arg(250)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Each round decompiles every size and compiles the largest, one after the other; the ratios of
// each round come from runs made side by side, and the median of the rounds is reported.
void BM_DecompilerRatios(benchmark::State& state) {
  std::vector<Workspace> spaces;
  spaces.reserve(sizes.size());
  for (int pages : sizes) spaces.push_back(Prepare(pages));
  std::array<std::vector<double>, sizes.size() - 1> growth;
  std::vector<double> vsCompile;
  double bestDecompile = 1e9, bestCompile = 1e9;
  for (auto _ : state) {
    for (int round = 0; round < 7; ++round) {
      std::array<double, sizes.size()> times{};
      for (std::size_t i = 0; i < spaces.size(); ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!Decompile(spaces[i])) state.SkipWithError("the file does not come back whole");
        times[i] = Seconds(start);
      }
      const auto start = std::chrono::steady_clock::now();
      if (!CompileIn(spaces.back())) state.SkipWithError("compile failed");
      const double compile = Seconds(start);
      for (std::size_t i = 0; i + 1 < times.size(); ++i)
        growth[i].push_back(times[i + 1] / times[i]);
      vsCompile.push_back(times.back() / compile);
      bestDecompile = std::min(bestDecompile, times.back());
      bestCompile = std::min(bestCompile, compile);
    }
  }
  double worstGrowth = 0;
  for (std::size_t i = 0; i < growth.size(); ++i) {
    const double g = Median(growth[i]);
    state.counters["growth" + std::to_string(sizes[i + 1])] = g;
    worstGrowth = std::max(worstGrowth, g);
  }
  state.counters["sourceMB"] =
      static_cast<double>(std::filesystem::file_size(spaces.back().dir / "big.hls")) / 1e6;
  state.counters["decompileMs"] = bestDecompile * 1e3;
  state.counters["compileMs"] = bestCompile * 1e3;
  state.counters["growthPerDoubling"] = worstGrowth;         // limit 2.2
  state.counters["decompileVsCompile"] = Median(vsCompile);  // limit 5
  for (const Workspace& w : spaces) std::filesystem::remove_all(w.dir);
}
BENCHMARK(BM_DecompilerRatios)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
