// Runs a program in an 80 x 25 pseudo-terminal, types keys into it and counts what it writes
// back after the measured keys, sorted into glyphs, cursor moves, colour codes and the rest.
// Usage: pty_keys SETUP MEASURE -- PROGRAM [ARGUMENTS...]
// SETUP and MEASURE are keys separated by '|', each sent once the program has gone quiet after
// the one before; \e, \r, \n, \t, \\, \| and \xHH stand for those bytes.
// Prints: bytes=N glyphs=N moves=N colours=N other=N reads=N first_us=N ms=T: first_us is the
// microseconds from the start of the program to the last byte of its first frame (what it wrote
// before it first went quiet); T the milliseconds from writing the last measured key to the end
// of the program's first burst of output after it (the last read before 30 ms without output),
// how long that key took to show.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Keys(const char* text) {
  std::vector<std::string> keys(1);
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '|') {
      keys.emplace_back();
      continue;
    }
    if (*p != '\\' || p[1] == '\0') {
      keys.back().push_back(*p);
      continue;
    }
    ++p;
    switch (*p) {
      case 'e':
        keys.back().push_back('\x1b');
        break;
      case 'r':
        keys.back().push_back('\r');
        break;
      case 'n':
        keys.back().push_back('\n');
        break;
      case 't':
        keys.back().push_back('\t');
        break;
      case 'x': {
        const char digits[3] = {p[1], p[1] != '\0' ? p[2] : '\0', '\0'};
        keys.back().push_back(static_cast<char>(std::strtol(digits, nullptr, 16)));
        p += 2;
        break;
      }
      default:
        keys.back().push_back(*p);
        break;
    }
  }
  if (keys.size() == 1 && keys[0].empty()) keys.clear();
  return keys;
}

long long NowUs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000LL + t.tv_nsec / 1000;
}

long long NowMs() {
  return NowUs() / 1000;
}

struct Counts {
  std::size_t bytes = 0, glyphs = 0, moves = 0, colours = 0, other = 0, reads = 0;
};

// Reads until the program has written nothing for quietMs (at most limitMs in all); lastUs is
// when the last bytes came, burstUs when the last bytes before the first pause of 30 ms came.
std::string Settle(int fd, int quietMs, int limitMs, std::size_t& reads,
                   long long* lastUs = nullptr, long long* burstUs = nullptr) {
  std::string got;
  const long long end = NowMs() + limitMs;
  long long previous = 0;
  bool burstOver = false;
  while (NowMs() < end) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, quietMs) <= 0) break;
    char buffer[65536];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
    ++reads;
    const long long now = NowUs();
    if (previous > 0 && now - previous >= 30000) burstOver = true;
    if (burstUs != nullptr && !burstOver) *burstUs = now;
    previous = now;
    if (lastUs != nullptr) *lastUs = now;
  }
  return got;
}

// Sorts output bytes: CSI and ESC sequences by their final byte (m colour; H f G d A B C D and
// CR, LF, BS moves), other control bytes as the rest, everything else as glyph bytes.
void Classify(const std::string& s, Counts& c) {
  c.bytes += s.size();
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b == 0x1b && i + 1 < s.size() && s[i + 1] == '[') {
      std::size_t j = i + 2;
      while (j < s.size() &&
             (static_cast<unsigned char>(s[j]) < 0x40 || static_cast<unsigned char>(s[j]) > 0x7e)) {
        ++j;
      }
      const char final = j < s.size() ? s[j] : '\0';
      const std::size_t length = j - i + 1;
      if (final == 'm') {
        c.colours += length;
      } else if (std::strchr("HfGdABCD", final) != nullptr && final != '\0') {
        c.moves += length;
      } else {
        c.other += length;
      }
      i = j + 1;
    } else if (b == 0x1b) {
      c.other += 2;
      i += 2;
    } else if (b == '\r' || b == '\n' || b == '\b') {
      ++c.moves;
      ++i;
    } else if (b < 0x20 || b == 0x7f) {
      ++c.other;
      ++i;
    } else {
      ++c.glyphs;
      ++i;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || std::strcmp(argv[3], "--") != 0) {
    std::fprintf(stderr, "usage: pty_keys SETUP MEASURE -- PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
  const std::vector<std::string> setup = Keys(argv[1]);
  const std::vector<std::string> measure = Keys(argv[2]);
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  const long long startUs = NowUs();
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) {
    std::perror("forkpty");
    return 2;
  }
  if (child == 0) {
    setenv("TERM", "xterm-256color", 1);
    execvp(argv[4], argv + 4);
    std::perror(argv[4]);
    _exit(127);
  }
  constexpr int quietMs = 400;
  std::size_t reads = 0;
  long long firstUs = startUs;
  Settle(master, 1000, 8000, reads, &firstUs);
  for (const std::string& key : setup) {
    if (write(master, key.data(), key.size()) < 0) break;
    Settle(master, quietMs, 5000, reads);
  }
  Counts counts;
  long long sentUs = 0, shownUs = 0;
  for (const std::string& key : measure) {
    sentUs = NowUs();
    shownUs = sentUs;
    if (write(master, key.data(), key.size()) < 0) break;
    const std::string got = Settle(master, quietMs, 5000, counts.reads, nullptr, &shownUs);
    if (std::getenv("PTY_KEYS_TRACE") != nullptr) std::fwrite(got.data(), 1, got.size(), stderr);
    Classify(got, counts);
  }
  kill(child, SIGTERM);
  Settle(master, 100, 1000, reads);
  if (waitpid(child, nullptr, WNOHANG) == 0) {  // an editor in the middle of an insert stays
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  std::printf(
      "bytes=%zu glyphs=%zu moves=%zu colours=%zu other=%zu reads=%zu first_us=%lld ms=%.3f\n",
      counts.bytes, counts.glyphs, counts.moves, counts.colours, counts.other, counts.reads,
      firstUs - startUs, static_cast<double>(shownUs - sentUs) / 1e3);
  return 0;
}
