/*
 * Turns the outcomes of reading a pool's files into messages for the user, with an empty string
 * meaning no problem. ReadPoolBasics reads the results and the weights and keeps a message for
 * each beside the data. WeightsFileProblem and StandingsPassProblem build on the plainer texts and
 * put the file's path in front where the text alone would not say which file is meant.
 */
#include "pool/pool_problems.h"

#include "platform/text.h"
#include "pool/standings.h"

std::string RoundProblem(int round, const RoundFileRead& read) {
  using Status = RoundFileRead::Status;
  switch (read.status) {
    case Status::kShort:
      return "Unexpected end of file in results file for round" + IntText(round) + "!";
    case Status::kInconsistent:
      return "The results file for round " + IntText(round) +
             " contains inconsistent data! In the game between " + read.first.str() + " and " +
             read.second.str() + ", the results file indicates the winner is " +
             read.teams[read.games_read].str() + ".";
    case Status::kIoFailure: return IoProblem(read.io);
    default: return "";
  }
}

std::string WeightsProblem(const WeightsRead& read) {
  using Status = WeightsRead::Status;
  switch (read.status) {
    case Status::kMissing:
      return "Unable to open the file containing round weights. You must go through the "
             "weights option before using this option.";
    case Status::kShort:
      return "Did not find enough weights in the weights file. This indicates a fatal error in "
             "your " +
             std::string(kWeightsFileName) + " file";
    case Status::kIoFailure: return IoProblem(read.io);
    case Status::kComplete: return "";
  }
  return "";
}

std::string ShortEntryProblem(std::string_view name) {
  return "Did not find enough picks for player " + std::string(name) +
         ". This indicates a fatal error in your " + std::string(kPicksFileName) + " file";
}

std::string IoProblem(const IoFailure& failure) {
  return "Runtime error " + IntText(failure.code) + " at " + failure.location + ".";
}

PoolBasics ReadPoolBasics(std::string_view dir) {
  PoolBasics basics;
  basics.results = ReadPoolResults(dir);
  // The field is tested first, so without one the message is about the field, whatever failure the
  // results hold. The weights are read in either case, and both problems can be set at once.
  if (!basics.HasField()) {
    basics.results_problem = "No field: " + PoolPath(dir, kFieldFileName) + " cannot be opened.";
  } else if (basics.results.failure) {
    basics.results_problem = RoundProblem(basics.results.failure_round, *basics.results.failure);
  }
  basics.weights = ReadWeights(dir);
  basics.weights_problem = WeightsProblem(basics.weights);
  return basics;
}

std::string WeightsFileProblem(std::string_view dir, const WeightsRead& read) {
  const std::string problem = WeightsProblem(read);
  // An IoFailure already carries its location, so no path is put in front of it.
  if (problem.empty() || read.status == WeightsRead::Status::kIoFailure) return problem;
  return PoolPath(dir, kWeightsFileName) + ": " + problem;
}

std::string StandingsPassProblem(std::string_view dir, const StandingsPass& pass) {
  const std::string file = PoolPath(dir, kPicksFileName);
  // Checked in this order, the first problem wins: a file that did not open, then a failed read,
  // then an entry cut short.
  if (pass.open_code != 0)
    return file + ": Not able to open file containing picks (error " + IntText(pass.open_code) +
           "). You must enter at least one entry before using this option.";
  if (pass.io) return IoProblem(*pass.io);
  if (pass.short_entry) {
    // player_count includes the short entry, so the entries before it number one less. With 64
    // lines an entry, a short second one gives (2 - 1) * 64 + 1 = 65, its player line.
    const int64_t line = (pass.player_count - 1) * static_cast<int64_t>(kEntryLines) + 1;
    return file + ":" + IntText(line) + ": " + ShortEntryProblem(*pass.short_entry);
  }
  return "";
}
