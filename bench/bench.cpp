// The scale benchmark: whole operations with their file I/O on generated
// pools of 1,000 to 1,000,000 entries, each figure beside `wc -l` on the same
// TOURNIX.DAT, which stands for reading the file once.
//
// Usage: see kUsage. The second form runs one operation once in a pool made
// by the first (standings, all-picks, start-up or import), for a profiler or
// for the peak memory, which the benchmark measures in a fresh process of
// that form.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "entries/entries.h"
#include "platform/command_line.h"
#include "platform/directory.h"
#include "platform/errors.h"
#include "platform/screen.h"
#include "pool/parallel.h"
#include "scoring/scoring.h"
#include "shell/shell.h"
#include "tests/scripted_console.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

const char kUsage[] =
    "Usage: tournix_bench [WORK-DIR] [--max N] [--repeat K] [--threads T]\n"
    "       tournix_bench [--threads T] --run OPERATION POOL-DIR\n"
    "\n"
    "Times options P (standings), A (all picks), F (import), the start-up and\n"
    "the menu on generated pools of 1,000 to N entries (default 1000000) in\n"
    "WORK-DIR (default bench-data), the best of K runs (default 5), each beside\n"
    "its baseline: `wc -l` on the same TOURNIX.DAT, for the import the least\n"
    "durable work (read every file, one append, one sync, delete, sync the\n"
    "directory). T: threads of the passes (default 0: every core). The reports\n"
    "are also timed on 1 and 2 threads, and the peak memory of each option\n"
    "on 1,000,000 entries measured in a fresh process.\n"
    "\n"
    "--run OPERATION POOL-DIR runs standings, all-picks, start-up or import\n"
    "once in a pool the first form made, for a profiler.\n"
    "\n"
    "With N >= 100000, the site's pages on 100,000 entries after round 2 too:\n"
    "`tournix-pool page --out` (time and peak memory) and the paginated\n"
    "standings answered by `tournix-pool serve` (the slowest of 40 requests).\n";

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "tournix_bench: %s\n", what.c_str());
  std::exit(1);
}

// splitmix64: the same pools on every machine.
struct Rng {
  uint64_t state;
  uint64_t Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
};

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// One consistent entry against the field: a coin per game.
void AppendEntry(std::string& out, const std::vector<std::string>& field, long n, Rng& rng) {
  out += "Player " + std::to_string(n) + " [" + std::to_string(100 + rng.Next() % 80) + "]\r\n";
  std::vector<const std::string*> previous;
  for (const std::string& team : field) previous.push_back(&team);
  for (int r = 1; r <= 6; ++r) {
    std::vector<const std::string*> winners;
    uint64_t bits = rng.Next();
    for (size_t g = 0; g < previous.size() / 2; ++g) {
      const std::string* pick = (bits >> g) & 1 ? previous[2 * g + 1] : previous[2 * g];
      winners.push_back(pick);
      out += *pick;
      out += "\r\n";
    }
    previous.swap(winners);
  }
}

void WritePool(const std::string& path, const std::vector<std::string>& field, long entries) {
  std::string partial = path + ".partial";  // an interrupted run leaves no short pool
  std::FILE* f = std::fopen(partial.c_str(), "wb");
  if (!f) Fail("cannot write " + partial);
  Rng rng{static_cast<uint64_t>(entries)};
  std::string chunk;
  for (long n = 1; n <= entries; ++n) {
    AppendEntry(chunk, field, n, rng);
    if (chunk.size() > (1 << 20)) {
      std::fwrite(chunk.data(), 1, chunk.size(), f);
      chunk.clear();
    }
  }
  std::fwrite(chunk.data(), 1, chunk.size(), f);
  if (std::fclose(f) != 0) Fail("cannot write " + partial);
  fs::rename(partial, path);
}

// Starts `argv` with its output to /dev/null and waits for it; returns the
// seconds it took and, in `usage`, what it used.
double RunProcess(std::vector<std::string> args, struct rusage* usage = nullptr,
                  const std::string& errors = "/dev/null") {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  auto start = Clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
    Fail("cannot start " + args[0]);
  posix_spawn_file_actions_destroy(&actions);
  int status;
  struct rusage own;
  if (wait4(pid, &status, 0, usage ? usage : &own) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    Fail(args[0] + " failed");
  return Seconds(start);
}

// `wc -l` is started directly, not through a shell, so that its figure is
// the reading of the file and little else.
double WcSeconds(const std::string& file) { return RunProcess({"wc", "-l", file}); }

// Runs `operation` on a scripted console with `keys` in `dir`, as the main
// menu would (results loaded), and returns its seconds. A failed operation
// ends the benchmark.
double RunOperation(const std::string& dir, const std::function<void()>& operation,
                    const std::string& keys, bool load_results = true) {
  fs::current_path(dir);
  ResetProgramState();
  ResetScreen(kWhiteOnRed);
  SetCommandLine(std::vector<std::string>{"tournix"});
  ScriptedConsole console(keys);
  console.SetStandardOutputIsConsole(true);
  if (load_results) LoadResults();
  auto start = Clock::now();
  try {
    operation();
  } catch (const RuntimeError& e) {
    Fail(dir + ": " + e.Message());
  }
  double seconds = Seconds(start);
  if (!KeepRunning && load_results)
    Fail(dir + ": the operation failed:\n" + ScriptedConsole::CurrentText());
  if (console.KeysLeft() != 0) Fail(dir + ": the operation left keys unread");
  return seconds;
}

double RunStandings(const std::string& dir) {
  fs::remove(dir + "/standings.txt");
  return RunOperation(dir, ReportPoolResults, "standings.txt\n");
}

double RunAllPicks(const std::string& dir) {
  fs::remove(dir + "/allpicks.txt");
  return RunOperation(dir, ReportAllPicks, "allpicks.txt\n");
}

// The program from its start to the main menu, left with ESC.
double RunStartUp(const std::string& dir) {
  return RunOperation(
      dir,
      [&] {
        ProgramOutcome outcome = RunProgram();
        if (outcome.exit_status != 0) Fail(dir + ": start-up failed");
      },
      "{ESC}", false);
}

// The interactive screens that touch the pool: the menu, option I up to its
// first prompt (answered with Enter: no player), the pause, the menu again.
double RunAddPlayerScreen(const std::string& dir) {
  return RunOperation(
      dir,
      [&] {
        ProgramOutcome outcome = RunProgram();
        if (outcome.exit_status != 0) Fail(dir + ": option I failed");
      },
      "I\n {ESC}", false);
}

// Fills `dir` with `files` .PIX files and an empty TOURNIX.DAT.
void MakePixFiles(const std::string& dir, const std::vector<std::string>& field, long files) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(TOURNIX_SOURCE_DIR "/demo/FIELD.DAT", dir + "/FIELD.DAT");
  std::ofstream(dir + "/TOURNIX.DAT", std::ios::binary);
  Rng rng{static_cast<uint64_t>(files)};
  char name[32];
  for (long n = 0; n < files; ++n) {
    std::string entry;
    AppendEntry(entry, field, n, rng);
    std::snprintf(name, sizeof name, "/%08ld.PIX", n);
    std::ofstream(dir + name, std::ios::binary) << entry;
  }
}

double RunImport(const std::string& dir, long files) {
  double seconds = RunOperation(dir, ImportPixFiles, "");
  if (fs::file_size(dir + "/TOURNIX.DAT") == 0 || !FindFilesWithExtension(".PIX").empty())
    Fail(dir + ": not every .PIX file was imported");
  std::vector<std::string> lines = ReadLines(dir + "/TOURNIX.DAT");
  if (static_cast<long>(lines.size()) != 64 * files) Fail(dir + ": wrong number of lines imported");
  return seconds;
}

// The least durable import: every .PIX file read, their bytes appended to
// TOURNIX.DAT in one write, one sync, the files deleted, the directory synced.
double ImportBaseline(const std::string& dir) {
  auto start = Clock::now();
  std::vector<std::string> names = FindFilesWithExtension(".PIX");
  std::string all;
  for (const std::string& name : names) {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    all.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  int fd = open((dir + "/TOURNIX.DAT").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0 || write(fd, all.data(), all.size()) != static_cast<ssize_t>(all.size()) ||
      fsync(fd) != 0)
    Fail(dir + ": the baseline import failed");
  close(fd);
  for (const std::string& name : names) unlink((dir + "/" + name).c_str());
  int dir_fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0 || fsync(dir_fd) != 0) Fail(dir + ": cannot sync the directory");
  close(dir_fd);
  return Seconds(start);
}

// Writes `bytes` bytes to a new file `path` in 2 MB writes, then removes it.
double WriteSeconds(const std::string& path, size_t bytes) {
  std::vector<char> block(size_t{2} << 20, 'x');
  fs::remove(path);
  auto start = Clock::now();
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail("cannot write " + path);
  for (size_t done = 0; done < bytes;) {
    const size_t n = std::min(block.size(), bytes - done);
    if (write(fd, block.data(), n) != static_cast<ssize_t>(n)) Fail("cannot write " + path);
    done += n;
  }
  close(fd);
  const double seconds = Seconds(start);
  fs::remove(path);
  return seconds;
}

double Best(int repeat, const std::function<double()>& run) {
  double best = 1e9;
  for (int i = 0; i < repeat; ++i) best = std::min(best, run());
  return best;
}

// Peak resident memory of an operation in a fresh process, in MiB, as the
// process itself reports it: the rusage of a spawned child counts the
// parent's memory too.
double PeakMiB(const char* self, const std::string& operation, const std::string& dir) {
  const std::string report = dir + "/peak.txt";
  RunProcess({self, "--threads", std::to_string(PassThreadCount), "--run", operation, dir}, nullptr,
             report);
  std::ifstream in(report);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fs::remove(report);
  const size_t at = text.find("peak ");
  if (at == std::string::npos) Fail(operation + ": no peak memory reported");
  return std::atol(text.c_str() + at + 5) / 1024.0;
}

void Row(const char* what, long entries, int through, double seconds, double base,
         const char* base_name = "wc -l") {
  std::printf("%-30s %9ld  round %d  %9.4f s   %-8s %8.4f s   ratio %7.2f\n", what, entries,
              through, seconds, base_name, base, base > 0 ? seconds / base : 0.0);
  std::fflush(stdout);
}

// One operation from the command line, for a profiler.
int RunOne(const std::string& operation, const std::string& dir) {
  double seconds;
  if (operation == "standings") {
    seconds = RunStandings(dir);
  } else if (operation == "all-picks") {
    seconds = RunAllPicks(dir);
  } else if (operation == "start-up") {
    seconds = RunStartUp(dir);
  } else if (operation == "import") {
    seconds = RunOperation(dir, ImportPixFiles, "");
  } else {
    Fail("unknown operation " + operation + "\n" + kUsage);
  }
  // The peak of this process's own memory since its start (the rusage of a
  // spawned child also counts the parent it was spawned from).
  long peak_kib = 0;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) peak_kib = std::atol(line.c_str() + 6);
  std::fprintf(stderr, "%s: %.4f s, peak %ld KiB\n", operation.c_str(), seconds, peak_kib);
  return 0;
}

// The site's pages at scale: `page --out` and the paginated standings of
// `serve`, on 100,000 entries after round 2.
struct PagesFigures {
  double page_seconds = 0, page_mib = 0;  // tournix-pool page --out
  double standings_ms = 0;                // the slowest standings page answered
};

// Runs `args` and prints its peak memory in KiB on standard error: a fresh,
// small process spawns it, so the child's peak counts little of the parent's.
int RunMeasured(char** args) {
  struct rusage usage {};
  std::vector<std::string> command;
  for (char** arg = args; *arg; ++arg) command.push_back(*arg);
  RunProcess(command, &usage);
  std::fprintf(stderr, "peak %ld KiB\n", usage.ru_maxrss);
  return 0;
}

// One GET of `path` from 127.0.0.1:`port`, the whole answer read; its
// milliseconds, or -1 when it failed or was not a 200.
double GetMs(int port, const std::string& path, std::string* body = nullptr) {
  const auto start = Clock::now();
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  const std::string request =
      "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  std::string answer;
  if (write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
    char buf[65536];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) answer.append(buf, n);
  }
  close(fd);
  const double ms = 1000 * Seconds(start);
  if (answer.rfind("HTTP/1.1 200", 0) != 0) return -1;
  if (body) *body = answer;
  return ms;
}

PagesFigures MeasurePages(const std::string& work, const std::vector<std::string>& field,
                          const std::string& self) {
  const std::string source = TOURNIX_SOURCE_DIR;
  const std::string pool = work + "/pages-100000", out = work + "/pages-100000-out";
  fs::create_directories(pool);
  if (!fs::exists(pool + "/TOURNIX.DAT")) WritePool(pool + "/TOURNIX.DAT", field, 100000);
  fs::copy_file(source + "/demo/FIELD.DAT", pool + "/FIELD.DAT",
                fs::copy_options::overwrite_existing);
  std::ofstream(pool + "/WEIGHTS.DAT", std::ios::binary) << "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n";
  for (int r = 1; r <= 2; ++r)
    fs::copy_file(source + "/tests/data/2023/ROUND" + std::to_string(r) + ".DAT",
                  pool + "/ROUND" + std::to_string(r) + ".DAT",
                  fs::copy_options::overwrite_existing);
  PagesFigures f;
  // page --out, in a fresh small process that reports the peak.
  fs::remove_all(out);
  const std::string report = work + "/pages-peak.txt";
  f.page_seconds = RunProcess(
      {self, "--measure", TOURNIX_POOL_BINARY, "--quiet", "--dir", pool, "page", "--out", out},
      nullptr, report);
  std::ifstream in(report);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t at = text.find("peak ");
  if (at == std::string::npos) Fail("page --out: no peak memory reported");
  f.page_mib = std::atol(text.c_str() + at + 5) / 1024.0;
  fs::remove(report);
  fs::remove_all(out);
  std::printf("%-30s %9d  round 2  %9.4f s   peak %.1f MiB\n", "tournix-pool page --out", 100000,
              f.page_seconds, f.page_mib);

  // serve: the first request reads the pool, the outlook runs behind it;
  // the standings are timed once it is done, as a visitor finds them.
  const std::string errors = work + "/serve-errors.txt";
  std::vector<std::string> args = {TOURNIX_POOL_BINARY, "--dir",      pool, "serve",
                                   "--listen",          "127.0.0.1:0"};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
    Fail("cannot start tournix-pool serve");
  posix_spawn_file_actions_destroy(&actions);
  int port = 0;
  for (int i = 0; i < 100 && port == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::ifstream log(errors);
    std::string line;
    std::getline(log, line);
    const size_t colon = line.find("127.0.0.1:");
    if (colon != std::string::npos) port = std::atoi(line.c_str() + colon + 10);
  }
  std::string body;
  for (int i = 0; i < 600 && port != 0; ++i) {
    if (GetMs(port, "/outlook.html", &body) >= 0 &&
        body.find("being computed") == std::string::npos)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  double worst = -1;
  for (int i = 0; i < 40 && port != 0; ++i) {
    const std::string path = i % 4 == 0   ? "/"
                             : i % 4 == 1 ? "/by-score.html"
                             : i % 4 == 2 ? "/index-" + std::to_string(2 + 37 * i % 999) + ".html"
                                          : "/by-score-" + std::to_string(1000 - 23 * i) + ".html";
    const double ms = GetMs(port, path);
    if (ms < 0) Fail("serve: no standings at " + path);
    worst = std::max(worst, ms);
  }
  kill(pid, SIGTERM);
  int status;
  waitpid(pid, &status, 0);
  fs::remove(errors);
  if (port == 0) Fail("serve did not start");
  f.standings_ms = worst;
  std::printf("%-30s %9d  round 2  %9.2f ms  (slowest of 40 pages)\n", "serve: standings page",
              100000, worst);
  return f;
}

// The figures that the targets are judged by.
struct Figures {
  std::map<std::pair<long, int>, double> standings, standings_ratio, all_picks, all_picks_ratio,
      pool_csv_ratio, start_up, add_player;
  std::map<long, double> import, import_baseline;
  std::map<std::string, double> peak_mib;                 // by operation, 1,000,000 entries
  std::map<unsigned, double> standings_on, all_picks_on;  // by threads, the largest pool
  double endings_ratio = -1;  // endings / outlook, 10,000 entries, 7 games left; -1: not run
};

void Target(const char* what, double figure, double limit, const char* unit = "") {
  std::printf("  %-58s %8.2f%s  (at most %g%s)  %s\n", what, figure, unit, limit, unit,
              figure <= limit ? "met" : "NOT MET");
}

void PrintTargets(const Figures& f, long max_entries, unsigned threads) {
  std::printf("targets:\n");
  if (max_entries >= 1000000) {
    double worst = 0;
    for (int through : {0, 2, 5}) worst = std::max(worst, f.standings_ratio.at({1000000, through}));
    Target("standings of 1,000,000 entries / wc -l (worst round)", worst, 1);
    Target("  stretch", worst, 0.5);
    Target("all picks of 1,000,000 entries / wc -l", f.all_picks_ratio.at({1000000, 2}), 2);
    for (const auto& [operation, mib] : f.peak_mib)
      Target(("peak memory of " + operation + ", 1,000,000 entries").c_str(), mib, 150, " MiB");
    double csv = 0;
    for (int through : {0, 2, 5}) csv = std::max(csv, f.pool_csv_ratio.at({1000000, through}));
    Target("tournix-pool standings csv, 1,000,000 entries / wc -l", csv, 2);
    double linear = 0;
    for (int through : {0, 2, 5})
      linear =
          std::max(linear, f.standings.at({1000000, through}) / f.standings.at({100000, through}));
    Target("standings 1,000,000 / 100,000 (worst round)", linear, 12);
    Target("all-picks 1,000,000 / 100,000",
           f.all_picks.at({1000000, 2}) / f.all_picks.at({100000, 2}), 12);
    // Instant: no work in proportion to the pool before the manager asks.
    double start_up = 0, add_player = 0;
    for (int through : {0, 2, 5}) {
      start_up = std::max(start_up, 1000 * f.start_up.at({1000000, through}));
      add_player = std::max(add_player, 1000 * f.add_player.at({1000000, through}));
    }
    Target("start-up to the menu, 1,000,000 entries (worst round)", start_up, 10, " ms");
    Target("menu and option I to its prompt, 1,000,000 entries", add_player, 10, " ms");
  }
  if (max_entries >= 100000) {
    double worst = 0;
    for (int through : {0, 2, 5}) worst = std::max(worst, f.all_picks_ratio.at({100000, through}));
    Target("all-picks of 100,000 entries / wc -l (worst round)", worst, 10);
  }
  // About half the time on 2 threads as on 1.
  if (f.standings_on.count(2)) {
    Target("standings on 2 threads / on 1", f.standings_on.at(2) / f.standings_on.at(1), 0.6);
    Target("all picks on 2 threads / on 1", f.all_picks_on.at(2) / f.all_picks_on.at(1), 0.6);
  }
  Target("import of 10,000 .PIX files / import of 1,000", f.import.at(10000) / f.import.at(1000),
         12);
  Target("import of 10,000 .PIX files", f.import.at(10000), 0.5, " s");
  if (f.endings_ratio >= 0)
    Target("endings / outlook, 10,000 entries, 7 games left", f.endings_ratio, 5);
  (void)threads;
}

// tournix-pool endings (with prizes) beside tournix-pool outlook (without)
// on the pool of 10,000 entries after round 3 (7 games left, 128 outcomes),
// each a fresh process with its output to /dev/null; the ratio of the two.
double TimeEndings(const std::string& pool, const std::string& source, int repeat) {
  for (int r = 1; r <= 6; ++r) {
    const std::string round = pool + "/ROUND" + std::to_string(r) + ".DAT";
    if (r <= 3)
      fs::copy_file(source + "/tests/data/2023/ROUND" + std::to_string(r) + ".DAT", round,
                    fs::copy_options::overwrite_existing);
    else
      fs::remove(round);
  }
  const double outlook = Best(repeat, [&] {
    return RunProcess({TOURNIX_POOL_BINARY, "--quiet", "--dir", pool, "outlook"});
  });
  // The endings with prizes (50/30/20 of a 10.00 fee), beside the plain
  // outlook: the prizes file is there for the endings only.
  const std::string prizes = pool + "/PRIZES.DAT";
  std::ofstream(prizes, std::ios::binary)
      << "FEE 10.00\r\nPLACE 1 50.00%\r\nPLACE 2 30.00%\r\nPLACE 3 20.00%\r\n";
  const double endings = Best(repeat, [&] {
    return RunProcess({TOURNIX_POOL_BINARY, "--quiet", "--dir", pool, "endings"});
  });
  fs::remove(prizes);
  Row("tournix-pool endings", 10000, 3, endings, outlook, "outlook");
  return endings / outlook;
}

void PrintPagesTargets(const PagesFigures& f) {
  Target("page --out of 100,000 entries after round 2", f.page_seconds, 10, " s");
  Target("  its peak memory", f.page_mib, 300, " MiB");
  Target("serve: a standings page of 100,000 entries", f.standings_ms, 100, " ms");
}

}  // namespace

int main(int argc, char** argv) {
  std::string work = "bench-data";
  long max_entries = 1000000;
  int repeat = 5;  // the best of five: the machine may be busy with other work
  unsigned threads = 0;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (!std::strcmp(argv[i], "--run") && i + 2 < argc) {
      PassThreadCount = threads;
      return RunOne(argv[i + 1], fs::canonical(argv[i + 2]));
    } else if (!std::strcmp(argv[i], "--measure") && i + 1 < argc) {
      return RunMeasured(argv + i + 1);
    } else if (!std::strcmp(argv[i], "--max") && i + 1 < argc) {
      max_entries = std::atol(argv[++i]);
    } else if (!std::strcmp(argv[i], "--repeat") && i + 1 < argc) {
      repeat = std::max(1, std::atoi(argv[++i]));
    } else if (!std::strcmp(argv[i], "--threads") && i + 1 < argc) {
      threads = static_cast<unsigned>(std::max(0, std::atoi(argv[++i])));  // 0: every core
    } else if (argv[i][0] == '-') {
      std::fputs(kUsage, stderr);
      return 2;
    } else {
      work = argv[i];
    }
  }
  PassThreadCount = threads;
  const unsigned used = PassThreads(threads);
  const std::string self = fs::canonical("/proc/self/exe");
  const std::string source = TOURNIX_SOURCE_DIR;
  fs::create_directories(work);
  work = fs::canonical(work);
  std::vector<std::string> field = ReadLines(source + "/demo/FIELD.DAT");
  if (field.size() != 64) Fail("demo/FIELD.DAT must hold 64 teams");

  std::printf(
      "tournix benchmark: %u threads (of %u cores), best of %d runs, times include all file "
      "I/O\n\n",
      used, std::max(1u, std::thread::hardware_concurrency()), repeat);
  Figures figures;
  const int kThrough[] = {0, 2, 5};
  for (long entries = 1000; entries <= max_entries; entries *= 10) {
    std::string pool = work + "/pool-" + std::to_string(entries);
    fs::create_directories(pool);
    std::string picks = pool + "/TOURNIX.DAT";
    if (!fs::exists(picks)) WritePool(picks, field, entries);
    fs::copy_file(source + "/demo/FIELD.DAT", pool + "/FIELD.DAT",
                  fs::copy_options::overwrite_existing);
    std::ofstream(pool + "/WEIGHTS.DAT", std::ios::binary) << "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n";
    for (int through : kThrough) {
      for (int r = 1; r <= 6; ++r) {
        std::string round = pool + "/ROUND" + std::to_string(r) + ".DAT";
        if (r <= through) {
          fs::copy_file(source + "/tests/data/2023/ROUND" + std::to_string(r) + ".DAT", round,
                        fs::copy_options::overwrite_existing);
        } else {
          fs::remove(round);
        }
      }
      const std::pair<long, int> key{entries, through};
      double wc = Best(repeat, [&] { return WcSeconds(picks); });
      double start_up = Best(repeat, [&] { return RunStartUp(pool); });
      figures.start_up[key] = start_up;
      Row("start-up to the menu", entries, through, start_up, wc);
      double add_player = Best(repeat, [&] { return RunAddPlayerScreen(pool); });
      figures.add_player[key] = add_player;
      Row("menu, option I to its prompt", entries, through, add_player, wc);
      double standings = Best(repeat, [&] { return RunStandings(pool); });
      figures.standings[key] = standings;
      figures.standings_ratio[key] = standings / wc;
      Row("standings to a file", entries, through, standings, wc);
      // The second program, a fresh process as a user runs it.
      double pool_csv = Best(repeat, [&] {
        return RunProcess(
            {TOURNIX_POOL_BINARY, "--quiet", "--dir", pool, "standings", "--format", "csv"});
      });
      figures.pool_csv_ratio[key] = pool_csv / wc;
      Row("tournix-pool standings csv", entries, through, pool_csv, wc);
      // The all-picks report does not look at the results: one round is
      // enough for the largest pool, whose report is about 2 GB.
      if (entries <= 100000 || through == 2) {
        double all_picks = Best(repeat, [&] { return RunAllPicks(pool); });
        figures.all_picks[key] = all_picks;
        figures.all_picks_ratio[key] = all_picks / wc;
        Row("all-picks report to a file", entries, through, all_picks, wc);
        if (entries == max_entries) {
          // What writing the report's bytes alone takes: one file, 2 MB writes.
          const size_t bytes = fs::file_size(pool + "/allpicks.txt");
          const double write =
              Best(repeat, [&] { return WriteSeconds(pool + "/write.tmp", bytes); });
          Row("  writing its bytes alone", entries, through, write, wc);
        }
        fs::remove(pool + "/allpicks.txt");
      }
    }
    if (entries == max_entries && used > 1) {
      // The reports on fewer threads, round 5 (all picks: any round).
      const double wc = Best(repeat, [&] { return WcSeconds(picks); });
      for (unsigned t : {1u, 2u, used}) {
        PassThreadCount = t;
        const double standings = Best(repeat, [&] { return RunStandings(pool); });
        const double all_picks = Best(repeat, [&] { return RunAllPicks(pool); });
        fs::remove(pool + "/allpicks.txt");
        figures.standings_on[t] = standings;
        figures.all_picks_on[t] = all_picks;
        const std::string s_name = "standings, " + std::to_string(t) + " threads";
        const std::string a_name = "all picks, " + std::to_string(t) + " threads";
        Row(s_name.c_str(), entries, 5, standings, wc);
        Row(a_name.c_str(), entries, 5, all_picks, wc);
      }
      PassThreadCount = threads;
    }
    if (entries == 1000000) {
      for (const char* operation : {"standings", "all-picks", "start-up"}) {
        figures.peak_mib[operation] = PeakMiB(self.c_str(), operation, pool);
        std::printf("peak memory of %s, %ld entries (round 5): %.1f MiB\n", operation, entries,
                    figures.peak_mib[operation]);
      }
      fs::remove(pool + "/allpicks.txt");
    }
    std::printf("\n");
  }

  for (long files : {1000L, 10000L}) {
    std::string pool = work + "/import-" + std::to_string(files);
    double best = 1e9, baseline = 1e9;
    for (int i = 0; i < repeat; ++i) {
      MakePixFiles(pool, field, files);
      best = std::min(best, RunImport(pool, files));
      MakePixFiles(pool, field, files);
      fs::current_path(pool);
      baseline = std::min(baseline, ImportBaseline(pool));
    }
    figures.import[files] = best;
    figures.import_baseline[files] = baseline;
    Row("import of .PIX files", files, 0, best, baseline, "baseline");
    fs::current_path(work);
    fs::remove_all(pool);
  }
  if (max_entries >= 10000) {
    figures.endings_ratio = TimeEndings(work + "/pool-10000", source, repeat);
    std::printf("\n");
  }
  std::printf("\n");
  PagesFigures pages;
  if (max_entries >= 100000) {
    pages = MeasurePages(work, field, self);
    std::printf("\n");
  }
  PrintTargets(figures, max_entries, used);
  if (max_entries >= 100000) PrintPagesTargets(pages);
  std::printf("\nto run again: %s %s --max %ld --repeat %d%s\n", self.c_str(), work.c_str(),
              max_entries, repeat,
              threads ? (" --threads " + std::to_string(threads)).c_str() : "");
  return 0;
}
