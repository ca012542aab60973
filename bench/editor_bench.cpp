// How the editor's cost grows with its text: typing 5,000 characters and replacing every "a" by
// "bb" in texts of 7, 14, 28 and 56 KB, and a sound-alike search and a same-length replace in
// texts of 5 to 40 KB, with the growth per doubling; a replace-all, a load, a
// save and a find against plain passes over the same bytes; and the bytes a terminal is sent for
// a typed character, a deleted line and a page down.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "platform/platform.h"
#include "platform/terminal/screen_writer.h"

namespace {

editor::EditorControl control;
std::vector<uint8_t> exitKeys;

const std::vector<uint8_t>& ExitKeys() {
  if (exitKeys.empty()) exitKeys = {2, 11, 17, 2, 11, 19, 1, 27, 0};
  return exitKeys;
}

void Setup() {
  std::string error;
  if (!platform::StartScript("", platform::ScriptEnd::ReturnEsc, error)) std::abort();
  if (control.workBlock == nullptr &&
      editor::InitEditor(control, editor::workBlockBytes, 1, 1, 80, 24, 255, 3, ".HLS",
                         ExitKeys().data(), nullptr) != editor::InitResult::Ok) {
    std::abort();
  }
}

// Prose-like lines of about 60 characters in which about one byte in a hundred is an "a", so
// that replacing every "a" by "bb" still fits in the capacity at 56 KB.
std::string MakeText(std::size_t bytes) {
  static const char* words[] = {"help",  "pick",  "link",   "window", "colour", "border",
                                "topic", "index", "screen", "text",   "file",   "key"};
  std::string text;
  std::size_t column = 0, n = 0;
  while (text.size() < bytes) {
    std::string w = words[n++ % 12];
    if (n % 14 == 0) w += "a";
    text += w;
    column += w.size();
    if (column > 60) {
      text += "\r\n";
      column = 0;
    } else {
      text += ' ';
      ++column;
    }
  }
  text.resize(bytes);
  return text;
}

void LoadTextBytes(const std::string& text, uint16_t cursor) {
  std::memcpy(control.textStart, text.data(), text.size());
  control.textLength = static_cast<uint16_t>(text.size());
  control.textStart[control.textLength] = 0;
  editor::ResetEditor(control);
  control.cursorOffset = cursor;
  control.stateFlags = 3;
}

// Runs keys through edit runs of at most 200 queued keys each; a trailing Esc ends each run.
void Feed(const std::string& keys) {
  for (std::size_t at = 0; at < keys.size(); at += 200) {
    std::string chunk = keys.substr(at, 200);
    chunk += '\x1B';
    (void)editor::EditText(control, chunk);
  }
}

std::string TypingKeys() {
  std::string keys;
  for (int line = 0; line < 100; ++line) {
    keys += std::string(49, static_cast<char>('a' + line % 26));
    keys += '\r';
  }
  return keys;
}

const std::string replaceKeys = std::string("\x11\x01") + "a\rbb\rgn\r";

std::string SinglePass(const std::string& text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char c : text) {
    if (c == 'a') {
      out += "bb";
    } else {
      out += c;
    }
  }
  return out;
}

// Kilobytes of 1,000 bytes: 56 KB and its replacements stay below the capacity and above the
// 500 bytes at which every change warns.
constexpr std::size_t sizes[] = {7000, 14000, 28000, 56000};

void BM_Type5000(benchmark::State& state) {
  Setup();
  const std::string text = MakeText(static_cast<std::size_t>(state.range(0)));
  const std::string keys = TypingKeys();
  for (auto _ : state) {
    LoadTextBytes(text, static_cast<uint16_t>(text.size() / 2));
    Feed(keys);
  }
}
BENCHMARK(BM_Type5000)
    ->Arg(7000)
    ->Arg(14000)
    ->Arg(28000)
    ->Arg(56000)
    ->Unit(benchmark::kMillisecond);

void BM_ReplaceAll(benchmark::State& state) {
  Setup();
  const std::string text = MakeText(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    LoadTextBytes(text, 0);
    Feed(replaceKeys);
  }
}
BENCHMARK(BM_ReplaceAll)
    ->Arg(7000)
    ->Arg(14000)
    ->Arg(28000)
    ->Arg(56000)
    ->Unit(benchmark::kMicrosecond);

// A replace through the whole text that asks at every match, answered Y each time from a key
// script: each match costs its distance from the one before, so the time grows with the text.
void BM_AskedReplaceAll(benchmark::State& state) {
  Setup();
  const std::string text = MakeText(static_cast<std::size_t>(state.range(0)));
  const std::string answers(static_cast<std::size_t>(std::count(text.begin(), text.end(), 'a')),
                            'y');
  const std::string keys = std::string("\x11\x01") + "a\rbb\rg\r\x1B";
  for (auto _ : state) {
    state.PauseTiming();
    std::string error;
    if (!platform::StartScript(answers, platform::ScriptEnd::ReturnEsc, error)) std::abort();
    LoadTextBytes(text, 0);
    state.ResumeTiming();
    benchmark::DoNotOptimize(editor::EditText(control, keys));
  }
}
BENCHMARK(BM_AskedReplaceAll)
    ->Arg(7000)
    ->Arg(14000)
    ->Arg(28000)
    ->Arg(56000)
    ->Unit(benchmark::kMicrosecond);

void BM_SinglePassReplace(benchmark::State& state) {
  const std::string text = MakeText(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(SinglePass(text));
}
BENCHMARK(BM_SinglePassReplace)->Arg(56000)->Unit(benchmark::kMicrosecond);

// One edit run over a 57,000-byte text with the cursor at its start: without a command, and
// with a find that runs over the whole text without a match.
void EditRunBench(benchmark::State& state, const std::string& keys) {
  Setup();
  LoadTextBytes(MakeText(57000), 0);
  for (auto _ : state) {
    control.cursorOffset = 0;
    benchmark::DoNotOptimize(editor::EditText(control, keys));
  }
}
void BM_EmptyEditRun(benchmark::State& state) {
  EditRunBench(state, "\x1B");
}
BENCHMARK(BM_EmptyEditRun)->Unit(benchmark::kMicrosecond);
void BM_FindNotFound(benchmark::State& state) {
  EditRunBench(state, std::string("\x11\x06") + "zzz\r\r\x1B\x1B");
}
BENCHMARK(BM_FindNotFound)->Unit(benchmark::kMicrosecond);

// Seconds per run of fn, over at least 0.2 s.
double Time(const std::function<void()>& fn) {
  using clock = std::chrono::steady_clock;
  fn();
  long runs = 0;
  const auto start = clock::now();
  double elapsed = 0;
  do {
    fn();
    ++runs;
    elapsed = std::chrono::duration<double>(clock::now() - start).count();
  } while (elapsed < 0.2);
  return elapsed / static_cast<double>(runs);
}

// The best time of each function over rounds that take them in turn, so that a slow moment of
// the machine does not fall on one size alone.
std::vector<double> Interleaved(const std::vector<std::function<void()>>& fns, int rounds) {
  std::vector<double> best(fns.size(), 1e9);
  for (int r = 0; r < rounds; ++r) {
    for (std::size_t i = 0; i < fns.size(); ++i) best[i] = std::min(best[i], Time(fns[i]));
  }
  return best;
}

// Terminal bytes for one command: the frame before and after through the diffing writer;
// scrolls the command makes are given as the platform forwards them to the writer.
struct ScrollNote {
  int x1, y1, x2, y2, lines;
};
std::size_t TerminalBytes(const std::string& text, uint16_t cursor, const std::string& keys,
                          const std::vector<ScrollNote>& scrolls) {
  LoadTextBytes(text, cursor);
  (void)editor::EditText(control, "\x1B");
  platform::ScreenWriter writer;
  platform::ResetScreenWriter(writer, platform::ColourMode::Ansi16);
  std::string out;
  platform::ScreenImage image;
  image.cells = platform::VideoMemory();
  int column = 1, row = 1;
  platform::GetCursor(column, row);
  image.cursorColumn = column;
  image.cursorRow = row;
  platform::WriteFrame(writer, image, out);
  (void)editor::EditText(control, keys + "\x1B");
  out.clear();
  for (const ScrollNote& s : scrolls)
    platform::WriteScroll(writer, s.x1, s.y1, s.x2, s.y2, s.lines, out);
  platform::GetCursor(column, row);
  image.cursorColumn = column;
  image.cursorRow = row;
  platform::WriteFrame(writer, image, out);
  return out.size();
}

void Summary() {
  Setup();
  std::printf("\n== growth per doubling (7, 14, 28, 56 KB)\n");
  const std::string typing = TypingKeys();
  double previousType = 0, previousReplace = 0;
  for (std::size_t size : sizes) {
    const std::string text = MakeText(size);
    const double type = Time([&] {
      LoadTextBytes(text, static_cast<uint16_t>(text.size() / 2));
      Feed(typing);
    });
    const double replace = Time([&] {
      LoadTextBytes(text, 0);
      Feed(replaceKeys);
    });
    std::printf("%3zu KB  type 5000: %8.3f ms", size / 1000, type * 1e3);
    if (previousType > 0) std::printf(" (x%.2f)", type / previousType);
    std::printf("   replace a by bb, GN: %8.3f ms", replace * 1e3);
    if (previousReplace > 0) std::printf(" (x%.2f)", replace / previousReplace);
    std::printf("\n");
    previousType = type;
    previousReplace = replace;
  }

  // The sound-alike search on a text where every candidate starts a long run of letters it
  // skips, against the text's size.
  std::printf("\n== growth per doubling (5, 10, 20, 40 KB; best of 5 rounds taken in turn)\n");
  const std::string soundKeys = std::string("\x11\x06") + "bc\rs\r\x1B\x1B";
  std::vector<std::string> babas;
  std::vector<std::function<void()>> sounds;
  for (std::size_t size : {5000u, 10000u, 20000u, 40000u}) {
    std::string baba;
    while (baba.size() < size) baba += "ba";
    babas.push_back(baba);
  }
  sounds.reserve(babas.size());
  for (const std::string& baba : babas) {
    sounds.emplace_back([&] {
      LoadTextBytes(baba, 0);
      (void)editor::EditText(control, soundKeys);
    });
  }
  const std::vector<double> sound = Interleaved(sounds, 5);
  for (std::size_t i = 0; i < sound.size(); ++i) {
    std::printf("%3zu KB  find bc with S on baba...: %9.3f ms", babas[i].size() / 1000,
                sound[i] * 1e3);
    if (i > 0) std::printf(" (x%.2f)", sound[i] / sound[i - 1]);
    std::printf("\n");
  }

  // Replacing without asking where one byte in 16 is an "a": 188 to 3008 matches, growing the
  // text (a by aaaa) and keeping its length (a by b).
  std::printf("\n== growth per doubling of the matches (one in 16 bytes; best of 5 rounds)\n");
  const std::string growKeys = std::string("\x11\x01") + "a\raaaa\rgn\r";
  const std::string sameKeys = std::string("\x11\x01") + "a\rb\rgn\r";
  std::vector<std::string> texts;
  for (std::size_t matches : {188u, 376u, 752u, 1504u, 3008u}) {
    std::string text;
    for (std::size_t i = 0; i < matches; ++i)
      text += i % 4 == 3 ? "topic link a\r\n" : "help pick a key ";
    texts.push_back(text);
  }
  std::vector<std::function<void()>> replaces;
  replaces.reserve(texts.size() * 2);
  for (const std::string& text : texts) {
    for (const std::string* keys : {&growKeys, &sameKeys}) {
      replaces.emplace_back([&text, keys] {
        LoadTextBytes(text, 0);
        Feed(*keys);
      });
    }
  }
  const std::vector<double> replaced = Interleaved(replaces, 5);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const double grow = replaced[2 * i], same = replaced[2 * i + 1];
    std::printf("%4zu matches  a by aaaa: %8.3f ms", std::size_t{188} << i, grow * 1e3);
    if (i > 0) std::printf(" (x%.2f)", grow / replaced[2 * i - 2]);
    std::printf("   a by b: %8.3f ms", same * 1e3);
    if (i > 0) std::printf(" (x%.2f)", same / replaced[2 * i - 1]);
    std::printf("\n");
  }

  // A text near the capacity: 57,000 bytes, with room left for the replacements.
  const std::string full = MakeText(57000);
  const double pass = Time([&] { benchmark::DoNotOptimize(SinglePass(full)); });
  const double replaceAll = Time([&] {
    LoadTextBytes(full, 0);
    Feed(replaceKeys);
  });
  std::vector<char> copy(full.size());
  const double memcpyTime = Time([&] {
    std::memcpy(copy.data(), full.data(), full.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  });
  const double loadOnly = Time([&] { LoadTextBytes(full, 0); });
  std::printf("\n== against plain passes over 57,000 bytes\n");
  std::printf("replace-all GN: %.1f us = %.1f x the single pass (%.1f us)\n", replaceAll * 1e6,
              replaceAll / pass, pass * 1e6);

  // Load and save on a memory file system, where the flush costs nothing.
  const std::string dir = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
  const std::string host = dir + "/corvil-editor-bench-" + std::to_string(::getpid()) + ".hls";
  {
    std::FILE* f = std::fopen(host.c_str(), "wb");
    std::fwrite(full.data(), 1, full.size(), f);
    std::fclose(f);
  }
  const std::string dosName = platform::DosPath(host);
  const double load = Time([&] { (void)editor::LoadText(control, dosName); });
  const double save = Time([&] { (void)editor::SaveText(control, false); });
  const double openClose = Time([&] {
    platform::FileHandle h = platform::noFile;
    if (platform::OpenFile(dosName, platform::OpenMode::Read, h) == platform::DosError::Ok) {
      (void)platform::CloseFile(h);
    }
  });
  LoadTextBytes(full, 0);
  const std::string findKeys = std::string("\x11\x06") + "zzz\r\r";
  const double find = Time([&] {
    control.cursorOffset = 0;
    (void)editor::EditText(control, findKeys + "\x1B\x1B");
  });
  const double emptyRun = Time([&] {
    control.cursorOffset = 0;
    (void)editor::EditText(control, "\x1B");
  });
  std::filesystem::remove(host);
  std::printf("memcpy of the text: %.2f us (copying it into the work block: %.2f us)\n",
              memcpyTime * 1e6, loadOnly * 1e6);
  std::printf("platform open and close of the same DOS name: %.1f us\n", openClose * 1e6);
  std::printf("load: %.1f us = %.1f x memcpy\n", load * 1e6, load / memcpyTime);
  std::printf("save (%s, flush free): %.1f us = %.1f x memcpy\n", dir.c_str(), save * 1e6,
              save / memcpyTime);
  std::printf(
      "find, not found, whole text: %.1f us = %.1f x memcpy (an edit run without a "
      "command: %.1f us)\n",
      find * 1e6, find / memcpyTime, emptyRun * 1e6);

  // Terminal bytes in an 80 x 25 pane, the editor on rows 1 to 24.
  std::string page;
  for (int i = 0; i < 200; ++i) {
    page += "This is line " + std::to_string(i) + " of a help source with some words.\r\n";
  }
  const uint16_t mid = static_cast<uint16_t>(page.find("line 10 ") + 5);
  const std::size_t typed = TerminalBytes(page, mid, "x", {});
  // ^Y on row 10 of the window (screen row 11): rows 11 to 24 move up one.
  const uint16_t lineTen = static_cast<uint16_t>(page.find("This is line 9 "));
  const std::size_t deleted = TerminalBytes(page, lineTen, "\x19", {{1, 11, 80, 24, 1}});
  const std::size_t pageDown = TerminalBytes(page, 0, "\x03", {});
  std::size_t pageText = 0;
  {
    const std::size_t from = page.find("This is line 22 ");
    const std::size_t to = page.find("This is line 45 ");
    for (std::size_t i = from; i < to; ++i) pageText += page[i] != '\r' && page[i] != '\n';
  }
  std::printf("\n== bytes to the terminal (16 colours)\n");
  std::printf("typed character in mid-line: %zu bytes (at most 84)\n", typed);
  std::printf("deleted line: %zu bytes (at most 127)\n", deleted);
  std::printf("page down: %zu bytes for %zu characters of text = %.2f x (at most 1.15)\n", pageDown,
              pageText, static_cast<double>(pageDown) / static_cast<double>(pageText));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Summary();
  return 0;
}
