/*
 * Reads the round weights in order into a result that carries its own status and the number of
 * weights read.
 */
#include "pool/weights.h"

#include "platform/errors.h"
#include "platform/text_file.h"

WeightsRead ReadWeights(std::string_view dir) {
  WeightsRead read;
  TextFile file;
  if (file.OpenRead(PoolFilePath(dir, kWeightsFileName)) != 0) return read;
  read.status = WeightsRead::Status::kComplete;
  const std::optional<IoFailure> failure = CatchIoFailure([&] {
    for (int r = 1; r <= kRounds; ++r) {
      if (file.Eof()) {
        read.status = WeightsRead::Status::kShort;
        break;
      }
      read.weights[r] = file.ReadInteger();
      // Set only after the read returns: if the third read fails, count stays 2 and weights[1..2]
      // remain usable.
      read.count = r;
    }
    file.Close();
  });
  if (failure) {
    read.status = WeightsRead::Status::kIoFailure;
    read.io = *failure;
  }
  return read;
}
