// Terminal signal handlers. Everything a handler does is async-signal-safe: write(), tcsetattr(),
// tcflush(), sigaction(), sigprocmask(), raise(), on data prepared before the handlers went in.
#include "platform/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace platform {
namespace {

constexpr std::size_t maxBytes = 256;

constexpr std::array<int, 4> endingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::array<int, 5> fatalSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::array<int, 4> otherSignals = {SIGTSTP, SIGCONT, SIGWINCH, 0};

struct SignalState {
  bool installed = false;
  int ttyFd = -1;
  termios saved{};
  termios raw{};
  char restore[maxBytes] = {};
  std::size_t restoreLength = 0;
  char restoreNormal[maxBytes] = {};
  std::size_t restoreNormalLength = 0;
  char setup[maxBytes] = {};
  std::size_t setupLength = 0;
  int wake[2] = {-1, -1};
  struct sigaction previous[65] = {};
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t resumed = 0;
  volatile sig_atomic_t childRunning = 0;
  volatile sig_atomic_t onNormalScreen = 0;
  volatile sig_atomic_t stopping = 0;  // our own SIGTSTP path is stopping the process
};

SignalState signalState;

// Files to remove on an ending signal. A slot's path is complete before its flag is set, and the
// flag is cleared before the path changes, so a handler never sees half a name.
constexpr std::size_t removableSlots = 4;
struct RemovableFiles {
  char paths[removableSlots][removablePathBytes] = {};
  volatile sig_atomic_t armed[removableSlots] = {};
  bool handlersChecked = false;
};

RemovableFiles removable;

void UnlinkRemovable() {
  for (std::size_t i = 0; i < removableSlots; ++i) {
    if (removable.armed[i]) {
      ::unlink(removable.paths[i]);
      removable.armed[i] = 0;
    }
  }
}

void WriteAll(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
}

void RestoreTerminal() {
  SignalState& s = signalState;
  if (s.onNormalScreen && s.restoreNormalLength > 0) {
    WriteAll(s.ttyFd, s.restoreNormal, s.restoreNormalLength);
  } else {
    WriteAll(s.ttyFd, s.restore, s.restoreLength);
  }
  ::tcsetattr(s.ttyFd, TCSANOW, &s.saved);
}

void SetUpTerminal() {
  SignalState& s = signalState;
  ::tcsetattr(s.ttyFd, TCSANOW, &s.raw);
  WriteAll(s.ttyFd, s.setup, s.setupLength);
}

void Wake() {
  const char byte = 1;
  if (signalState.wake[1] >= 0) (void)!::write(signalState.wake[1], &byte, 1);
}

void Unblock(int sig) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// Dies by sig with its default action.
void DieBy(int sig) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  Unblock(sig);
  raise(sig);
}

void OnEnding(int sig) {
  const int savedErrno = errno;
  if (signalState.childRunning && (sig == SIGINT || sig == SIGQUIT)) {
    errno = savedErrno;
    return;  // the child's own signal
  }
  UnlinkRemovable();
  if (!signalState.childRunning) RestoreTerminal();
  ::tcflush(signalState.ttyFd, TCIFLUSH);
  DieBy(sig);
  errno = savedErrno;
}

// The ending signals' handler when no terminal is set up (a batch tool, a headless run).
void OnEndingRemove(int sig) {
  UnlinkRemovable();
  DieBy(sig);
}

void OnFatal(int sig, siginfo_t* info, void*) {
  if (!signalState.childRunning) RestoreTerminal();
  sigaction(sig, &signalState.previous[sig], nullptr);
  // A fault returns to the faulting instruction, which faults again under the previous action;
  // a signal sent by kill or raise is raised again.
  if (info == nullptr || info->si_code <= 0) {
    Unblock(sig);
    raise(sig);
  }
}

void OnStop(int) {
  const int savedErrno = errno;
  SignalState& s = signalState;
  const bool child = s.childRunning != 0;
  if (!child) RestoreTerminal();
  s.stopping = 1;
  struct sigaction own {};
  sigaction(SIGTSTP, nullptr, &own);
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGTSTP, &dfl, nullptr);
  Unblock(SIGTSTP);  // the signal is blocked inside its own handler: unblock or it never stops
  raise(SIGTSTP);
  // Continued.
  sigaction(SIGTSTP, &own, nullptr);
  s.stopping = 0;
  if (!child) {
    SetUpTerminal();
    s.resumed = 1;
    Wake();
  }
  errno = savedErrno;
}

void OnContinue(int) {
  const int savedErrno = errno;
  SignalState& s = signalState;
  if (!s.childRunning && !s.stopping) {
    SetUpTerminal();  // stopped from elsewhere (SIGSTOP): the shell may have changed the modes
    s.resumed = 1;
    Wake();
  }
  errno = savedErrno;
}

void OnResize(int) {
  const int savedErrno = errno;
  signalState.resized = 1;
  Wake();
  errno = savedErrno;
}

void Install(int sig, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(sig, &action, &signalState.previous[sig]);
}

}  // namespace

void InstallTerminalSignals(int ttyFd, const void* saved, const void* raw, std::size_t termiosSize,
                            std::string_view restore, std::string_view setup) {
  SignalState& s = signalState;
  if (s.installed) RemoveTerminalSignals();
  s.ttyFd = ttyFd;
  if (termiosSize == sizeof(termios)) {
    std::memcpy(&s.saved, saved, sizeof(termios));
    std::memcpy(&s.raw, raw, sizeof(termios));
  }
  s.restoreLength = restore.size() < maxBytes ? restore.size() : maxBytes;
  std::memcpy(s.restore, restore.data(), s.restoreLength);
  s.setupLength = setup.size() < maxBytes ? setup.size() : maxBytes;
  std::memcpy(s.setup, setup.data(), s.setupLength);
  s.resized = 0;
  s.resumed = 0;
  s.childRunning = 0;
  s.onNormalScreen = 0;
  s.restoreNormalLength = 0;
  if (s.wake[0] < 0 && ::pipe2(s.wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    s.wake[0] = s.wake[1] = -1;
  }
  for (const int sig : endingSignals) Install(sig, OnEnding, 0);
  for (const int sig : fatalSignals) {
    struct sigaction action {};
    action.sa_sigaction = OnFatal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO;
    sigaction(sig, &action, &s.previous[sig]);
  }
  Install(SIGTSTP, OnStop, SA_RESTART);
  Install(SIGCONT, OnContinue, SA_RESTART);
  Install(SIGWINCH, OnResize, SA_RESTART);
  s.installed = true;
}

void RemoveTerminalSignals() {
  SignalState& s = signalState;
  if (!s.installed) return;
  for (const int sig : endingSignals) sigaction(sig, &s.previous[sig], nullptr);
  for (const int sig : fatalSignals) sigaction(sig, &s.previous[sig], nullptr);
  for (const int sig : otherSignals) {
    if (sig != 0) sigaction(sig, &s.previous[sig], nullptr);
  }
  s.installed = false;
}

void SetNormalScreenRestore(std::string_view restore) {
  SignalState& s = signalState;
  s.restoreNormalLength = 0;  // a handler meanwhile falls back to the other bytes
  const std::size_t length = restore.size() < maxBytes ? restore.size() : maxBytes;
  std::memcpy(s.restoreNormal, restore.data(), length);
  s.restoreNormalLength = length;
}

void SetOnNormalScreen(bool onNormal) {
  signalState.onNormalScreen = onNormal ? 1 : 0;
}

void SetChildRunning(bool running) {
  signalState.childRunning = running ? 1 : 0;
}

int SignalWakeDescriptor() {
  return signalState.wake[0];
}

void DrainSignalWake() {
  char buffer[64];
  if (signalState.wake[0] < 0) return;
  while (::read(signalState.wake[0], buffer, sizeof buffer) > 0) {
  }
}

bool TakeResized() {
  if (!signalState.resized) return false;
  signalState.resized = 0;
  return true;
}

bool TakeResumed() {
  if (!signalState.resumed) return false;
  signalState.resumed = 0;
  return true;
}

// Puts in the removing handlers where the ending signals have their default action.
void EnsureRemovalHandlers() {
  if (!removable.handlersChecked) {
    removable.handlersChecked = true;
    for (const int sig : endingSignals) {
      struct sigaction current {};
      if (sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_DFL &&
          (current.sa_flags & SA_SIGINFO) == 0) {
        Install(sig, OnEndingRemove, 0);
      }
    }
  }
}

int RemoveOnSignal(std::string_view hostPath) {
  if (hostPath.size() >= removablePathBytes) return -1;
  EnsureRemovalHandlers();
  for (std::size_t i = 0; i < removableSlots; ++i) {
    if (removable.armed[i]) continue;
    std::memcpy(removable.paths[i], hostPath.data(), hostPath.size());
    removable.paths[i][hostPath.size()] = '\0';
    removable.armed[i] = 1;
    return static_cast<int>(i);
  }
  return -1;
}

void ForgetRemoveOnSignal(int slot) {
  if (slot >= 0 && static_cast<std::size_t>(slot) < removableSlots) {
    removable.armed[static_cast<std::size_t>(slot)] = 0;
  }
}

void RemovePendingFiles() {
  UnlinkRemovable();
}

}  // namespace platform
