// pool_command.h: what the subcommands of tournix-pool share: the command
// line context, the exit statuses, the output formats, the messages, and
// the pool's results and weights loaded with the console's reasons.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "apps/tournix-pool/cli11.h"
#include "pool/decided_games.h"
#include "pool/prizes.h"
#include "pool/results.h"
#include "pool/standings.h"
#include "pool/weights.h"

constexpr int kExitOk = 0;
constexpr int kExitPoolError = 1;  // the pool has errors, or a read or write failed
constexpr int kExitUsage = 2;      // bad command line

struct CommandContext {
  std::string dir;           // --dir: the pool directory, "" the current one
  bool quiet = false;        // --quiet: no progress bar
  std::function<int()> run;  // the chosen subcommand's work; its exit status
};

enum class Format { kText, kCsv, kJson };
// --format text|csv|json on `command`, text by default.
void AddFormatOption(CLI::App& command, Format& format);

// "tournix-pool: <message>" on standard error.
void Complain(std::string_view message);

// The field and the round files as the console loads them at start-up;
// nullopt (with the console's reason on standard error) when the pool has
// no field or a file fails.
std::optional<PoolResults> LoadPoolResults(std::string_view dir);
// LoadPoolResults, then the games decided beyond the round files
// (GAMES.DAT, FINAL.DAT); nullopt, with the reasons, when either fails. A
// report that counts whole rounds only (`whole_rounds`, the console's text)
// says a bad GAMES.DAT or FINAL.DAT on standard error and goes on.
std::optional<DecidedResults> LoadDecidedResults(std::string_view dir, bool whole_rounds);
// For a report that counts whole rounds, as the console's: on standard
// error, how many recorded games of GAMES.DAT it leaves out (none: silent).
// `what` names it ("the report"); its CSV and JSON count them.
void NoteGamesLeftOut(const DecidedResults& decided, std::string_view what = "the report");
// WEIGHTS.DAT; nullopt with the console's reason on standard error.
std::optional<RoundWeights> LoadPoolWeights(std::string_view dir);
// PRIZES.DAT into `plan` (nullopt when the pool has none); false, with the
// file and line on standard error, when it does not read.
bool LoadPoolPrizes(std::string_view dir, std::optional<PrizePlan>& plan);
// False, with the console's reason on standard error, when the standings
// pass failed (no picks file, a read failure, a short entry).
bool StandingsPassSucceeded(std::string_view dir, const StandingsPass& pass);

// The subcommands, each in a file of its own.
void AddStandingsCommand(CLI::App& app, CommandContext& context);
void AddGamesCommand(CLI::App& app, CommandContext& context);
void AddPicksCommand(CLI::App& app, CommandContext& context);
void AddCheckCommand(CLI::App& app, CommandContext& context);
void AddOutlookCommand(CLI::App& app, CommandContext& context);
void AddServeCommand(CLI::App& app, CommandContext& context);
void AddPageCommand(CLI::App& app, CommandContext& context);
void AddResultCommand(CLI::App& app, CommandContext& context);
void AddEntryCommand(CLI::App& app, CommandContext& context);
void AddTeamCommand(CLI::App& app, CommandContext& context);
void AddPrizesCommand(CLI::App& app, CommandContext& context);
void AddEndingsCommand(CLI::App& app, CommandContext& context);

// The program: parses the command line, runs the subcommand, returns the
// exit status.
int RunPoolProgram(int argc, char** argv);
