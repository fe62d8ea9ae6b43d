// The shared part of the fuzz targets.
#include "fuzz/fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/clock.h"
#include "platform/command_line.h"
#include "platform/errors.h"
#include "platform/screen.h"
#include "shell/shell.h"

namespace {

// Gives a fuzz target a private directory, a fixed starting state and shared helpers and checks.
// LLVMFuzzerInitialize resolves the command line against the starting directory and then moves
// into the temporary one, so plain file names refer to that directory afterwards. For an input,
// ResetForInput has to come before the data files are written, because it deletes what the
// directory holds. A failed check aborts the process.
std::string g_directory;

// Registered with atexit, so a normal exit cleans up, while std::abort skips it and leaves the
// directory behind. The error_code overload keeps a failed removal from throwing during exit.
void RemoveDirectory() {
  std::error_code ec;
  if (!g_directory.empty()) std::filesystem::remove_all(g_directory, ec);
}

void EnterDirectory() {
  if (!g_directory.empty()) return;
  std::string pattern = (std::filesystem::temp_directory_path() / "tournix-fuzz-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so pattern holds the real name afterwards.
  if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0) {
    std::perror("tournix fuzz: temporary directory");
    std::abort();
  }
  g_directory = pattern;
  std::atexit(RemoveDirectory);
}

// The command line with every path made absolute, and the artifacts (crash
// inputs) sent to the starting directory unless told otherwise: the target
// works in its own directory, where relative paths would point.
std::vector<std::string> g_args;
// These point into the strings of g_args. Both vectors are static because argv is still used after
// AbsolutePaths returns.
std::vector<char*> g_argv;

void AbsolutePaths(int* argc, char*** argv) {
  const std::string cwd = std::filesystem::current_path().string() + "/";
  bool artifact_prefix = false;
  for (int i = 0; i < *argc; ++i) {
    std::string arg = (*argv)[i];
    // The program name and options stay as they are. Started in /work, the argument corpus becomes
    // /work/corpus.
    if (i > 0 && !arg.empty() && arg[0] != '-' && arg[0] != '/') arg = cwd + arg;
    for (const char* flag : {"-artifact_prefix=", "-exact_artifact_path=", "-dict="}) {
      std::string_view f(flag);
      if (arg.rfind(f, 0) == 0) {
        artifact_prefix = artifact_prefix || f == "-artifact_prefix=";
        // The directory goes in right behind the equals sign: -dict=a.txt becomes
        // -dict=/work/a.txt. A flag with nothing after the sign is left alone.
        if (arg.size() > f.size() && arg[f.size()] != '/') arg.insert(f.size(), cwd);
      }
    }
    g_args.push_back(arg);
  }
  if (!artifact_prefix) g_args.push_back("-artifact_prefix=" + cwd);
  // Pointers are taken only after the last string is added, since growing g_args could move the
  // strings and leave the pointers dangling.
  for (std::string& arg : g_args) g_argv.push_back(arg.data());
  g_argv.push_back(nullptr);
  *argc = static_cast<int>(g_args.size());
  *argv = g_argv.data();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  AbsolutePaths(argc, argv);
  EnterDirectory();
  return 0;
}

void FuzzCheckFailed(const char* cond, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, cond);
  std::abort();
}

void UnexpectedError(const RuntimeError& e) {
  std::fprintf(stderr, "unexpected failure: %s\n", e.Message().c_str());
  std::abort();
}

// The parts are views into data, not copies, so they are valid only as long as the caller's
// buffer.
FuzzInput SplitInput(const uint8_t* data, size_t size) {
  FuzzInput input;
  std::string_view rest;
  if (size > 0) {
    input.flags = data[0];
    rest = std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1);
  }
  // One more part than separators comes out: the bytes 01 41 FF give flags 1 and the parts "A" and
  // "".
  for (;;) {
    size_t cut = rest.find(static_cast<char>(kPartSeparator));
    input.parts.push_back(rest.substr(0, cut));
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  return input;
}

void ResetForInput() {
  std::error_code ec;
  // Deletes everything in the current directory, so LLVMFuzzerInitialize must already have moved
  // the process into the private one.
  for (const auto& entry : std::filesystem::directory_iterator(".", ec))
    std::filesystem::remove_all(entry.path(), ec);
  SetConsoleBackend(nullptr);
  ResetProgramState();
  ResetScreen(kWhiteOnRed);
  SetClockForTesting([] { return TimeOfDay{12, 34, 56, 78}; });
  // Stays within 0 to n - 1: 10 gives 5, and 1 gives 0.
  SetRandomForTesting([](int n) { return n > 1 ? n / 2 : 0; });
  SetCommandLine(std::vector<std::string>{"tournix"});
}

void WriteParts(const std::vector<std::string_view>& parts, const std::vector<std::string>& names) {
  for (size_t i = 0; i < parts.size() && i < names.size(); ++i) WriteFile(names[i], parts[i]);
}

void WriteFile(const std::string& name, std::string_view bytes) {
  int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  FUZZ_CHECK(fd >= 0);
  // write may take only some of the bytes, so the loop goes on with the rest.
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    FUZZ_CHECK(n > 0);
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  close(fd);
}

std::string ReadFile(const std::string& name) {
  std::string bytes;
  int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  // A missing file reads the same as an empty one; IsFile tells them apart.
  if (fd < 0) return bytes;
  char chunk[1 << 14];
  ssize_t n;
  while ((n = read(fd, chunk, sizeof chunk)) > 0) bytes.append(chunk, static_cast<size_t>(n));
  close(fd);
  return bytes;
}

bool IsFile(const std::string& name) {
  std::error_code ec;
  return std::filesystem::is_regular_file(name, ec);
}

std::vector<std::string> SplitLines(std::string_view text, long long* line_ends) {
  std::vector<std::string> lines;
  long long ends = 0;
  text = text.substr(0, text.find('\x1a'));
  // Text ending in a line end adds no empty last line: "A\r\n" gives one line and one end.
  while (!text.empty()) {
    size_t end = text.find_first_of("\r\n");
    lines.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    ++ends;
    // CR LF is consumed as one end, but LF CR counts as two and yields an empty line between them.
    bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
    text.remove_prefix(end + (crlf ? 2 : 1));
  }
  if (line_ends) *line_ends = ends;
  return lines;
}

size_t CountCrLf(std::string_view text) {
  size_t count = 0;
  for (size_t i = text.find("\r\n"); i != std::string_view::npos; i = text.find("\r\n", i + 2))
    ++count;
  return count;
}

void CheckScreen() {
  const ScreenModel& screen = Screen();
  FUZZ_CHECK(screen.column >= 1 && screen.column <= kScreenColumns);
  FUZZ_CHECK(screen.row >= 1 && screen.row <= kScreenRows);
}
