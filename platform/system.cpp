// Fatal errors, strings, the clock, the random source, the command line and
// the directory search.
#include <dirent.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <random>

#include "platform/platform.h"

// Gathers the services that depend on the process and its system: building runtime errors,
// upper-casing, time, random numbers, arguments and file search. The clock and the random source
// each consult a replaceable function first and fall back to the real one when it is empty.
// Arguments live in one shared list, so SetCommandLine has to run before ParamCount and ParamStr
// can report them.
RuntimeError RuntimeError::Io(int code, std::string location) {
  RuntimeError e;
  e.exit_status_ = code;
  e.location_ = std::move(location);
  return e;
}

RuntimeError RuntimeError::Interrupted(int signal) {
  RuntimeError e;
  // The shell convention for death by signal: SIGINT, 2, gives 130.
  e.exit_status_ = 128 + signal;
  e.signal_ = signal;
  return e;
}

std::string RuntimeError::Message() const {
  if (IsInterruption()) return "";
  return "Runtime error " + IntText(exit_status_) + " at " + location_ + ".";
}

// Only ASCII letters change, so the bytes of UTF-8 characters pass through intact.
char UpCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpCaseString(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = UpCase(c);
  return out;
}

std::string IntText(long long n) { return std::to_string(n); }

namespace {

std::function<TimeOfDay()> g_clock;
std::function<int(int)> g_random;
// The fixed seed gives the same sequence on every run until Randomize is called.
std::mt19937 g_engine(12345);
std::vector<std::string> g_args;

}  // namespace

TimeOfDay GetTime() {
  if (g_clock) return g_clock();
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  struct tm local;
  time_t seconds = tv.tv_sec;
  localtime_r(&seconds, &local);
  // Microseconds become hundredths, rounded down: 987654 gives 98.
  return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(tv.tv_usec / 10000)};
}

Date GetDate() {
  time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  // The C library counts years from 1900 and months from 0; the weekday stays 0 for Sunday.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday};
}

void Randomize() {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  g_engine.seed(static_cast<unsigned>(tv.tv_sec * 1000003u + tv.tv_usec));
}

int Random(int n) {
  // Guards the range below, which would be 0 to -1 for n = 0; a replacement function never sees
  // such an n either.
  if (n <= 0) return 0;
  if (g_random) return g_random(n);
  return std::uniform_int_distribution<int>(0, n - 1)(g_engine);
}

void SetClockForTesting(std::function<TimeOfDay()> clock) { g_clock = std::move(clock); }
void SetRandomForTesting(std::function<int(int)> random) { g_random = std::move(random); }

void SetCommandLine(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.emplace_back(argv[i]);
  SetCommandLine(std::move(args));
}

void SetCommandLine(std::vector<std::string> args) { g_args = std::move(args); }

// The program name in front is not counted.
int ParamCount() { return g_args.empty() ? 0 : static_cast<int>(g_args.size()) - 1; }

std::string ParamStr(int n) {
  if (n == 0) {
    char path[4096];
    ssize_t len = readlink("/proc/self/exe", path, sizeof(path) - 1);
    // readlink adds no terminating zero, so the length it returns bounds the string.
    if (len > 0) return std::string(path, static_cast<size_t>(len));
    return g_args.empty() ? "" : g_args[0];
  }
  if (n < 0 || n >= static_cast<int>(g_args.size())) return "";
  return g_args[static_cast<size_t>(n)];
}

std::vector<std::string> FindFilesWithExtension(std::string_view extension) {
  std::vector<std::string> names;
  DIR* dir = opendir(".");
  // An unreadable directory looks the same to the caller as one without matches.
  if (!dir) return names;
  std::string wanted = UpCaseString(extension);
  while (struct dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    size_t dot = name.rfind('.');
    // A name whose only dot comes first, such as ".dat", has no extension.
    if (dot == std::string::npos || dot == 0) continue;
    // The dot is part of the comparison, so the extension must be passed with it: ".dat" matches
    // "A.DAT", "dat" matches nothing.
    if (UpCaseString(std::string_view(name).substr(dot)) == wanted) names.push_back(name);
  }
  closedir(dir);
  // readdir promises no order; sorting by bytes puts "B.dat" before "a.dat".
  std::sort(names.begin(), names.end());
  return names;
}
