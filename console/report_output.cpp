// The destinations of a report that only the console has: the screen model,
// a terminal device and the printer. A file is the platform's TextFile.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "platform/errors.h"
#include "platform/screen.h"
#include "platform/terminal.h"
#include "platform/text.h"
#include "platform/utf8.h"

extern char** environ;

namespace {

std::string FindOnPath(const char* program) {
  const char* path = getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t colon = dirs.find(':', start);
    if (colon == std::string::npos) colon = dirs.size();
    std::string dir = dirs.substr(start, colon - start);
    if (dir.empty()) dir = ".";
    std::string candidate = dir + "/" + program;
    struct stat st;
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = colon + 1;
  }
  return "";
}

}  // namespace

int ReportDestination::Rewrite(const std::string& name) {
  Abandon();
  int code = file_.Rewrite(name);
  if (code != 0) return code;
  // A terminal given as the destination must not get the escape sequences
  // that the screen never lets through.
  kind_ = file_.IsTerminal() ? Kind::kTerminal : Kind::kFile;
  return 0;
}

int ReportDestination::OpenStandardOutput() {
  Abandon();
  ConsoleBackend* console = GetConsoleBackend();
  if (console && console->StandardOutputIsConsole()) {
    kind_ = Kind::kScreen;
    return 0;
  }
  int code = file_.OpenStandardOutput();
  if (code == 0) kind_ = Kind::kFile;
  return code;
}

int ReportDestination::OpenPrinter() {
  Abandon();
  std::string spooler = FindOnPath("lp");
  if (spooler.empty()) spooler = FindOnPath("lpr");
  if (spooler.empty()) return kDosFileNotFound;
  // The spooler's standard error is kept aside, to be shown should it fail;
  // a file, not a pipe, so that it never waits for us to read it.
  int errors_fd = memfd_create("tournix-print-errors", MFD_CLOEXEC);
  if (errors_fd < 0) return DosErrorFromErrno(errno, "PRN");
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
    int err = errno;
    close(errors_fd);
    return DosErrorFromErrno(err, "PRN");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], STDIN_FILENO);
  // The spooler's own chatter ("request id is ...") must not reach the screen.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, errors_fd, STDERR_FILENO);
  // tournix ignores these for itself; the spooler gets the usual ones.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  // A group of its own, so that stopping it stops whatever it started too (a
  // spooler that is a script hands the report to a child).
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  char* argv[] = {const_cast<char*>(spooler.c_str()), nullptr};
  pid_t pid;
  int rc = posix_spawn(&pid, spooler.c_str(), &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(pipe_fds[0]);
  if (rc != 0) {
    close(pipe_fds[1]);
    close(errors_fd);
    return DosErrorFromErrno(rc, "PRN");
  }
  file_.OpenDescriptor(pipe_fds[1], "PRN");
  kind_ = Kind::kPrinter;
  printer_pid_ = pid;
  printer_errors_fd_ = errors_fd;
  return 0;
}

void ReportDestination::Write(std::string_view text) {
  switch (kind_) {
    case Kind::kScreen: ::Write(text); return;
    case Kind::kTerminal:
      for (size_t start = 0; start < text.size();) {
        size_t end = text.find("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        file_.Write(PrintableText(text.substr(start, end - start)));
        if (end < text.size()) file_.Write("\r\n");
        start = end + 2;
      }
      return;
    case Kind::kPrinter:
      if (int sig = PendingSignal(); sig != 0) throw RuntimeError::Interrupted(sig);
      try {
        file_.Write(text);
      } catch (const RuntimeError&) {
        FailPrinter();
      }
      return;
    case Kind::kFile:
    case Kind::kClosed:
      file_.Write(text);  // closed: "file not open"
      return;
  }
}

void ReportDestination::WriteLine(std::string_view text) {
  if (kind_ == Kind::kScreen) {
    WriteLn(text);
    return;
  }
  Write(text);
  Write("\r\n");
}

void ReportDestination::FailPrinter() {
  if (int sig = PendingSignal(); sig != 0) throw RuntimeError::Interrupted(sig);
  std::string reason = FinishPrinter();
  Abandon();
  throw RuntimeError::Io(kWriteError, "PRN", reason);
}

std::string ReportDestination::FinishPrinter() {
  file_.Abandon();  // its input ends: the spooler prints what it has
  pid_t pid = printer_pid_;
  printer_pid_ = -1;
  int status = 0;
  bool stopped = false;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return "the print command could not be waited for";
    if (PendingSignal() != 0 && !stopped) {
      kill(-pid, SIGTERM);
      stopped = true;
    }
  }
  if (stopped || PendingSignal() != 0) throw RuntimeError::Interrupted(PendingSignal());
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
  // The first line it wrote to its standard error, else how it ended.
  char said[512];
  ssize_t n = pread(printer_errors_fd_, said, sizeof said, 0);
  std::string_view text(said, n > 0 ? static_cast<size_t>(n) : 0);
  size_t begin = text.find_first_not_of(" \t\r\n");
  std::string reason;
  if (begin != std::string_view::npos) {
    text.remove_prefix(begin);
    text = text.substr(0, text.find_first_of("\r\n"));
    reason = std::string(text);
  } else if (WIFEXITED(status)) {
    reason = "it ended with status " + IntText(WEXITSTATUS(status));
  } else if (WIFSIGNALED(status)) {
    reason = "it was ended by signal " + IntText(WTERMSIG(status));
  }
  std::string line = "The print command failed: " + reason;
  constexpr size_t kMaxReason = 79;  // one row of the screen
  if (line.size() > kMaxReason) line.resize(Utf8CutLength(line, kMaxReason));
  return line;
}

void ReportDestination::Close() {
  const Kind kind = kind_;
  if (kind == Kind::kClosed) return;
  if (kind != Kind::kPrinter) {
    kind_ = Kind::kClosed;
    if (kind != Kind::kScreen) file_.Close();
    return;
  }
  try {
    file_.Flush();
  } catch (const RuntimeError&) {
    // As a failed write, except that a signal abandons the report here.
    if (PendingSignal() != 0) {
      int sig = PendingSignal();
      Abandon();
      throw RuntimeError::Interrupted(sig);
    }
    FailPrinter();
  }
  // A signal during the report: it is not printed in part (Abandon stops
  // the print command).
  if (int sig = PendingSignal(); sig != 0) throw RuntimeError::Interrupted(sig);
  std::string reason = FinishPrinter();
  Abandon();
  if (!reason.empty()) throw RuntimeError::Io(kWriteError, "PRN", reason);
}

void ReportDestination::Abandon() {
  // A report abandoned half way must not be printed: the print command is
  // stopped before it sees the end of its input.
  if (printer_pid_ > 0) kill(-printer_pid_, SIGTERM);
  file_.Abandon();
  if (printer_pid_ > 0) {
    int status;
    while (waitpid(printer_pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (printer_errors_fd_ >= 0) close(printer_errors_fd_);
  printer_errors_fd_ = -1;
  printer_pid_ = -1;
  kind_ = Kind::kClosed;
}
