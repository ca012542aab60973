// The editor's save (with its .BAK) against the floor of a safe save done by hand with the
// system calls any safe save needs: an exclusive temporary file written and flushed, the old
// file hard-linked as the backup, one rename, a flush of the directory. Both run in turn on the
// on-line help's sources (28 KB, and repeated to 58 KB, about a full editor), in a directory of 3,
// 300 and 3000 other files, on a memory file system where there is one. The ratio save / floor is
// the figure: at most 1.5, and the same whatever the directory holds.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "platform/platform.h"

namespace {

editor::EditorControl control;
std::vector<uint8_t> exitKeys = {2, 11, 17, 2, 11, 19, 1, 27, 0};

// The on-line help's sources, one after the other: real help text; repeated and cut at a line
// end when more bytes are asked for.
std::string HelpText(std::size_t atLeast) {
  const std::filesystem::path examples =
      std::filesystem::path(__FILE__).parent_path().parent_path() / "examples";
  std::string text;
  for (const char* name : {"corvil.hls", "corvil_tool.hls", "corvil_lang.hls", "corvil_ref.hls"}) {
    std::ifstream in(examples / name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    text += bytes.str();
  }
  if (text.empty()) std::abort();
  const std::string once = text;
  while (text.size() < atLeast) text += once;
  if (text.size() > atLeast && atLeast > 0) text.resize(text.rfind('\n', atLeast) + 1);
  return text;
}

// A fresh directory with a lower-case name (so that the path needs no listing to resolve) on a
// memory file system where there is one, holding other files besides notes.hls and notes.bak.
std::string MakeDirectory(int others) {
  const std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
  std::string dir =
      base + "/corvil-save-bench-" + std::to_string(::getpid()) + "-" + std::to_string(others);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directory(dir);
  for (int i = 0; i < others; ++i) {
    std::ofstream(dir + "/Other-File-" + std::to_string(i) + ".Hls") << "x";
  }
  std::ofstream(dir + "/notes.hls") << "old";
  std::ofstream(dir + "/notes.bak") << "older";
  return dir;
}

void Setup(const std::string& dir, const std::string& text) {
  std::string error;
  if (!platform::StartScript("", platform::ScriptEnd::ReturnEsc, error)) std::abort();
  if (control.workBlock == nullptr &&
      editor::InitEditor(control, editor::workBlockBytes, 1, 1, 80, 24, 255, 3, ".HLS",
                         exitKeys.data(), nullptr) != editor::InitResult::Ok) {
    std::abort();
  }
  if (editor::LoadText(control, platform::DosPath(dir) + "\\NOTES.HLS") != editor::LoadResult::Ok) {
    std::abort();
  }
  if (text.size() > control.capacity) std::abort();
  std::memcpy(control.textStart, text.data(), text.size());
  control.textLength = static_cast<uint16_t>(text.size());
}

bool WriteAll(int fd, const std::string& text) {
  return ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

// The floor: what any save that keeps the old text until the new one is on the disk must do.
void FloorSave(const std::string& dir, const std::string& text, int round) {
  const std::string name = dir + "/notes.hls", backup = dir + "/notes.bak";
  const std::string temporary = dir + "/.notes.hls." + std::to_string(round) + ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
  if (fd < 0 || !WriteAll(fd, text) || ::fsync(fd) != 0 || ::close(fd) != 0) std::abort();
  ::unlink(backup.c_str());
  if (::link(name.c_str(), backup.c_str()) != 0) std::abort();
  if (::rename(temporary.c_str(), name.c_str()) != 0) std::abort();
  const int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (d < 0 || ::fsync(d) != 0) std::abort();
  ::close(d);
}

double Seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// The save and the floor in turn, so that both meet the same state of the machine; the time
// reported is the save's, with the floor and the ratio beside it.
void BM_SaveAgainstFloor(benchmark::State& state) {
  const int others = static_cast<int>(state.range(0));
  const std::string text = HelpText(static_cast<std::size_t>(state.range(1)) * 1000);
  const std::string dir = MakeDirectory(others);
  Setup(dir, text);
  double saveTime = 0, floorTime = 0;
  int round = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    FloorSave(dir, text, ++round);
    floorTime += Seconds(start);
    start = std::chrono::steady_clock::now();
    if (editor::SaveText(control, true) != editor::SaveResult::Ok) std::abort();
    const double save = Seconds(start);
    saveTime += save;
    state.SetIterationTime(save);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["bytes"] = static_cast<double>(text.size());
  state.counters["save_us"] = saveTime / n * 1e6;
  state.counters["floor_us"] = floorTime / n * 1e6;
  state.counters["ratio"] = saveTime / floorTime;
  std::filesystem::remove_all(dir);
}
// Arguments: other files in the directory, and the size of the text in thousands of bytes (0:
// the sources as they are; 58 is about a full editor).
BENCHMARK(BM_SaveAgainstFloor)
    ->ArgsProduct({{3, 300, 3000}, {0, 58}})
    ->ArgNames({"files", "kb"})
    ->UseManualTime()
    ->MinTime(0.5);

}  // namespace

BENCHMARK_MAIN();
