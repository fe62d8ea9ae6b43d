// result_correct.h: `result`'s options that change what is recorded
// already: --correct (with --and and --clear-later), --undo, and --dry-run,
// which shows what any of them, or a plain result, would change.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "apps/tournix-pool/pool_command.h"

struct CorrectionOptions {
  // The result command's own GAME, WINNER, --points and --yes.
  const std::string* game = nullptr;
  const std::string* winner = nullptr;
  const std::optional<int64_t>* points = nullptr;
  const bool* yes = nullptr;
  bool correct = false;
  std::vector<std::pair<std::string, std::string>> also;  // --and GAME WINNER
  bool clear_later = false;
  bool undo = false;
  bool dry_run = false;
  // True when these options, not a plain result, decide what the command does.
  bool Wanted() const { return correct || undo || dry_run; }
};

// Adds the options to the result command, whose GAME, WINNER and --yes are
// given; GAME and WINNER are then required unless --undo is given.
std::shared_ptr<CorrectionOptions> AddCorrectionOptions(CLI::App& command, const std::string& game,
                                                        const std::string& winner,
                                                        const std::optional<int64_t>& points,
                                                        const bool& yes);
int RunCorrection(const CommandContext& context, const CorrectionOptions& options);
