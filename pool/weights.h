// weights.h: reading WEIGHTS.DAT, the points of a correct pick per round.
//
// Six whole numbers, rounds 1 to 6, each the first word of its line after
// blanks, control characters and empty lines (the rest of a line is
// ignored). Nothing is printed. Cost: one pass over a small file.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "pool/pool_files.h"
#include "pool/tournament.h"

using RoundWeights = std::array<int16_t, kRounds + 1>;  // [1..6]; [0] unused

struct WeightsRead {
  enum class Status {
    kComplete,   // all six read
    kMissing,    // the file could not be opened
    kShort,      // the file ended before the sixth weight
    kIoFailure,  // a read failed or a word is no 16-bit whole number (106
                 // at "WEIGHTS.DAT line n"): `io`
  };
  Status status = Status::kMissing;
  RoundWeights weights{};  // [1..count] read
  int count = 0;
  IoFailure io;
};

WeightsRead ReadWeights(std::string_view dir);
