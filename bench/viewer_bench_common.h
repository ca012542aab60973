// Shared pieces of the viewer benchmarks: a large compiled help file written on demand, the
// engine opened on it under the script front end, and a reporter that keeps each benchmark's
// times so that a program can print the ratio of two of them.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "console/screen.h"
#include "platform/platform.h"
#include "viewer/help_format.h"
#include "viewer/search.h"
#include "viewer/viewer.h"

namespace viewerbench {

constexpr int benchPages = 2000;
constexpr int linesPerBenchPage = 64;  // 64 lines of 76 characters: about 4,900 body bytes

// The text of one line of page p: lower-case words of the letters a..y (never a z, so a search
// for "zzzz" has no hit anywhere).
inline std::string BenchLine(int p, int line) {
  std::string text;
  uint32_t seed = static_cast<uint32_t>(p * 7919 + line * 104729 + 1);
  while (text.size() < 76) {
    seed = seed * 1103515245u + 12345u;
    int length = 2 + static_cast<int>((seed >> 16) % 8);
    for (int i = 0; i < length && text.size() < 76; ++i) {
      seed = seed * 1103515245u + 12345u;
      text.push_back(static_cast<char>('a' + (seed >> 16) % 25));
    }
    if (text.size() < 76) text.push_back(' ');
  }
  return text;
}

// Ends a compiled file whose page records (at offsets) follow the header space: one category
// named name that holds every page, then the page index, then the header written in front.
inline void FinishOneCategoryFile(std::string& out, const std::vector<uint32_t>& offsets,
                                  std::string_view name) {
  viewer::HelpFileHeader header;
  header.categoryCount = 1;
  header.pageCount = static_cast<uint16_t>(offsets.size());
  header.categoryTableOffset = static_cast<uint32_t>(out.size());
  viewer::FirstPageTable firstPage{};
  viewer::CategoryNameTable names{};
  firstPage[1] = 1;
  names[1].Assign(name);
  viewer::AppendCategoryTable(out, firstPage, 1, names, 1);
  header.pageIndexOffset = static_cast<uint32_t>(out.size());
  for (uint32_t offset : offsets) viewer::AppendU32(out, offset);
  uint8_t bytes[viewer::headerSize];
  viewer::EncodeHelpFileHeader(header, bytes);
  out.replace(0, viewer::headerSize, reinterpret_cast<const char*>(bytes), viewer::headerSize);
}

// A compiled file of 2000 pages in one category, laid out as the compiler lays it out.
inline std::string BuildBenchFile() {
  std::string out(viewer::firstRecordOffset, '\0');
  std::vector<uint32_t> offsets;
  for (int p = 1; p <= benchPages; ++p) {
    offsets.push_back(static_cast<uint32_t>(out.size()));
    out.push_back('\0');  // no reveal effect
    out += "Page " + std::to_string(p);
    for (int line = 1; line <= linesPerBenchPage; ++line) {
      out.push_back('\r');
      out += BenchLine(p, line);
    }
    out += std::string("\0\0\0", 3);  // the final StageEnd
    viewer::AppendPageAttributes(out, viewer::defaultPageAttributes);
  }
  FinishOneCategoryFile(out, offsets, "BENCH");
  return out;
}

inline bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// A temporary directory holding the bench file; removed at exit.
struct BenchFile {
  std::string dir, path;
  std::vector<std::string> others;   // further files written into dir
  std::vector<uint32_t> start, end;  // record of page p at index p - 1
};

inline BenchFile benchFile;
inline BenchFile& TheBenchFile() {
  return benchFile;
}

inline void RemoveBenchFile() {
  BenchFile& f = TheBenchFile();
  if (!f.path.empty()) std::remove(f.path.c_str());
  for (const std::string& other : f.others) std::remove(other.c_str());
  if (!f.dir.empty()) rmdir(f.dir.c_str());
}

// Writes the bench file and notes where each record lies.
inline bool MakeBenchFile() {
  BenchFile& f = TheBenchFile();
  char dir[] = "/tmp/corvil-bench-XXXXXX";
  if (mkdtemp(dir) == nullptr) return false;
  f.dir = dir;
  f.path = f.dir + "/bench.hlp";
  std::string bytes = BuildBenchFile();
  if (!WriteWholeFile(f.path, bytes)) return false;
  std::atexit(RemoveBenchFile);
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
  uint32_t tableOffset = viewer::GetU32(b + 10), indexOffset = viewer::GetU32(b + 14);
  for (int p = 0; p < benchPages; ++p) {
    f.start.push_back(viewer::GetU32(b + indexOffset + 4 * static_cast<uint32_t>(p)));
  }
  for (int p = 0; p < benchPages; ++p) {
    f.end.push_back(p + 1 < benchPages ? f.start[static_cast<std::size_t>(p + 1)] : tableOffset);
  }
  return true;
}

// The engine on the bench file under the script front end (every read answers Esc).
inline bool OpenEngineOnBenchFile() {
  std::string error;
  if (!platform::StartScript("", platform::ScriptEnd::ReturnEsc, error)) return false;
  console::ResetConsole();
  viewer::ResetViewer();
  std::string name = "C:" + TheBenchFile().path;
  viewer::OpenHelpFile(name);
  return viewer::Engine().helpFileOpen;
}

// One full SearchForward per iteration from page 1 of the bench file, for a text that no page
// holds.
inline void SearchWithoutHit(benchmark::State& state) {
  viewer::ViewerEngine& e = viewer::Engine();
  for (auto _ : state) {
    e.currentPage = 1;
    e.navigation.currentCategory = 1;
    e.searchText.Assign("zzzz");
    viewer::SearchForward();
    if (e.readError || e.currentPage != 1) state.SkipWithError("the search failed or hit");
  }
}

// Keeps the CPU time per iteration of each run by name (the median for repetitions).
class KeepingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      std::string name = run.benchmark_name();
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians[run.run_name.function_name] = run.GetAdjustedCPUTime();
      } else if (run.run_type == Run::RT_Iteration) {
        times[run.run_name.function_name] = run.GetAdjustedCPUTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  double Time(const std::string& name) const {
    auto m = medians.find(name);
    if (m != medians.end()) return m->second;
    auto t = times.find(name);
    return t == times.end() ? 0.0 : t->second;
  }
  std::map<std::string, double> times, medians;
};

// Writes the bench file, opens the engine on it and runs the benchmarks the command line names,
// keeping their times in reporter. False, with a message, when the file cannot be set up.
inline bool RunOnBenchFile(int& argc, char** argv, KeepingReporter& reporter) {
  if (!MakeBenchFile() || !OpenEngineOnBenchFile()) {
    std::fprintf(stderr, "cannot set up the bench file\n");
    return false;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  return true;
}

}  // namespace viewerbench
