// Terminal front end: owns the controlling terminal (raw mode, alternate screen, autowrap off,
// Alt as an Esc prefix), shows video memory through the diffing writer, turns typed bytes into
// PC keys through the key decoder, follows resizes, stops and continues, and hands the terminal
// to child programs in its normal mode.
#include "platform/terminal/terminal.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/codepage.h"
#include "platform/frontend.h"
#include "platform/key_codes.h"
#include "platform/signals.h"

namespace platform {
namespace {

constexpr std::size_t maxQueuedKeys = 256;  // keys read ahead of the program
constexpr std::size_t readBytes = 512;      // at most this much terminal input per read
constexpr uint32_t idleIntervalMs = 100;    // how often an idle wait calls the program back
constexpr const char* mouseOnBytes = "\x1b[?1000h\x1b[?1006h";  // clicks and wheel, SGR form
constexpr const char* mouseOffBytes = "\x1b[?1006l\x1b[?1000l";
constexpr uint64_t doubleClickMs = 400;  // a second click this soon on the same cell
constexpr uint64_t bellGapMs = 100;      // bells closer together than this are dropped

TerminalStats stats;

uint64_t MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

// The text of a video row as UTF-8 glyphs, columns 1..count, with trailing blanks cut when trim.
std::string RowText(const uint8_t* cells, int row, int count, bool trim) {
  const uint8_t* start = cells + (row - 1) * screenColumns * 2;
  int end = count;
  while (trim && end > 0 && (start[(end - 1) * 2] == ' ' || start[(end - 1) * 2] == 0)) --end;
  std::string text;
  for (int c = 0; c < end; ++c) AppendGlyphUtf8(start[c * 2], text);
  return text;
}

bool RowBlank(const uint8_t* cells, int row) {
  return RowText(cells, row, screenColumns, true).empty();
}

// The lines shown while the terminal is too small, word-wrapped to its width.
std::vector<std::string> NoticeLines(int columns, int rows) {
  const std::string text =
      "The terminal is " + std::to_string(columns) + " x " + std::to_string(rows) +
      ". This program needs at least 80 x 25: " + "please make the window larger.";
  std::vector<std::string> lines;
  std::string line;
  std::size_t at = 0;
  const std::size_t width = columns > 0 ? static_cast<std::size_t>(columns) : 1;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(at, end - at);
    at = end + 1;
    while (word.size() > width) {
      if (!line.empty()) lines.push_back(line);
      lines.push_back(word.substr(0, width));
      word.erase(0, width);
      line.clear();
    }
    if (line.empty()) {
      line = word;
    } else if (line.size() + 1 + word.size() <= width) {
      line += " " + word;
    } else {
      lines.push_back(line);
      line = word;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

class TerminalFrontend;
TerminalFrontend* activeTerminal = nullptr;
void ReleaseAtExit();

class TerminalFrontend final : public Frontend {
 public:
  ~TerminalFrontend() override { Release(); }

  bool Open(std::string& error);
  void Release();

  void Present(const ScreenImage& screen) override;
  void NoteScroll(int x1, int y1, int x2, int y2, int lines) override;
  bool Read(KeyCode& key) override;
  bool Waiting(KeyCode& key) override;
  bool Paste(std::string* take) override;
  bool Idle(int32_t timeoutMs, IdleFunction idle, void* context) override;
  bool Sleep(uint32_t ms, bool endOnKey) override;
  void Flush() override;
  uint64_t Milliseconds() override { return MonotonicMs() - startMs_; }
  TimeOfDay Time() override;
  uint8_t ShiftFlags() override;
  void Bell() override;
  bool Monochrome() override { return mode_ == ColourMode::Mono; }
  void SuspendForChild() override;
  void ResumeAfterChild() override;
  void KeepScreen(const ScreenImage& screen) override;
  void Shutdown(int code) override;

 private:
  // Ui: our screen on the alternate screen. Child: a child program has the terminal.
  // AfterChild: back in raw mode but still on the normal screen, where text the program writes
  // below the child's output is shown as lines, until it draws anything else.
  enum class Phase : uint8_t { Ui, Child, AfterChild };

  void Send(std::string_view bytes);
  void SetPhase(Phase phase);
  void SendFrame(std::string& out);
  void ServiceEvents();
  void CheckSize();
  void Redraw();
  void Settle();
  // Reads what the terminal has sent (waiting up to timeoutMs) into the key queue; true when
  // bytes came.
  bool ReadInput(int timeoutMs);
  // How many bytes of input the queue takes now.
  std::size_t InputRoom() const;
  // The key at the front of the queue (a paste's next character as a key).
  DecodedKey FrontKey() const;
  void PopKey();
  bool WaitUntil(uint64_t deadline, bool stopOnKey);
  void ShowAfterChild();
  void ReportMouse(bool on) override;
  std::string ChildRunText() const;
  std::string FreshLine() const;

  int fd_ = -1;
  bool active_ = false;
  termios saved_{};
  termios raw_{};
  ColourMode mode_ = ColourMode::Ansi16;
  bool cursorShapes_ = true;
  bool insertCharacter_ = true;  // the terminal has insert characters
  ScreenWriter writer_;
  KeyDecoder decoder_;
  std::deque<DecodedKey> queue_;
  std::size_t pasteTaken_ = 0;  // characters of the paste at the queue's front read as keys
  std::string pasteOn_;         // the terminal's bracketed-paste switches; empty without
  std::string pasteOff_;
  std::array<uint8_t, videoBytes> cells_{};
  ScreenImage image_;
  std::string pending_;  // scroll bytes that go out with the next frame
  int rows_ = screenRows;
  int columns_ = screenColumns;
  bool tooSmall_ = false;
  std::string align_;    // CORVIL_ALIGN: "center" puts the screen in the middle of the terminal
  ScreenOrigin origin_;  // where the screen stands on the terminal now
  uint64_t startMs_ = 0;
  uint64_t lastBellMs_ = 0;
  bool belled_ = false;
  uint8_t shiftFlags_ = 0;
  bool hungUp_ = false;
  bool mouseAllowed_ = true;  // CORVIL_MOUSE is not 0
  bool mouseOn_ = false;      // the terminal reports the mouse now
  uint64_t lastClickMs_ = 0;  // the last click, to tell a double click
  uint8_t lastClickColumn_ = 0, lastClickRow_ = 0;
  Phase phase_ = Phase::Ui;
  const uint8_t* video_ = nullptr;  // the core's video memory, as handed to the last Present
  std::array<uint8_t, videoBytes> childBase_{};  // video memory as last shown on the normal screen
  int childRow_ = screenRows + 1;                // cursor row when the child run began
  bool ttyShown_ = false;  // AfterChild: a row was written as a line since the child ended
  int ttyRow_ = 0;         // that row, which the real cursor stands on (below 1 once scrolled off)
  bool deferred_ = false;  // AfterChild: the screen needs the alternate screen at the next wait
  bool keepScreen_ = false;                 // draw kept_ on the normal screen at release
  std::array<uint8_t, videoBytes> kept_{};  // the final screen the program leaves behind
  ScreenImage keptImage_;
};

bool TerminalFrontend::Open(std::string& error) {
  std::string path = GetEnvironment("CORVIL_TTY");
  if (path.empty()) path = "/dev/tty";
  fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) {
    error = "cannot open the terminal: " + path + ": " + std::strerror(errno) +
            " (CORVIL_KEYS or CORVIL_KEYFILE runs without one)";
    return false;
  }
  if (::tcgetattr(fd_, &saved_) != 0) {
    error = "cannot open the terminal: " + path + " is not a terminal";
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  // Raw mode: no echo, no line editing, no signals from Ctrl-C/Ctrl-Z, no flow control from
  // Ctrl-S/Ctrl-Q, no CR translation, no output processing.
  raw_ = saved_;
  raw_.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                         IXON | IXOFF);
  raw_.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw_.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw_.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw_.c_cflag |= CS8;
  raw_.c_cc[VMIN] = 1;
  raw_.c_cc[VTIME] = 0;

  const std::string term = GetEnvironment("TERM");
  const TerminalCaps caps = ReadTerminalCaps(term);
  ColourEnvironment env;
  env.corvilColors = GetEnvironment("CORVIL_COLORS");
  env.noColor = GetEnvironment("NO_COLOR");
  env.corvilMono = GetEnvironment("CORVIL_MONO");
  env.colorTerm = GetEnvironment("COLORTERM");
  env.term = term;
  mode_ = ChooseColourMode(env, caps);
  // An unknown terminal is taken to be xterm-like: its keys come from that description.
  const TerminalCaps keyCaps = caps.found ? caps : ReadTerminalCaps("xterm-256color");
  ResetKeyDecoder(decoder_, DecoderOptionsFor(term, keyCaps, GetEnvironment("ESCDELAY")));
  // The Linux console would print the final byte of a cursor-shape sequence.
  cursorShapes_ = term.compare(0, 5, "linux") != 0;
  ResetScreenWriter(writer_, mode_, cursorShapes_);
  writer_.lineMoves = caps.lineEdits;
  writer_.deleteCharacters = caps.deleteCharacter;
  writer_.eraseCharacters = caps.eraseCharacters;
  insertCharacter_ = caps.insertCharacter;
  pasteOn_ = caps.found ? caps.pasteOn : TerminalCaps{}.pasteOn;
  pasteOff_ = caps.found ? caps.pasteOff : TerminalCaps{}.pasteOff;

  for (std::size_t i = 0; i < cells_.size(); i += 2) {
    cells_[i] = ' ';
    cells_[i + 1] = 0x07;
  }
  image_ = ScreenImage{};
  image_.cells = cells_.data();

  ::tcsetattr(fd_, TCSANOW, &raw_);
  // A signal may come in the middle of a frame: CAN first ends any sequence left unfinished.
  mouseAllowed_ = GetEnvironment("CORVIL_MOUSE") != "0";
  align_ = GetEnvironment("CORVIL_ALIGN");
  const std::string signalRestore =
      "\x18" + std::string(mouseOffBytes) + pasteOff_ + TerminalRestoreBytes(true, cursorShapes_);
  InstallTerminalSignals(fd_, &saved_, &raw_, sizeof(termios), signalRestore,
                         TerminalSetupBytes() + pasteOn_);
  SetNormalScreenRestore(pasteOff_ + TerminalRestoreOnNormalBytes(cursorShapes_));
  Send(TerminalSetupBytes() + pasteOn_);
  active_ = true;
  startMs_ = MonotonicMs();
  if (activeTerminal == nullptr) {
    static bool registered = false;  // one exit hook for the process
    if (!registered) std::atexit(ReleaseAtExit);
    registered = true;
  }
  activeTerminal = this;
  CheckSize();
  if (tooSmall_) Redraw();
  return true;
}

void TerminalFrontend::Release() {
  if (!active_) return;
  ReportMouse(false);
  active_ = false;
  const bool onAlternate = phase_ == Phase::Ui;
  if (keepScreen_ && !hungUp_) {
    // The final screen goes onto the normal screen, drawn afresh with autowrap still off; the
    // cursor stays where the program put it.
    std::string out = onAlternate ? "\x1b[?1049l" : "";
    ScreenWriter fresh;
    ResetScreenWriter(fresh, mode_, cursorShapes_);
    fresh.eraseCharacters = writer_.eraseCharacters;  // the same terminal's edits, and place
    fresh.lineMoves = writer_.lineMoves;
    fresh.insertCharacters = writer_.insertCharacters;
    fresh.deleteCharacters = writer_.deleteCharacters;
    fresh.originColumn = writer_.originColumn;
    fresh.originRow = writer_.originRow;
    fresh.sideMargins = writer_.sideMargins;
    keptImage_.cells = kept_.data();
    WriteFrame(fresh, keptImage_, out);
    // The shell goes on at the start of the cursor's line, not inside a centred screen.
    if (fresh.originColumn > 0) out += "\r";
    Send(out + pasteOff_ + TerminalRestoreOnNormalBytes(cursorShapes_));
  } else {
    // The shell's prompt comes on a line of its own, also after text shown around a child run.
    const std::string restore = onAlternate ? TerminalRestoreBytes(true, cursorShapes_)
                                            : TerminalRestoreOnNormalBytes(cursorShapes_);
    Send(pasteOff_ + restore + FreshLine());
  }
  ::tcsetattr(fd_, TCSANOW, &saved_);
  ::tcflush(fd_, TCIFLUSH);  // keys typed but never read do not reach the shell
  RemoveTerminalSignals();
  ::close(fd_);
  fd_ = -1;
  if (activeTerminal == this) activeTerminal = nullptr;
}

void ReleaseAtExit() {
  if (activeTerminal != nullptr) activeTerminal->Release();
}

// The phase, and with it what a signal handler writes to restore the terminal.
void TerminalFrontend::SetPhase(Phase phase) {
  phase_ = phase;
  SetOnNormalScreen(phase == Phase::AfterChild);
}

void TerminalFrontend::Send(std::string_view bytes) {
  while (!bytes.empty() && fd_ >= 0) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    ++stats.writes;
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      hungUp_ = true;
      return;
    }
    stats.bytes += static_cast<uint64_t>(n);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// A large frame is bracketed as one synchronized update, so that a terminal that knows the mode
// shows it whole rather than torn; small frames are not worth the bytes.
void TerminalFrontend::SendFrame(std::string& out) {
  constexpr std::size_t syncFrom = 1024;
  if (out.size() >= syncFrom) out = "\x1b[?2026h" + out + "\x1b[?2026l";
  ++stats.frames;
  Send(out);
}

void TerminalFrontend::CheckSize() {
  winsize size{};
  if (::ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows_ = size.ws_row;
    columns_ = size.ws_col;
  }
  tooSmall_ = columns_ < screenColumns || rows_ < screenRows;
  // Inserting characters pushes cells beyond column 80, where a wider terminal would show them.
  writer_.insertCharacters = insertCharacter_ && columns_ == screenColumns;
  writer_.sideMargins = columns_ > screenColumns;
  const ScreenOrigin origin = ScreenOriginFor(align_, columns_, rows_);
  if (origin == origin_) return;
  // The screen moves: what the terminal shows is drawn afresh at the new place.
  origin_ = origin;
  writer_.originColumn = origin.column;
  writer_.originRow = origin.row;
  decoder_.options.mouseColumnOrigin = origin.column;
  decoder_.options.mouseRowOrigin = origin.row;
  pending_.clear();
  InvalidateScreenWriter(writer_);
}

// Everything again: the notice while the terminal is too small, else the whole screen.
void TerminalFrontend::Redraw() {
  pending_.clear();
  InvalidateScreenWriter(writer_);
  if (phase_ != Phase::Ui) return;
  if (tooSmall_) {
    std::string out = "\x1b[0m\x1b[2J\x1b[H\x1b[?25l";
    const std::vector<std::string> lines = NoticeLines(columns_, rows_);
    for (std::size_t i = 0; i < lines.size() && i < static_cast<std::size_t>(rows_); ++i) {
      if (i > 0) out += "\r\n";
      out += lines[i];
    }
    Send(out);
    return;
  }
  std::string out;
  WriteFrame(writer_, image_, out);
  SendFrame(out);
}

void TerminalFrontend::ServiceEvents() {
  DrainSignalWake();
  if (TakeResumed()) {
    // The handler has set the terminal up again, on the alternate screen.
    if (phase_ == Phase::AfterChild) SetPhase(Phase::Ui);
    if (mouseOn_) Send(mouseOnBytes);  // the stop turned the reports off
    CheckSize();
    Redraw();
  }
  if (TakeResized()) {
    CheckSize();
    Redraw();
  }
}

// A screen that could not be shown as lines after a child run goes back on the alternate screen
// once the program waits or polls.
void TerminalFrontend::Settle() {
  ServiceEvents();
  if (phase_ != Phase::AfterChild || !deferred_) return;
  SetPhase(Phase::Ui);
  deferred_ = false;
  Send(TerminalSetupBytes() + pasteOn_);
  CheckSize();
  Redraw();
}

void TerminalFrontend::Present(const ScreenImage& screen) {
  video_ = screen.cells;
  std::copy(screen.cells, screen.cells + videoBytes, cells_.begin());
  image_ = screen;
  image_.cells = cells_.data();
  ServiceEvents();
  if (phase_ == Phase::AfterChild) {
    ShowAfterChild();
    return;
  }
  if (phase_ != Phase::Ui || tooSmall_) return;
  std::string out;
  out.swap(pending_);
  WriteFrame(writer_, image_, out);
  if (out.empty()) return;
  SendFrame(out);
}

void TerminalFrontend::NoteScroll(int x1, int y1, int x2, int y2, int lines) {
  if (phase_ == Phase::AfterChild) {
    // Text scrolling up the whole screen is lines flowing on the normal screen: the rows shown
    // there move up with it, and only the rows that come in are new.
    const bool flow = x1 == 1 && y1 == 1 && x2 == screenColumns && y2 == screenRows && lines > 0;
    if (!flow || deferred_ || video_ == nullptr) return;
    const auto rowBytes = static_cast<std::ptrdiff_t>(screenColumns * 2);
    const auto moved = static_cast<std::ptrdiff_t>(lines) * rowBytes;
    std::copy(childBase_.begin() + moved, childBase_.end(), childBase_.begin());
    std::copy(video_ + videoBytes - moved, video_ + videoBytes, childBase_.end() - moved);
    childRow_ -= lines;
    ttyRow_ -= lines;
    return;
  }
  if (phase_ != Phase::Ui || tooSmall_) return;
  WriteScroll(writer_, x1, y1, x2, y2, lines, pending_);
}

// No more bytes are read than the queue has room for keys (a queued paste counts one per
// character): the rest stays in the terminal's input until the program has taken keys, so a
// burst of any length arrives whole. A paste is read on to its end, up to one piece of it.
std::size_t TerminalFrontend::InputRoom() const {
  std::size_t queued = 0;
  for (const DecodedKey& key : queue_) queued += key.paste.empty() ? 1 : key.paste.size();
  if (decoder_.inPaste && queued + decoder_.pasteText.size() < pastePieceBytes) return readBytes;
  return queued < maxQueuedKeys ? std::min(maxQueuedKeys - queued, readBytes) : 0;
}

DecodedKey TerminalFrontend::FrontKey() const {
  const DecodedKey& front = queue_.front();
  if (front.paste.empty()) return front;
  return PastedCharacterKey(static_cast<uint8_t>(front.paste[pasteTaken_]));
}

void TerminalFrontend::PopKey() {
  if (!queue_.front().paste.empty() && ++pasteTaken_ < queue_.front().paste.size()) return;
  pasteTaken_ = 0;
  queue_.pop_front();
}

bool TerminalFrontend::ReadInput(int timeoutMs) {
  const std::size_t room = InputRoom();
  pollfd fds[2] = {{room > 0 ? fd_ : -1, POLLIN, 0}, {SignalWakeDescriptor(), POLLIN, 0}};
  const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
  std::vector<DecodedKey> keys;
  bool came = false;
  if (::poll(fds, count, timeoutMs) > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
    char buffer[readBytes];
    const ssize_t n = ::read(fd_, buffer, room);
    if (n > 0) {
      came = true;
      FeedKeyBytes(decoder_, std::string_view(buffer, static_cast<std::size_t>(n)), MonotonicMs(),
                   keys);
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      hungUp_ = true;
    }
  }
  ExpireKeyBytes(decoder_, MonotonicMs(), keys);
  for (DecodedKey& key : keys) {
    KeyCode& code = key.code;
    if (code.mouse != MouseAction::None && !mouseOn_) continue;  // a report sent before off
    if (code.mouse == MouseAction::Click) {
      // A second click on the same cell soon after the first is a double click.
      const uint64_t now = MonotonicMs();
      if (now - lastClickMs_ <= doubleClickMs && code.column == lastClickColumn_ &&
          code.row == lastClickRow_) {
        code.mouse = MouseAction::DoubleClick;
        lastClickMs_ = 0;
      } else {
        lastClickMs_ = now;
      }
      lastClickColumn_ = code.column;
      lastClickRow_ = code.row;
    }
    queue_.push_back(std::move(key));
  }
  if (hungUp_ && queue_.empty()) {
    // The terminal is gone: end as a hang-up does, through the handler that restores.
    ::raise(SIGHUP);
  }
  return came;
}

// Waits until deadline (ms on the monotonic clock; 0 for ever), or with stopOnKey until a key
// is waiting. True when a key is waiting at the end.
bool TerminalFrontend::WaitUntil(uint64_t deadline, bool stopOnKey) {
  for (;;) {
    ServiceEvents();
    if (stopOnKey && !queue_.empty()) return true;
    const uint64_t now = MonotonicMs();
    if (deadline != 0 && now >= deadline) {
      ReadInput(0);  // what was typed up to now still counts
      return !queue_.empty();
    }
    int64_t timeout = deadline == 0 ? -1 : static_cast<int64_t>(deadline - now);
    const uint64_t decoderDeadline = KeyDecoderDeadline(decoder_);
    if (decoderDeadline != 0) {
      const int64_t untilDecoder =
          decoderDeadline > now ? static_cast<int64_t>(decoderDeadline - now) : 0;
      timeout = timeout < 0 ? untilDecoder : std::min(timeout, untilDecoder);
    }
    ReadInput(static_cast<int>(std::min<int64_t>(timeout, 1000000)));
  }
}

bool TerminalFrontend::Read(KeyCode& key) {
  Settle();
  WaitUntil(0, true);
  if (queue_.empty()) return false;
  const DecodedKey decoded = FrontKey();
  PopKey();
  shiftFlags_ = static_cast<uint8_t>((shiftFlags_ & shiftInsert) | decoded.shiftFlags);
  if (decoded.code == KeyCode{0, scanIns}) shiftFlags_ ^= shiftInsert;  // Ins toggles the state
  key = decoded.code;
  return true;
}

bool TerminalFrontend::Waiting(KeyCode& key) {
  Settle();
  ReadInput(0);
  if (queue_.empty()) return false;
  key = FrontKey().code;
  return true;
}

bool TerminalFrontend::Paste(std::string* take) {
  Settle();
  ReadInput(0);
  if (queue_.empty() || queue_.front().paste.empty()) return false;
  if (take != nullptr) {
    *take = queue_.front().paste.substr(pasteTaken_);
    pasteTaken_ = 0;
    queue_.pop_front();
  }
  return true;
}

void TerminalFrontend::Flush() {
  // Everything the terminal has sent by now goes through the decoder, so that the tail of a
  // key sequence read later is not taken for keys of its own; then the keys are dropped. A
  // terminal that never stops sending is drained by a bounded number of reads.
  queue_.clear();
  for (int reads = 0; reads < 64 && ReadInput(0); ++reads) queue_.clear();
  queue_.clear();
  pasteTaken_ = 0;
}

bool TerminalFrontend::Idle(int32_t timeoutMs, IdleFunction idle, void* context) {
  Settle();
  const uint64_t start = MonotonicMs();
  const uint64_t end = timeoutMs < 0 ? 0 : start + static_cast<uint64_t>(timeoutMs);
  for (;;) {
    if (idle != nullptr) idle(context);
    Settle();  // what the idle work drew may need the alternate screen back
    uint64_t next = MonotonicMs() + idleIntervalMs;
    if (end != 0 && next > end) next = end;
    if (WaitUntil(next, true)) return true;
    if (end != 0 && MonotonicMs() >= end) return false;
    if (timeoutMs == 0) return false;
  }
}

bool TerminalFrontend::Sleep(uint32_t ms, bool endOnKey) {
  Settle();
  const bool waiting = WaitUntil(std::max<uint64_t>(MonotonicMs() + ms, 1), endOnKey);
  return endOnKey && waiting;
}

TimeOfDay TerminalFrontend::Time() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  TimeOfDay t;
  t.hour = static_cast<uint8_t>(local.tm_hour);
  t.minute = static_cast<uint8_t>(local.tm_min);
  t.second = static_cast<uint8_t>(local.tm_sec);
  t.hundredths = static_cast<uint8_t>(ts.tv_nsec / 10000000);
  return t;
}

uint8_t TerminalFrontend::ShiftFlags() {
  uint8_t flags = shiftFlags_;
  // Only a Linux virtual console tells its lock states; elsewhere they read as off.
  char locks = 0;
  if (::ioctl(fd_, KDGKBLED, &locks) == 0) {
    if (locks & K_SCROLLLOCK) flags |= 0x10;
    if (locks & K_NUMLOCK) flags |= 0x20;
    if (locks & K_CAPSLOCK) flags |= 0x40;
  }
  return flags;
}

void TerminalFrontend::Bell() {
  const uint64_t now = MonotonicMs();
  if (belled_ && now - lastBellMs_ < bellGapMs) return;
  belled_ = true;
  lastBellMs_ = now;
  Send("\a");
}

// What the program drew for the child run, as lines for the normal screen: the rows from the
// first one with text down to the cursor, the cursor row up to the cursor.
// Bytes that put the real cursor at the start of a fresh line on the normal screen: a new line
// only when it stands after some text. Spaces up to one short of the width wrap to the next
// line only from a column past the first; the return and erase then take them back.
std::string TerminalFrontend::FreshLine() const {
  return std::string(static_cast<std::size_t>(std::max(columns_ - 1, 0)), ' ') + "\r\x1b[K";
}

std::string TerminalFrontend::ChildRunText() const {
  const int row = image_.cursorRow;
  if (row < 1 || row > screenRows) return "";
  int first = 1;
  while (first < row && RowBlank(cells_.data(), first)) ++first;
  std::string text;
  for (int r = first; r < row; ++r) text += RowText(cells_.data(), r, screenColumns, true) + "\r\n";
  const int column = std::clamp(image_.cursorColumn, 1, screenColumns + 1);
  text += RowText(cells_.data(), row, column - 1, false);
  return text;
}

// Mouse reports in the SGR form (clicks, the wheel) while on; with Shift held the terminal
// keeps its own text selection.
void TerminalFrontend::ReportMouse(bool on) {
  on = on && mouseAllowed_ && active_;
  if (on == mouseOn_) return;
  mouseOn_ = on;
  Send(on ? mouseOnBytes : mouseOffBytes);
}

void TerminalFrontend::SuspendForChild() {
  if (!active_ || phase_ == Phase::Child) return;
  ReportMouse(false);
  std::string out;
  if (phase_ == Phase::Ui || deferred_) {
    if (phase_ == Phase::Ui) out = pasteOff_ + TerminalRestoreBytes(true, cursorShapes_);
    CheckSize();
    out += FreshLine() + ChildRunText();
  } else {
    // Still on the normal screen with every change shown: the cursor moves down to the row the
    // program's cursor is on, so that the child's output starts on a line of its own.
    const int from = ttyShown_ ? ttyRow_ : childRow_;
    for (int row = from; row < image_.cursorRow; ++row) out += "\r\n";
    if (ttyShown_ && image_.cursorRow <= ttyRow_) out += FreshLine();
  }
  childRow_ = image_.cursorRow;
  pending_.clear();
  Send(out);
  ::tcsetattr(fd_, TCSANOW, &saved_);
  SetChildRunning(true);
  SetPhase(Phase::Child);
}

void TerminalFrontend::ResumeAfterChild() {
  if (!active_ || phase_ != Phase::Child) return;
  SetChildRunning(false);
  ::tcsetattr(fd_, TCSANOW, &raw_);
  ResetKeyDecoder(decoder_, decoder_.options);
  SetPhase(Phase::AfterChild);
  childBase_ = cells_;
  ttyShown_ = false;
  ttyRow_ = 0;
  deferred_ = false;
  InvalidateScreenWriter(writer_);
  // A child whose output did not end its last line: what comes next starts on a new one.
  CheckSize();
  Send(FreshLine());
}

// After a child run: rows the program changed at or below where the child's output began are
// written as lines below that output; any other change waits for the alternate screen.
void TerminalFrontend::ShowAfterChild() {
  if (deferred_) return;
  std::string out;
  // Until a row is shown, the real cursor stands at the start of the line below the child's
  // output, which is the row the program's cursor was on when the child began.
  int lastRow = ttyShown_ ? ttyRow_ : childRow_;
  for (int row = 1; row <= screenRows; ++row) {
    const std::size_t at = static_cast<std::size_t>((row - 1) * screenColumns * 2);
    if (std::equal(cells_.begin() + static_cast<std::ptrdiff_t>(at),
                   cells_.begin() + static_cast<std::ptrdiff_t>(at + screenColumns * 2),
                   childBase_.begin() + static_cast<std::ptrdiff_t>(at))) {
      continue;
    }
    if (row < lastRow || row < childRow_) {
      deferred_ = true;
      return;
    }
    const std::string text = RowText(cells_.data(), row, screenColumns, true);
    if (row == lastRow) {
      out += "\r\x1b[K" + text;
    } else {
      for (int r = lastRow; r < row; ++r) out += "\r\n\x1b[K";
      out += text;
    }
    lastRow = row;
  }
  if (out.empty()) return;
  ttyRow_ = lastRow;
  ttyShown_ = true;
  childBase_ = cells_;
  Send(out);
}

void TerminalFrontend::KeepScreen(const ScreenImage& screen) {
  std::copy(screen.cells, screen.cells + videoBytes, kept_.begin());
  keptImage_ = screen;
  keepScreen_ = true;
}

void TerminalFrontend::Shutdown(int) {
  Release();
}

}  // namespace

TerminalStats TerminalCounters() {
  return stats;
}

Frontend* MakeTerminalFrontend(std::string& error) {
  auto* terminal = new TerminalFrontend;
  if (!terminal->Open(error)) {
    delete terminal;
    return nullptr;
  }
  return terminal;
}

}  // namespace platform
