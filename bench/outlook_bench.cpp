// The outlook benchmark: the engine on generated pools, each figure beside
// its target. Pools are random consistent brackets from a fixed seed (better
// seeds win more often, as in a real pool), on the 2023 field when the source
// tree is at hand.
//
// Usage: tournix_outlook_bench [--threads N] [--only CASE] [--help]
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "pool/outlook.h"
#include "pool/outlook_input.h"
#include "pool/tournament.h"

namespace {

std::vector<std::string> FieldNames() {
  std::vector<std::string> names;
#ifdef TOURNIX_SOURCE_DIR
  std::ifstream in(std::string(TOURNIX_SOURCE_DIR) + "/tests/data/2023/FIELD.DAT");
  for (std::string line; names.size() < 64 && std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    names.push_back(line);
  }
#endif
  if (names.size() != 64) {
    names.clear();
    for (int s = 0; s < 64; ++s) names.push_back("Team " + std::to_string(s + 1));
  }
  return names;
}

// A bracket in which seed a beats seed b with chance b / (a + b); rounds up
// to `decided` are copied from `real`.
void RandomBracket(const OutlookPool& pool, std::mt19937_64& rng, int decided, std::array<int16_t, 63>* out) {
  std::array<int, 64> slot{};
  for (int s = 0; s < 64; ++s) slot[s] = s;
  for (int r = 1; r <= 6; ++r)
    for (int j = 0; j < (64 >> r); ++j) {
      int g = FirstGameOfRound(r) + j;
      int a = slot[2 * j], b = slot[2 * j + 1];
      int w;
      if (r <= decided) {
        w = pool.winners[g] == pool.field[a] ? a : b;
      } else {
        double sa = SeedOfLine(a % 16), sb = SeedOfLine(b % 16);
        w = std::uniform_real_distribution<double>(0, 1)(rng) < sb / (sa + sb) ? a : b;
      }
      (*out)[g] = pool.field[w];
      slot[j] = w;
    }
}

OutlookPool MakePool(int decided, int entries, uint64_t seed) {
  std::mt19937_64 rng(seed);
  OutlookPool pool;
  pool.team_names = FieldNames();
  for (int s = 0; s < 64; ++s) pool.field[s] = static_cast<int16_t>(s);
  pool.weights = {0, 1, 2, 4, 8, 16, 32};
  pool.results_through_round = decided;
  pool.winners.fill(-1);
  std::array<int16_t, 63> real{};
  RandomBracket(pool, rng, 0, &real);
  for (int g = 0; g < FirstGameOfRound(decided + 1); ++g) pool.winners[g] = real[g];
  for (int e = 0; e < entries; ++e) {
    OutlookEntry entry;
    entry.name = "Entry " + std::to_string(e + 1);
    RandomBracket(pool, rng, 0, &entry.picks);
    pool.entries.push_back(std::move(entry));
  }
  return pool;
}

// The demo pool after round 1 (its files but ROUND2.DAT, in a new
// directory): 31 games left, the exact walk of 2^31 outcomes. False when the
// source tree is not at hand.
bool DemoPoolAfterRound1(OutlookPool* pool, std::string* error) {
#ifdef TOURNIX_SOURCE_DIR
  namespace fs = std::filesystem;
  const fs::path demo = fs::path(TOURNIX_SOURCE_DIR) / "demo";
  std::string name = (fs::temp_directory_path() / "tournix-bench-demo-XXXXXX").string();
  if (!mkdtemp(name.data())) {
    *error = "no temporary directory: " + std::string(std::strerror(errno));
    return false;
  }
  const fs::path dir = name;
  for (const char* name : {"FIELD.DAT", "ROUND1.DAT", "WEIGHTS.DAT", "SYNONYMS.DAT", "TOURNIX.DAT"})
    fs::copy_file(demo / name, dir / name, fs::copy_options::overwrite_existing);
  OutlookInput input = ReadOutlookInput(dir.string(), ReadPoolBasics(dir.string()));
  fs::remove_all(dir);
  *error = input.problem;
  *pool = std::move(input.pool);
  return input.problem.empty();
#else
  (void)pool;
  *error = "the source tree's demo pool is not at hand";
  return false;
#endif
}

// outlook --next against the outlook it is based on, on the demo pool after
// round 1: each timed `runs` times, alternately, their medians compared with
// the target of at most twice the outlook.
bool CompareNextWithOutlook(int threads, int runs) {
  OutlookPool pool;
  std::string error;
  if (!DemoPoolAfterRound1(&pool, &error)) {
    std::printf("next-demo: skipped (%s)\n", error.c_str());
    return true;
  }
  std::vector<double> times[2];
  OutlookResult r;
  for (int run = 0; run < runs; ++run)
    for (int next = 0; next < 2; ++next) {
      OutlookOptions o;
      o.threads = threads;
      o.rooting = next == 1;
      auto t0 = std::chrono::steady_clock::now();
      if (!ComputeOutlook(pool, o, &r, &error)) {
        std::fprintf(stderr, "next-demo: %s\n", error.c_str());
        return false;
      }
      times[next].push_back(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  const double plain = median(times[0]), next = median(times[1]), ratio = next / plain;
  constexpr double kTargetRatio = 2.0;
  std::printf(
      "next-demo %6zu entries, %2d games left, outlook %.3f s, outlook --next %.3f s "
      "(medians of %d): x%.2f (target <= x%.0f)%s\n",
      pool.entries.size(), r.games_left, plain, next, runs, ratio, kTargetRatio,
      ratio <= kTargetRatio ? "" : "  NOT MET");
  std::fflush(stdout);
  return true;
}

long PeakKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

struct Case {
  const char* name;
  int decided;
  int entries;
  bool simulate;
  double target_seconds;  // on 15 cores
  // With prizes: three paid places, timed against the same pool without
  // them (the case named `plain`, run just before); target: at most
  // `target_ratio` times its time.
  const char* plain = nullptr;
  double target_ratio = 0;
};

// Three paid places of a pot of 100 entries at 10.00: 50 %, 30 %, 20 %.
const std::vector<int64_t> kThreePlaces = {50000, 30000, 20000};

}  // namespace

int main(int argc, char** argv) {
  int threads = 0;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--threads" && i + 1 < argc) {
      threads = std::atoi(argv[++i]);
    } else if (a == "--only" && i + 1 < argc) {
      only = argv[++i];
    } else if (a == "--help" || a == "-h") {
      std::printf(
          "Usage: tournix_outlook_bench [--threads N] [--only CASE]\n"
          "Times the outlook engine on generated pools:\n"
          "  exact18    18 entries, 31 games left (exact)\n"
          "  exact100   100 entries, 31 games left (exact)\n"
          "  exact10k   10,000 entries, 15 games left (exact)\n"
          "  sim10k     10,000 entries, 1,000,000 simulated tournaments\n"
          "  money100   exact100 with three paid places (target: at most 2x exact100)\n"
          "  money10k   exact10k with three paid places (target: at most 2x exact10k)\n"
          "  next-demo  outlook --next against outlook on the demo pool after round 1\n"
          "             (31 games left; medians of 3 runs each; target at most 2x)\n"
          "--threads N  worker threads (0, the default: all cores)\n");
      return 0;
    } else {
      std::fprintf(stderr, "tournix_outlook_bench: unknown argument %s (try --help)\n", a.c_str());
      return 2;
    }
  }
  unsigned cores = std::thread::hardware_concurrency();
  std::printf("cores: %u, threads: %d%s\n", cores, threads > 0 ? threads : static_cast<int>(cores),
              threads > 0 ? "" : " (all)");
  const Case cases[] = {
      {"exact18", 1, 18, false, 2.0},
      {"exact100", 1, 100, false, 10.0},
      {"exact10k", 2, 10000, false, 0.2},
      {"sim10k", 0, 10000, true, 10.0},
      {"money100", 1, 100, false, 0, "exact100", 2.0},
      {"money10k", 2, 10000, false, 0, "exact10k", 2.0},
  };
  // --only a case with prizes runs its plain case too, to time it against.
  std::string also;
  for (const Case& c : cases)
    if (only == c.name && c.plain) also = c.plain;
  std::map<std::string, double> seconds_of;
  for (const Case& c : cases) {
    if (!only.empty() && only != c.name && also != c.name) continue;
    OutlookPool pool = MakePool(c.decided, c.entries, 2023);
    OutlookOptions o;
    o.threads = threads;
    o.simulate = c.simulate;
    o.tournaments = 1000000;
    o.seed = 1;
    if (c.plain) o.place_amounts = kThreePlaces;
    OutlookResult r;
    std::string error;
    auto t0 = std::chrono::steady_clock::now();
    if (!ComputeOutlook(pool, o, &r, &error)) {
      std::fprintf(stderr, "%s: %s\n", c.name, error.c_str());
      return 1;
    }
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    int winners = 0, unknown = 0;
    for (const auto& e : r.entries) {
      winners += e.can_win == OutlookCanWin::kYes;
      unknown += e.can_win == OutlookCanWin::kUnknown;
    }
    seconds_of[c.name] = s;
    if (c.plain) {
      int cash = 0;
      for (const auto& e : r.entries) cash += e.can_cash == OutlookCanWin::kYes;
      const auto plain = seconds_of.find(c.plain);
      const double ratio = plain != seconds_of.end() && plain->second > 0 ? s / plain->second : 0;
      std::printf(
          "%-9s %6d entries, %2d games left, %9llu %s: %8.3f s (x%.2f of %s, target at most "
          "x%.1f%s)"
          "  can cash %d\n",
          c.name, c.entries, r.games_left, static_cast<unsigned long long>(r.outcomes),
          r.exact ? "outcomes  " : "tournaments", s, ratio, c.plain, c.target_ratio,
          plain == seconds_of.end() ? ": NOT MEASURED, run it too"
          : ratio <= c.target_ratio ? ""
                                    : ": NOT MET",
          cash);
      std::fflush(stdout);
      continue;
    }
    std::printf(
        "%-9s %6d entries, %2d games left, %9llu %s: %8.3f s (target %.1f s on 15 cores, x%.2f)"
        "  can win %d, unknown %d\n",
        c.name, c.entries, r.games_left, static_cast<unsigned long long>(r.outcomes),
        r.exact ? "outcomes  " : "tournaments", s, c.target_seconds, s / c.target_seconds, winners,
        unknown);
    std::fflush(stdout);
  }
  if ((only.empty() || only == "next-demo") && !CompareNextWithOutlook(threads, 3)) return 1;
  std::printf("peak memory: %ld MB\n", PeakKb() / 1024);
  std::printf("again: make bench-outlook BENCH_ARGS=\"--threads %d%s%s\"\n", threads,
              only.empty() ? "" : " --only ", only.c_str());
  return 0;
}
