// The scale benchmark: whole operations with their file I/O on generated
// pools of 1,000 to 1,000,000 entries, each figure beside `wc -l` on the same
// TOURNIX.DAT, which stands for reading the file once.
//
// Usage: tournix_bench [work-dir] [--max N] [--repeat K]
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "entries/entries.h"
#include "platform/scripted_console.h"
#include "scoring/scoring.h"
#include "shell/shell.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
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
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::perror(path.c_str());
    std::exit(1);
  }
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
  std::fclose(f);
}

double WcSeconds(const std::string& file) {
  auto start = Clock::now();
  std::string command = "wc -l '" + file + "' > /dev/null";
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "wc failed\n");
  return Seconds(start);
}

// Runs one operation of the program on a scripted console in `dir`.
double RunOperation(const std::string& dir, int through, void (*operation)(),
                    const std::string& keys) {
  fs::current_path(dir);
  ResetProgramState();
  ResetScreen(kWhiteOnRed);
  ScriptedConsole console(keys);
  console.SetStandardOutputIsConsole(true);
  LoadResults();
  if (ResultsThroughRound != through) {
    std::fprintf(stderr, "pool %s loads through round %d, not %d\n", dir.c_str(),
                 ResultsThroughRound, through);
    std::exit(1);
  }
  auto start = Clock::now();
  try {
    operation();
  } catch (const RuntimeError& e) {
    std::fprintf(stderr, "%s: %s\n", dir.c_str(), e.Message().c_str());
    std::exit(1);
  }
  double seconds = Seconds(start);
  if (!KeepRunning) {
    std::fprintf(stderr, "%s: the operation failed:\n%s\n", dir.c_str(),
                 ScriptedConsole::CurrentText().c_str());
    std::exit(1);
  }
  return seconds;
}

double Best(int repeat, const std::function<double()>& run) {
  double best = 1e9;
  for (int i = 0; i < repeat; ++i) best = std::min(best, run());
  return best;
}

// Peak resident memory of the standings in a child process, in MiB.
double StandingsPeakMiB(const std::string& dir, int through) {
  pid_t pid = fork();
  if (pid == 0) {
    RunOperation(dir, through, ReportPoolResults, "standings.txt\n");
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    std::FILE* f = std::fopen((dir + "/peak.txt").c_str(), "w");
    std::fprintf(f, "%ld\n", usage.ru_maxrss);
    std::fclose(f);
    _exit(0);
  }
  int status;
  waitpid(pid, &status, 0);
  long kib = 0;
  std::FILE* f = std::fopen((dir + "/peak.txt").c_str(), "r");
  if (f && std::fscanf(f, "%ld", &kib) != 1) kib = 0;
  if (f) std::fclose(f);
  return kib / 1024.0;
}

void Row(const char* what, long entries, int through, double seconds, double wc) {
  std::printf("%-26s %9ld  round %d  %9.4f s   wc -l %8.4f s   ratio %6.2f\n", what, entries,
              through, seconds, wc, wc > 0 ? seconds / wc : 0.0);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  std::string work = "bench-data";
  long max_entries = 1000000;
  int repeat = 3;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--max") && i + 1 < argc) {
      max_entries = std::atol(argv[++i]);
    } else if (!std::strcmp(argv[i], "--repeat") && i + 1 < argc) {
      repeat = std::atoi(argv[++i]);
    } else {
      work = argv[i];
    }
  }
  const std::string source = TOURNIX_SOURCE_DIR;
  fs::create_directories(work);
  work = fs::canonical(work);
  std::vector<std::string> field = ReadLines(source + "/demo/FIELD.DAT");
  if (field.size() != 64) {
    std::fprintf(stderr, "demo/FIELD.DAT must hold 64 teams\n");
    return 1;
  }

  std::printf("tournix benchmark: best of %d runs, times include all file I/O\n\n", repeat);
  const int kThrough[] = {0, 2, 5};
  for (long entries = 1000; entries <= max_entries; entries *= 10) {
    std::string pool = work + "/pool-" + std::to_string(entries);
    fs::create_directories(pool);
    std::string picks = pool + "/TOURNIX.DAT";
    struct stat st;
    if (stat(picks.c_str(), &st) != 0) WritePool(picks, field, entries);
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
      double wc = Best(repeat, [&] { return WcSeconds(picks); });
      double loading = Best(repeat, [&] {
        auto start = Clock::now();
        RunOperation(pool, through, [] {}, "");
        return Seconds(start);
      });
      Row("start-up loading", entries, through, loading, wc);
      double standings = Best(repeat, [&] {
        return RunOperation(pool, through, ReportPoolResults, "standings.txt\n");
      });
      Row("standings to a file", entries, through, standings, wc);
      if (entries <= 100000 || through == 2) {
        double all_picks = Best(std::min(repeat, entries > 100000 ? 1 : repeat), [&] {
          return RunOperation(pool, through, ReportAllPicks, "allpicks.txt\n");
        });
        Row("all-picks report to a file", entries, through, all_picks, wc);
        fs::remove(pool + "/allpicks.txt");
      }
    }
    if (entries == 1000000) {
      std::printf("peak memory of the standings of %ld entries: %.1f MiB\n", entries,
                  StandingsPeakMiB(pool, 5));
    }
    std::printf("\n");
  }

  for (long files : {1000L, 10000L}) {
    std::string pool = work + "/import-" + std::to_string(files);
    fs::remove_all(pool);
    fs::create_directories(pool);
    fs::copy_file(source + "/demo/FIELD.DAT", pool + "/FIELD.DAT");
    std::ofstream(pool + "/TOURNIX.DAT", std::ios::binary);
    Rng rng{static_cast<uint64_t>(files)};
    char name[32];
    for (long n = 0; n < files; ++n) {
      std::string entry;
      AppendEntry(entry, field, n, rng);
      std::snprintf(name, sizeof name, "/%08ld.PIX", n);
      std::ofstream(pool + name, std::ios::binary) << entry;
    }
    double seconds = RunOperation(pool, 0, ImportPixFiles, "");
    double wc = WcSeconds(pool + "/TOURNIX.DAT");
    Row("import of .PIX files", files, 0, seconds, wc);
    fs::current_path(work);
    fs::remove_all(pool);
  }
  return 0;
}
