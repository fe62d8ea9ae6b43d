// tournix-pool outlook: who can still win, over every way the undecided
// games can go (or a seeded sample of them); the rooting guide; and the
// split of one run over many processes or machines (--shard, --merge).
#include <openssl/evp.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "apps/tournix-pool/outlook_formats.h"
#include "apps/tournix-pool/output.h"
#include "apps/tournix-pool/pool_command.h"
#include "apps/tournix-pool/progress.h"
#include "pool/outlook_input.h"
#include "pool/pool_files.h"
#include "pool/standings_detail.h"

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
};

// SHA-256 over the files an outlook reads, in this order: FIELD.DAT,
// ROUND1.DAT .. ROUND6.DAT, WEIGHTS.DAT, TOURNIX.DAT, GAMES.DAT, FINAL.DAT;
// for each its name, a NUL, its size in decimal (or "-" when it is not
// there), a NUL, its bytes. A result recorded between two shards makes them
// two pools.
// Empty with the reason in `error` when a file cannot be read.
std::string PoolContentHash(std::string_view dir, std::string* error) {
  std::vector<std::string> names{kFieldFileName};
  for (int r = 1; r <= kRounds; ++r) names.push_back(RoundDataFileName(r));
  names.insert(names.end(), {kWeightsFileName, kPicksFileName, kGamesFileName, kFinalFileName});
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  EVP_DigestInit_ex(md.get(), EVP_sha256(), nullptr);
  std::vector<char> buffer(1 << 20);
  for (const std::string& name : names) {
    const std::string path = PoolPath(dir, name);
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

int GamesLeft(int through_round) {
  int left = 0;
  for (int r = through_round + 1; r <= kRounds; ++r) left += GamesInRound(r);
  return left;
}

// Reads and checks the shard files of --merge against the pool and each
// other, and merges them. Returns the exit status; kExitOk with `merged`.
int MergeShards(const std::vector<std::string>& files, const std::string& pool_hash,
                size_t entries, OutlookResult* merged, bool* rooting) {
  std::vector<OutlookShard> shards;
  std::map<int, std::string> file_of;  // by K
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
      Complain(file + ": computed on another pool (or before the pool changed): its content "
                      "hash is not that of the pool in this directory");
      return kExitUsage;
    }
    if (shard.result.entries.size() != entries) {
      Complain(file + ": holds " + std::to_string(shard.result.entries.size()) +
               " entries, the pool " + std::to_string(entries));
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
    }
    const int k = shard.result.shard_index + 1;
    if (auto [at, added] = file_of.emplace(k, file); !added) {
      Complain(file + ": shard " + std::to_string(k) + " again (it is in " + at->second + ")");
      return kExitUsage;
    }
    shards.push_back(std::move(shard));
  }
  const int n = shards[0].result.shard_count;
  for (int k = 1; k <= n; ++k) {
    if (!file_of.count(k)) {
      Complain("--merge: shard " + std::to_string(k) + " of " + std::to_string(n) +
               " is missing");
      return kExitUsage;
    }
  }
  std::vector<OutlookResult> parts;
  for (OutlookShard& s : shards) parts.push_back(std::move(s.result));
  std::string error;
  if (!MergeOutlook(parts, merged, &error)) {
    Complain("--merge: " + error);
    return kExitUsage;
  }
  *rooting = shards[0].rooting;
  return kExitOk;
}

int RunOutlook(const CommandContext& context, const OutlookCommandOptions& o) {
  const std::optional<DecidedResults> decided = LoadDecidedResults(context.dir, true);
  if (!decided) return kExitPoolError;
  const PoolResults* results = &decided->rounds;
  // The engine walks the games of whole rounds.
  NoteGamesLeftOut(*decided, "the outlook", false);
  const std::optional<RoundWeights> weights = LoadPoolWeights(context.dir);
  if (!weights) return kExitPoolError;
  const Scorer scorer(results->results, results->through_round, *weights);
  const StandingsDetail detail = ScorePicksFileInDetail(context.dir, scorer, false);
  if (!StandingsPassSucceeded(context.dir, detail.pass)) return kExitPoolError;
  const OutlookInput input = ReadOutlookInput(context.dir, ReadPoolBasics(context.dir));
  if (!input.problem.empty()) {
    Complain(input.problem);
    return kExitPoolError;
  }
  const OutlookPool& pool = input.pool;
  if (pool.entries.size() != detail.pass.standings.size()) {
    Complain(PoolPath(context.dir, kPicksFileName) + ": changed while it was read");
    return kExitPoolError;
  }
  if (pool.entries.empty()) {
    Complain(PoolPath(context.dir, kPicksFileName) + ": no entries");
    return kExitPoolError;
  }
  OutlookReport report;
  report.pool = &pool;
  for (size_t i = 0; i < detail.pass.standings.size(); ++i) {
    report.scores.push_back(detail.pass.standings[i].Score);
    report.max_scores.push_back(detail.pass.standings[i].MaxPossible);
  }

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
  const bool show = ProgressWanted(context.quiet);
  const auto start = std::chrono::steady_clock::now();
  if (!o.merge.empty()) {
    bool shards_rooting = false;
    if (int status = MergeShards(o.merge, pool_hash, pool.entries.size(), &result, &shards_rooting);
        status != kExitOk)
      return status;
    if (o.next && !shards_rooting) {
      Complain("--merge --next: the shards were computed without --next");
      return kExitUsage;
    }
  } else {
    OutlookOptions run;
    const int left = GamesLeft(pool.results_through_round);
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
        Complain("--shard: a simulation split into shards needs --seed S, the same for every "
                 "shard");
        return kExitUsage;
      } else {
        run.seed = static_cast<uint64_t>(
            std::chrono::system_clock::now().time_since_epoch().count());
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
    }
    run.threads = o.threads;
    run.rooting = o.next;
    if (o.shard_n > 0) {
      run.shard_index = o.shard_k - 1;
      run.shard_count = o.shard_n;
    }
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
  if (show) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const unsigned cores = o.threads > 0 ? static_cast<unsigned>(o.threads)
                                         : std::max(1u, std::thread::hardware_concurrency());
    std::fprintf(stderr, "tournix-pool: outlook: %zu entries, %" PRIu64 " outcomes in %.2f s (%u threads)\n",
                 pool.entries.size(), result.outcomes, seconds, cores);
  }

  StandardOutputSink sink;
  if (o.shard_n > 0) {
    OutlookShard shard;
    shard.pool_hash = pool_hash;
    shard.rooting = rooting;
    if (result.model == OutlookModel::kRatings) {
      // The ratings are part of the options that change the answer.
      std::string text, error;
      ReadWholeFile(o.ratings_file, &text);
      ParseRatingsCsv(text, pool.team_names, &shard.ratings, &error);
    }
    shard.result = std::move(result);
    sink.Write(OutlookShardJson(shard));
    sink.Flush();
    return kExitOk;
  }
  report.result = &result;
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
  CLI::Option* exact = command->add_flag(
      "--exact", o->exact,
      "enumerate every outcome (refused when more than " +
          std::to_string(kOutlookExactMaxGamesLeft) + " games are left)");
  CLI::Option* simulate =
      command
          ->add_option_function<uint64_t>(
              "--simulate", [o](const uint64_t& n) { o->simulate = n; },
              "simulate N tournaments even when an exact run is possible (default when more "
              "than " + std::to_string(kOutlookExactMaxGamesLeft) +
                  " games are left: 1000000)")
          ->type_name("N")
          ->check(CLI::Range(uint64_t{1}, kOutlookMaxTournaments));
  exact->excludes(simulate);
  CLI::Option* seed = command
                          ->add_option_function<uint64_t>(
                              "--seed", [o](const uint64_t& s) { o->seed = s; },
                              "the simulation's seed (default: from the clock, printed on "
                              "standard error); the same seed gives the same bytes")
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
      command->add_option("--merge", o->merge,
                          "merge the shard files of one run into its answer, in --format")
          ->type_name("FILES")
          ->expected(1, -1)
          ->check(CLI::ExistingFile);
  for (CLI::Option* other : {exact, simulate, seed, model, ratings, shard}) merge->excludes(other);
  command->callback([&context, o] {
    context.run = [&context, o] { return RunOutlook(context, *o); };
  });
}
