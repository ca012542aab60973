// Child programs: the command processor is the host shell, " /C command" becomes -c command.
// The tail's code-page-437 bytes reach the host as the UTF-8 of their glyphs, as shown.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/ascii.h"
#include "platform/codepage.h"
#include "platform/internal.h"
#include "platform/platform.h"

namespace platform {
namespace {

// The arguments after the program name for a DOS command tail, in UTF-8.
std::vector<std::string> TailArguments(std::string_view tail) {
  std::size_t start = tail.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};  // an interactive shell
  tail.remove_prefix(start);
  // The switch must stand alone or be followed by a blank, so "/copy x" is split into plain
  // arguments instead.
  if (tail.size() >= 2 && tail[0] == '/' && AsciiLower(tail[1]) == 'c' &&
      (tail.size() == 2 || tail[2] == ' ')) {
    std::string_view command = tail.substr(2);
    const std::size_t first = command.find_first_not_of(' ');
    command = first == std::string_view::npos ? std::string_view{} : command.substr(first);
    // The whole command stays one argument, since the shell does its own splitting: "/C ls  -l"
    // gives "-c" and "ls  -l".
    return {"-c", GlyphsUtf8(command)};
  }
  std::vector<std::string> arguments;
  // Words are cut at runs of blanks and quotes have no special meaning, so the tail a  "b c" gives
  // three arguments: a, "b and c".
  while (!tail.empty()) {
    const std::size_t end = tail.find(' ');
    arguments.push_back(GlyphsUtf8(tail.substr(0, end)));
    if (end == std::string_view::npos) break;
    tail.remove_prefix(end);
    const std::size_t next = tail.find_first_not_of(' ');
    if (next == std::string_view::npos) break;
    tail.remove_prefix(next);
  }
  return arguments;
}

DosError StartError(int number) {
  if (number == ENOENT || number == ENOTDIR) return DosError::FileNotFound;
  return DosError::AccessDenied;
}

}  // namespace

std::string CommandProcessorPath() {
  std::string comspec = GetEnvironment("COMSPEC");
  if (comspec.empty()) return "C:\\BIN\\SH";
  // RunProgram takes DOS names, so a host path in COMSPEC is turned into one.
  if (comspec[0] == '/') return DosPath(comspec);
  return comspec;
}

// Waits until the child has ended. The result tells whether the program could be started; exitCode
// tells how it ended and stays 0 when it did not start.
DosError RunProgram(std::string_view program, std::string_view commandTail, uint16_t& exitCode) {
  exitCode = 0;
  std::string path;
  if (HostPath(program, false, path) != DosError::Ok) return DosError::FileNotFound;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return DosError::FileNotFound;
  if (::access(path.c_str(), X_OK) != 0) return DosError::AccessDenied;

  std::vector<std::string> arguments = TailArguments(commandTail);
  const std::size_t slash = path.rfind('/');
  arguments.insert(arguments.begin(), path.substr(slash + 1));
  // argv points into the strings of arguments, which must not change from here until the exec.
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  // A close-on-exec pipe brings back the error of a failed exec.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return DosError::AccessDenied;
  // Suspended only once the pipe exists, so the early returns above need no resume; from here on
  // the parent always reaches ResumeFrontend.
  SuspendFrontend();
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(report[0]);
    // The child starts as from a shell: default signal actions, nothing blocked.
    for (const int number : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGWINCH}) {
      ::signal(number, SIG_DFL);
    }
    // The signal mask and ignored signals outlive an exec, so both have to be reset by hand.
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execv(path.c_str(), argv.data());
    // Saved at once, before another call can change errno.
    const int number = errno;
    (void)!::write(report[1], &number, sizeof number);
    ::_exit(127);
  }
  ::close(report[1]);
  DosError result = DosError::Ok;
  if (child < 0) {
    result = DosError::AccessDenied;
  } else {
    int number = 0;
    ssize_t got = 0;
    // Blocks until the exec succeeds, which closes the child's write end and gives 0 bytes, or
    // fails and sends its errno. The parent's own write end had to be closed first, or the end of
    // the pipe would never come.
    while ((got = ::read(report[0], &number, sizeof number)) < 0 && errno == EINTR) {
    }
    int status = 0;
    // Also done after a failed exec, so that no zombie process remains.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Tested before the status, so that the 127 of a failed exec is not taken for the program's
    // own exit code.
    if (got == static_cast<ssize_t>(sizeof number)) {
      result = StartError(number);
    } else if (WIFEXITED(status)) {
      exitCode = static_cast<uint16_t>(WEXITSTATUS(status));
    } else if (WIFSIGNALED(status)) {
      // The shell's convention: a child ended by SIGKILL (9) gives 137.
      exitCode = static_cast<uint16_t>(128 + WTERMSIG(status));
    }
  }
  ::close(report[0]);
  ResumeFrontend();
  return result;
}

}  // namespace platform
