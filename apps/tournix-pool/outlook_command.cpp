// tournix-pool outlook: who can still win, over every way the undecided
// games can go (or a seeded sample of them); the rooting guide; and the
// split of one run over many processes or machines (--shard, --merge).
#include <openssl/evp.h>

#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "apps/tournix-pool/outlook_formats.h"
#include "apps/tournix-pool/outlook_rooting.h"
#include "apps/tournix-pool/outlook_shard.h"
#include "apps/tournix-pool/output.h"
#include "apps/tournix-pool/pool_command.h"
#include "apps/tournix-pool/progress.h"
#include "apps/tournix-pool/ratings_csv.h"
#include "platform/directory.h"
#include "pool/entry_scan.h"
#include "pool/outlook_input.h"
#include "pool/outlook_words.h"
#include "pool/pool_files.h"
#include "pool/prizes.h"
#include "pool/what_if.h"

namespace {

struct OutlookCommandOptions {
  Format format = Format::kText;
  bool exact = false;
  std::optional<uint64_t> simulate;
  std::optional<uint64_t> seed;
  std::string model;  // "" when not given
  std::string ratings_file;
  bool next = false;
  int threads = 0;
  int shard_k = 0, shard_n = 0;  // 1-based K of N; 0 when not given
  std::vector<std::string> merge;
  std::vector<std::string> fixes;  // --if GAME=WINNER
};

// SHA-256 over the files an outlook reads, in this order: FIELD.DAT,
// ROUND1.DAT .. ROUND6.DAT, WEIGHTS.DAT, TOURNIX.DAT, GAMES.DAT, FINAL.DAT,
// and PRIZES.DAT when it is there (a pool without prizes keeps the hash it
// had before they were counted); for each its name, a NUL, its size in
// decimal (or "-" when it is not there), a NUL, its bytes. A result
// recorded, or prizes set, between two shards makes them two pools.
// Empty with the reason in `error` when a file cannot be read.
std::string PoolContentHash(std::string_view dir, std::string* error) {
  std::vector<std::string> names{kFieldFileName};
  for (int r = 1; r <= kRounds; ++r) names.push_back(RoundDataFileName(r));
  names.insert(names.end(), {kWeightsFileName, kPicksFileName, kGamesFileName, kFinalFileName});
  std::vector<std::string> paths;
  for (const std::string& name : names) paths.push_back(PoolPath(dir, name));
  // Found in any letter case, as its reader finds it.
  if (const std::string prizes = PoolFilePath(dir, kPrizesFileName); FileExists(prizes)) {
    names.push_back(kPrizesFileName);
    paths.push_back(prizes);
  }
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  EVP_DigestInit_ex(md.get(), EVP_sha256(), nullptr);
  std::vector<char> buffer(1 << 20);
  for (size_t n = 0; n < names.size(); ++n) {
    const std::string &name = names[n], &path = paths[n];
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::string size = in ? std::to_string(static_cast<long long>(in.tellg())) : "-";
    const std::string head = name + '\0' + size + '\0';
    EVP_DigestUpdate(md.get(), head.data(), head.size());
    if (!in) continue;
    in.seekg(0);
    while (in) {
      in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      EVP_DigestUpdate(md.get(), buffer.data(), static_cast<size_t>(in.gcount()));
    }
    if (in.bad()) {
      *error = path + ": cannot be read";
      return "";
    }
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(md.get(), digest, &length);
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

bool ReadWholeFile(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) return false;
  *text = s.str();
  return true;
}

// The indices of the undecided games of the round under way, as the engine
// gives them with the rooting guide.
std::vector<int> NextGames(const OutlookPool& pool) {
  std::vector<int> games;
  const int round = pool.results_through_round + 1;
  for (int g = 1; g <= GamesInRound(round); ++g)
    if (!pool.decided[GameIndex(round, g)]) games.push_back(GameIndex(round, g));
  return games;
}

// Why `shard` cannot be a part of the outlook of `pool`, which pays
// `place_amounts`; empty when it can.
std::string NotOfThePool(const OutlookShard& shard, const OutlookPool& pool,
                         const std::vector<Cents>& place_amounts) {
  const OutlookResult& r = shard.result;
  if (r.place_amounts != place_amounts) return "computed with other prizes than the pool's";
  if (r.entries.size() != pool.entries.size())
    return "holds " + std::to_string(r.entries.size()) + " entries, the pool " +
           std::to_string(pool.entries.size());
  const int left = OutlookGamesLeft(pool);
  if (r.games_left != left)
    return "computed with " + GamesLeftWords(r.games_left) + ", the pool has " +
           GamesLeftWords(left);
  if (r.next_games != (shard.rooting ? NextGames(pool) : std::vector<int>()))
    return "its next games are not those of the pool's next round";
  if (r.model == OutlookModel::kRatings && shard.ratings.size() != pool.team_names.size())
    return "its ratings are not one for each team of the pool";
  for (const OutlookEntryResult& e : r.entries)
    for (int16_t id : e.champions)
      if (static_cast<size_t>(id) >= pool.team_names.size())
        return "a champion that is no team of the pool";
  return "";
}

// Reads and checks the shard files of --merge against the pool (with the
// games each fixes) and each other, and merges them. Returns the exit
// status; kExitOk with `merged`, whether the shards hold the rooting guide
// and the games they fix.
int MergeShards(const std::vector<std::string>& files, const std::string& pool_hash,
                const OutlookPool& pool, const std::vector<Cents>& place_amounts,
                OutlookResult* merged, bool* rooting, std::vector<WhatIfFix>* fixes) {
  std::vector<OutlookShard> shards;
  std::map<int, std::string> file_of;  // by K
  uint64_t outcomes = 0, mass = 0;     // the parts' sums so far
  for (const std::string& file : files) {
    std::string text, error;
    if (!ReadWholeFile(file, &text)) {
      Complain(file + ": cannot be read");
      return kExitPoolError;
    }
    OutlookShard shard;
    if (!ParseOutlookShard(text, &shard, &error)) {
      Complain(file + ": " + error);
      return kExitUsage;
    }
    if (shard.pool_hash != pool_hash) {
      Complain(file +
               ": computed on another pool (or before the pool changed): its content "
               "hash is not that of the pool in this directory");
      return kExitUsage;
    }
    const WhatIf what_if = ApplyWhatIf(pool, shard.fixes);
    if (!what_if.problems.empty() || what_if.fixed != shard.fixes) {
      Complain(file + ": its fixed games (--if) do not fit the pool" +
               (what_if.problems.empty() ? "" : ": " + what_if.problems[0]));
      return kExitUsage;
    }
    if (const std::string why = NotOfThePool(shard, what_if.pool, place_amounts); !why.empty()) {
      Complain(file + ": " + why);
      return kExitUsage;
    }
    if (!shards.empty()) {
      const OutlookShard& a = shards[0];
      const OutlookResult &p = a.result, &q = shard.result;
      if (q.shard_count != p.shard_count) {
        Complain(file + ": part of " + std::to_string(q.shard_count) + " shards, " + files[0] +
                 " of " + std::to_string(p.shard_count));
        return kExitUsage;
      }
      if (q.exact != p.exact || q.model != p.model || q.seed != p.seed ||
          q.tournaments != p.tournaments || shard.ratings != a.ratings ||
          shard.rooting != a.rooting) {
        Complain(file + ": computed with other options than " + files[0] +
                 " (method, model, ratings, seed, tournaments or --next)");
        return kExitUsage;
      }
      if (shard.fixes != a.fixes) {
        Complain(file + ": computed with other games fixed (--if) than " + files[0]);
        return kExitUsage;
      }
    }
    const int k = shard.result.shard_index + 1;
    if (auto [at, added] = file_of.emplace(k, file); !added) {
      Complain(file + ": shard " + std::to_string(k) + " again (it is in " + at->second + ")");
      return kExitUsage;
    }
    // Each part's counts are within its own; the sums must stay within the
    // whole run's and within 64 bits.
    if (__builtin_add_overflow(outcomes, shard.result.outcomes, &outcomes) ||
        outcomes > shard.result.outcomes_total ||
        __builtin_add_overflow(mass, shard.result.mass_total, &mass)) {
      Complain(file +
               ": its counts and those of the shards before it add up to more than "
               "the whole run");
      return kExitUsage;
    }
    shards.push_back(std::move(shard));
  }
  const int n = shards[0].result.shard_count;
  for (int k = 1; k <= n; ++k) {
    if (!file_of.count(k)) {
      Complain("--merge: shard " + std::to_string(k) + " of " + std::to_string(n) + " is missing");
      return kExitUsage;
    }
  }
  *rooting = shards[0].rooting;
  *fixes = shards[0].fixes;
  std::vector<OutlookResult> parts;
  for (OutlookShard& s : shards) parts.push_back(std::move(s.result));
  std::string error;
  if (!MergeOutlook(parts, merged, &error)) {
    Complain("--merge: " + error);
    return kExitUsage;
  }
  return kExitOk;
}

// The pool as the outlook takes it, every file read once: the results and
// weights with the console's reasons, then TOURNIX.DAT in one pass that
// scores each entry as the standings do and takes its picks as the engine
// does.
struct OutlookPoolRead {
  PoolResults results;
  OutlookPool pool;
  std::vector<int32_t> scores, max_scores;  // by file index
};

class OutlookPiece : public PieceWork {
 public:
  OutlookPiece(const Scorer& scorer, const OutlookTeams& teams, OutlookPoolRead& read,
               std::optional<std::string>& short_entry)
      : scorer_(scorer), teams_(teams), read_(read), short_entry_(short_entry) {}
  void Entry(int64_t, const LineSpan& lines) override {
    if (scorer_.Score(lines, score_) < kGames) {
      short_name_ = std::string(StandingNameOf(lines[0]));
      return;
    }
    entries_.push_back(teams_.EntryOf(lines));
    scores_.push_back(score_.score);
    max_scores_.push_back(score_.max_possible);
  }
  void Commit() override {
    std::move(entries_.begin(), entries_.end(), std::back_inserter(read_.pool.entries));
    read_.scores.insert(read_.scores.end(), scores_.begin(), scores_.end());
    read_.max_scores.insert(read_.max_scores.end(), max_scores_.begin(), max_scores_.end());
    if (short_name_) short_entry_ = std::move(short_name_);
  }

 private:
  const Scorer& scorer_;
  const OutlookTeams& teams_;
  OutlookPoolRead& read_;
  std::optional<std::string>& short_entry_;
  EntryScore score_;
  std::vector<OutlookEntry> entries_;
  std::vector<int32_t> scores_, max_scores_;
  std::optional<std::string> short_name_;
};

// False, with the console's reason on standard error, when the pool cannot
// be read whole.
bool ReadOutlookPool(std::string_view dir, OutlookPoolRead* read) {
  // Every decided game counts: a bad GAMES.DAT or FINAL.DAT is refused, as
  // by the data of the other reports.
  const std::optional<DecidedResults> decided = LoadDecidedResults(dir, false);
  if (!decided) return false;
  const std::optional<RoundWeights> weights = LoadPoolWeights(dir);
  if (!weights) return false;
  read->results = decided->rounds;
  const Scorer scorer(decided->results, read->results.through_round, *weights, decided->decided);
  const OutlookTeams teams(read->results, *weights, read->pool, &*decided);
  StandingsPass pass;
  const EntryScan scan = ScanEntries(dir, {}, [&]() -> std::unique_ptr<PieceWork> {
    return std::make_unique<OutlookPiece>(scorer, teams, *read, pass.short_entry);
  });
  FinishStandingsPass(pass, scan);
  return StandingsPassSucceeded(dir, pass);
}

// The outlook of a pool without entries: nothing to count, the run as it
// would be made (part `shard_index` of `shard_count` of its outcomes).
OutlookResult EmptyOutlook(const OutlookPool& pool, const OutlookOptions& run) {
  OutlookResult r;
  r.games_left = OutlookGamesLeft(pool);
  OutlookSetDecided(pool, &r);
  r.exact = !run.simulate;
  r.model = run.model;
  r.seed = r.exact ? 0 : run.seed;
  r.tournaments = r.exact ? 0 : run.tournaments;
  r.outcomes_total = r.exact ? uint64_t{1} << r.games_left : run.tournaments;
  r.shard_index = run.shard_index;
  r.shard_count = run.shard_count;
  const auto share = static_cast<unsigned __int128>(r.outcomes_total);
  r.outcomes = static_cast<uint64_t>(
      share * static_cast<unsigned>(run.shard_index + 1) / static_cast<unsigned>(run.shard_count) -
      share * static_cast<unsigned>(run.shard_index) / static_cast<unsigned>(run.shard_count));
  if (run.rooting) {
    r.next_games = NextGames(pool);
    r.next_first_mass.assign(r.next_games.size(), 0);
  }
  return r;
}

// The games of --if fixed in `pool`; false, with every reason on standard
// error, when a fix names no game or team or the fixes do not hold together.
bool FixGames(const std::vector<std::string>& texts, OutlookPool* pool,
              std::vector<WhatIfFix>* fixed) {
  std::vector<WhatIfFix> fixes;
  bool ok = true;
  for (const std::string& text : texts) {
    const WhatIfParse parse = ParseWhatIfFix(text, *pool);
    if (parse.fix) {
      fixes.push_back(*parse.fix);
    } else {
      Complain("--if " + text + ": " + parse.error);
      ok = false;
    }
  }
  if (!ok) return false;
  WhatIf what_if = ApplyWhatIf(*pool, fixes);
  for (const std::string& problem : what_if.problems) Complain("--if " + problem);
  if (!what_if.problems.empty()) return false;
  *pool = std::move(what_if.pool);
  *fixed = std::move(what_if.fixed);
  return true;
}

int RunOutlook(const CommandContext& context, const OutlookCommandOptions& o) {
  OutlookPoolRead read;
  if (!ReadOutlookPool(context.dir, &read)) return kExitPoolError;
  // The scores stay those of the results recorded; the outlook is that of
  // the pool with the games of --if fixed.
  std::vector<WhatIfFix> fixed;
  if (!FixGames(o.fixes, &read.pool, &fixed)) return kExitUsage;
  const OutlookPool& pool = read.pool;
  // With a prizes file the outlook counts the money too; no flag asks for it.
  std::optional<PrizePlan> prizes;
  if (!LoadPoolPrizes(context.dir, prizes)) return kExitPoolError;
  const std::vector<Cents> place_amounts =
      prizes ? PlaceAmounts(*prizes, static_cast<int>(pool.entries.size())) : std::vector<Cents>();
  OutlookReport report;
  report.pool = &pool;
  report.results = &read.results.results;
  report.scores = std::move(read.scores);
  report.max_scores = std::move(read.max_scores);

  std::string pool_hash;
  if (o.shard_n > 0 || !o.merge.empty()) {
    std::string error;
    pool_hash = PoolContentHash(context.dir, &error);
    if (pool_hash.empty()) {
      Complain(error);
      return kExitPoolError;
    }
  }

  OutlookResult result;
  bool rooting = o.next;
  std::vector<double> ratings;  // of the ratings model, for a shard file
  const bool show = ProgressWanted(context.quiet);
  const auto start = std::chrono::steady_clock::now();
  if (!o.merge.empty()) {
    // Whether the guide is wanted is one of the options the shards bring.
    if (int status = MergeShards(o.merge, pool_hash, pool, place_amounts, &result, &rooting, &fixed);
        status != kExitOk)
      return status;
    read.pool = ApplyWhatIf(read.pool, fixed).pool;  // MergeShards checked that they fit
    OutlookSetDecided(read.pool, &result);
  } else {
    OutlookOptions run;
    const int left = OutlookGamesLeft(pool);
    if (o.exact && left > kOutlookExactMaxGamesLeft) {
      Complain("--exact: " + std::to_string(left) + " games are left, 2^" + std::to_string(left) +
               " outcomes; at most " + std::to_string(kOutlookExactMaxGamesLeft) +
               " games left can be enumerated: use --simulate N");
      return kExitUsage;
    }
    run.simulate = o.simulate.has_value() || left > kOutlookExactMaxGamesLeft;
    if (o.simulate) run.tournaments = *o.simulate;
    if (run.simulate) {
      if (o.seed) {
        run.seed = *o.seed;
      } else if (o.shard_n > 0) {
        Complain(
            "--shard: a simulation split into shards needs --seed S, the same for every "
            "shard");
        return kExitUsage;
      } else {
        run.seed =
            static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
        std::fprintf(stderr, "tournix-pool: outlook: --seed %" PRIu64 "\n", run.seed);
      }
    }
    if (o.model == "seed") run.model = OutlookModel::kSeed;
    if (!o.ratings_file.empty()) {
      std::string text, error;
      if (!ReadWholeFile(o.ratings_file, &text)) {
        Complain(o.ratings_file + ": cannot be read");
        return kExitUsage;
      }
      if (!ParseRatingsCsv(text, pool.team_names, &run.ratings, &error)) {
        Complain(o.ratings_file + ": " + error);
        return kExitUsage;
      }
      run.model = OutlookModel::kRatings;
      ratings = run.ratings;
    }
    run.threads = o.threads;
    run.rooting = o.next;
    run.place_amounts = place_amounts;
    if (o.shard_n > 0) {
      run.shard_index = o.shard_k - 1;
      run.shard_count = o.shard_n;
    }
    if (pool.entries.empty()) {
      result = EmptyOutlook(pool, run);
    } else {
      Progress progress(show, 0, "outcomes");
      run.progress = [&progress](uint64_t done, uint64_t total) {
        progress.SetTotal(total);
        progress.Update(done, static_cast<int64_t>(done));
      };
      std::string error;
      const bool ok = ComputeOutlook(pool, run, &result, &error);
      progress.Finish();
      if (!ok) {
        Complain("outlook: " + error);
        return kExitUsage;
      }
    }
  }
  if (show) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const unsigned cores = o.threads > 0 ? static_cast<unsigned>(o.threads)
                                         : std::max(1u, std::thread::hardware_concurrency());
    std::fprintf(
        stderr, "tournix-pool: outlook: %zu entries, %" PRIu64 " outcomes in %.2f s (%u threads)\n",
        pool.entries.size(), result.outcomes, seconds, cores);
  }

  StandardOutputSink sink;
  if (o.shard_n > 0) {
    OutlookShard shard;
    shard.pool_hash = pool_hash;
    shard.rooting = rooting;
    shard.ratings = std::move(ratings);  // part of the options that change the answer
    shard.fixes = fixed;
    shard.result = std::move(result);
    sink.Write(OutlookShardJson(shard));
    sink.Flush();
    return kExitOk;
  }
  report.result = &result;
  for (const WhatIfFix& fix : fixed) report.what_if.push_back(WhatIfFixText(fix, pool));
  switch (o.format) {
    case Format::kText:
      rooting ? WriteRootingText(report, sink) : WriteOutlookText(report, sink);
      break;
    case Format::kCsv:
      rooting ? WriteRootingCsv(report, sink) : WriteOutlookCsv(report, sink);
      break;
    case Format::kJson: WriteOutlookJson(report, rooting, sink); break;
  }
  sink.Flush();
  return kExitOk;
}

}  // namespace

void AddOutlookCommand(CLI::App& app, CommandContext& context) {
  auto o = std::make_shared<OutlookCommandOptions>();
  CLI::App* command = app.add_subcommand(
      "outlook",
      "who can still win: every entry over all the ways the games left can go (exact up to " +
          std::to_string(kOutlookExactMaxGamesLeft) + " games left, else simulated)");
  AddFormatOption(*command, o->format);
  CLI::Option* exact =
      command->add_flag("--exact", o->exact,
                        "enumerate every outcome (refused when more than " +
                            std::to_string(kOutlookExactMaxGamesLeft) + " games are left)");
  CLI::Option* simulate =
      command
          ->add_option_function<uint64_t>(
              "--simulate", [o](const uint64_t& n) { o->simulate = n; },
              "simulate N tournaments even when an exact run is possible (default when more "
              "than " +
                  std::to_string(kOutlookExactMaxGamesLeft) + " games are left: 1000000)")
          ->type_name("N")
          ->check(CLI::Range(uint64_t{1}, kOutlookMaxTournaments));
  exact->excludes(simulate);
  CLI::Option* seed =
      command
          ->add_option_function<std::string>(
              "--seed",
              [o](const std::string& text) {
                // As CLI11 reads a number (0x for hex), but a seed that does
                // not fit 64 bits, or a negative one, is refused, not clamped
                // or wrapped.
                const char* begin = text.c_str();
                while (*begin == ' ' || *begin == '\t') ++begin;
                char* end = nullptr;
                errno = 0;
                const unsigned long long value = std::strtoull(begin, &end, 0);
                if (*begin == '-' || end == begin || *end != '\0' || errno == ERANGE)
                  throw CLI::ValidationError(
                      "--seed", "a whole number from 0 to 18446744073709551615 (2^64 - 1)");
                o->seed = value;
              },
              "the simulation's seed (default: from the clock, printed on standard error); the "
              "same seed gives the same bytes")
          ->type_name("S");
  CLI::Option* model =
      command->add_option("--model", o->model, "coin (every game even, the default) or seed")
          ->type_name("MODEL")
          ->check(CLI::IsMember({"coin", "seed"}));
  CLI::Option* ratings =
      command
          ->add_option("--ratings", o->ratings_file,
                       "CSV team,rating (Elo) for every team of the field: the ratings model")
          ->type_name("FILE")
          ->check(CLI::ExistingFile);
  ratings->excludes(model);
  CLI::Option* next =
      command->add_flag("--next", o->next,
                        "the rooting guide: each entry's chance of first place if the one or the "
                        "other team wins each game of the next round");
  command->add_option("--threads", o->threads, "threads (default: every core)")
      ->type_name("N")
      ->check(CLI::NonNegativeNumber);
  CLI::Option* shard =
      command
          ->add_option_function<std::string>(
              "--shard",
              [o](const std::string& text) {
                int k = 0, n = 0;
                char end = 0;
                if (std::sscanf(text.c_str(), "%d/%d%c", &k, &n, &end) != 2 || n < 1 ||
                    n > (1 << 20) || k < 1 || k > n)
                  throw CLI::ValidationError("--shard", "K/N with 1 <= K <= N, such as 3/8");
                o->shard_k = k;
                o->shard_n = n;
              },
              "compute part K of N (K from 1) and write it as a shard file (JSON) for --merge")
          ->type_name("K/N");
  CLI::Option* merge =
      command
          ->add_option("--merge", o->merge,
                       "merge the shard files of one run into its answer, in --format")
          ->type_name("FILES")
          ->expected(1, -1)
          ->check(CLI::ExistingFile);
  CLI::Option* fixes =
      command
          ->add_option("--if", o->fixes,
                       "the outlook if these games are won so: GAME (3.2 or 1..63) and a team "
                       "of it, as `result` takes them; a game's team wins its games on the way "
                       "too (repeatable)")
          ->type_name("GAME=WINNER");
  for (CLI::Option* other : {exact, simulate, seed, model, ratings, next, shard, fixes})
    merge->excludes(other);
  command->callback(
      [&context, o] { context.run = [&context, o] { return RunOutlook(context, *o); }; });
}
