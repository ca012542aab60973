// LPT1 as a character stream: a file to append to, a command to pipe into, or lpr.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/internal.h"
#include "platform/platform.h"

namespace platform {
namespace {

struct PrinterState {
  int fd = -1;
  pid_t child = -1;  // the command the stream pipes into
};

PrinterState printer;

// Starts argv[0] (a path) with its standard input reading from a new pipe; the write end.
// While the terminal shows the program's screen, the command's own output goes nowhere, so
// that it cannot scribble over the screen.
int StartPipe(const char* path, char* const argv[], pid_t& child) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return -1;
  const bool quiet = TerminalOwnsScreen();
  child = ::fork();
  if (child < 0) {
    ::close(ends[0]);
    ::close(ends[1]);
    return -1;
  }
  if (child == 0) {
    ::dup2(ends[0], 0);
    if (quiet) {
      const int nowhere = ::open("/dev/null", O_WRONLY);
      if (nowhere >= 0) {
        ::dup2(nowhere, 1);
        ::dup2(nowhere, 2);
        if (nowhere > 2) ::close(nowhere);
      }
    }
    for (const int number : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGWINCH}) {
      ::signal(number, SIG_DFL);
    }
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execv(path, argv);
    ::_exit(127);
  }
  ::close(ends[0]);
  return ends[1];
}

// The full path of an executable found on PATH, empty when there is none.
std::string FindOnPath(const std::string& name) {
  std::string path;
  if (!FindEnvironment("PATH", path)) return "";
  std::string_view rest = path;
  while (true) {
    const std::size_t colon = rest.find(':');
    std::string candidate(rest.substr(0, colon));
    if (candidate.empty()) candidate = ".";
    candidate += '/';
    candidate += name;
    struct stat info {};
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    if (colon == std::string_view::npos) return "";
    rest.remove_prefix(colon + 1);
  }
}

}  // namespace

DosError OpenPrinter() {
  if (printer.fd >= 0) return DosError::Ok;
  const std::string setting = GetEnvironment("CORVIL_PRINTER");
  if (!setting.empty() && setting[0] == '|') {
    // The user's own printer command: running it is what the setting asks for.
    std::string command = setting.substr(1);
    char shell[] = "sh";
    char dashC[] = "-c";
    char* argv[] = {shell, dashC, command.data(), nullptr};
    printer.fd = StartPipe("/bin/sh", argv, printer.child);
  } else if (!setting.empty()) {
    printer.fd = ::open(setting.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  } else {
    std::string lpr = FindOnPath("lpr");
    if (lpr.empty()) return DosError::NotReady;
    char name[] = "lpr";
    char* argv[] = {name, nullptr};
    printer.fd = StartPipe(lpr.c_str(), argv, printer.child);
  }
  return printer.fd >= 0 ? DosError::Ok : DosError::NotReady;
}

DosError PrintBytes(std::string_view bytes) {
  if (printer.fd < 0) return DosError::NotReady;
  // A command that has ended must not end this program with SIGPIPE.
  struct sigaction ignore {};
  struct sigaction old {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &old);
  std::size_t done = 0;
  DosError result = DosError::Ok;
  while (done < bytes.size()) {
    const ssize_t n = ::write(printer.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      result = DosError::NotReady;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  ::sigaction(SIGPIPE, &old, nullptr);
  return result;
}

void ClosePrinter() {
  if (printer.fd >= 0) ::close(printer.fd);
  printer.fd = -1;
  if (printer.child > 0) {
    int status = 0;
    while (::waitpid(printer.child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  printer.child = -1;
}

void ResetDevices() {
  ResetFileFaults();
  ForgetIssuedAliases();
  ClosePrinter();
}

}  // namespace platform
