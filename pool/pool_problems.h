// pool_problems.h: a pool as one value for the programs that read it whole
// (tournix-pool, the web pages), and what stops a report from being made, in
// the console's own words.
//
// The console makes its messages from the readers' values itself, screen
// line by screen line; these are the same reasons as one line each, for a
// log, a page or standard error. Nothing is printed. Cost: one read of the
// field, the round files and WEIGHTS.DAT.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pool/results.h"
#include "pool/weights.h"

// "The results file for round 1 contains inconsistent data! In the game
// between Duke and Oral Roberts, the results file indicates the winner is
// Dukes." and the like; empty when the read was clean or the file missing.
std::string RoundProblem(int round, const RoundFileRead& read);
// Why the weights cannot be used; empty when all six were read.
std::string WeightsProblem(const WeightsRead& read);
// "Did not find enough picks for player NAME".
std::string ShortEntryProblem(std::string_view name);
// "Runtime error 100 at TOURNIX.DAT."
std::string IoProblem(const IoFailure& failure);
// Why WEIGHTS.DAT of `dir` cannot be used, with its path in front (a failed
// read names its place itself); empty when all six were read.
std::string WeightsFileProblem(std::string_view dir, const WeightsRead& read);
// Why the standings pass `pass` over TOURNIX.DAT of `dir` failed (no picks
// file, a read failure, a short entry), with the file and line; empty when
// it succeeded.
struct StandingsPass;
std::string StandingsPassProblem(std::string_view dir, const StandingsPass& pass);

// The field, the results and the weights of the pool in `dir`.
struct PoolBasics {
  PoolResults results;
  std::string results_problem;  // no field, or the first bad round file
  WeightsRead weights;
  std::string weights_problem;  // missing, short or unreadable weights
  bool HasField() const { return results.through_round >= 0; }
  bool Usable() const { return results_problem.empty() && weights_problem.empty(); }
};
PoolBasics ReadPoolBasics(std::string_view dir);
