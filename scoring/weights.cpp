// Option W and WEIGHTS.DAT.
#include "pool/weights.h"

#include <string>

#include "console/console.h"
#include "platform/errors.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "pool/pool_files.h"
#include "pool/pool_write.h"
#include "scoring/scoring.h"

int16_t Weights[kRounds + 1];
TextFile WeightsFile;

namespace {

// Reads one weight at the prompt already written. A blank line keeps waiting,
// as the console's integer read does; an answer that is not a 16-bit whole
// number is explained and the same prompt asked again.
int16_t ReadWeight(const std::string& prompt) {
  for (;;) {
    std::string line = ReadLine(255);
    if (FirstWord(line).empty()) continue;
    int16_t value = 0;
    if (ParseInteger(line, value)) return value;
    WriteLn("  Please enter a whole number from -32768 to 32767.");
    Write(prompt);
  }
}

}  // namespace

void EnterWeights() {
  ClrScr();
  // The new weights replace the file only once all six are in, so an
  // interrupted option leaves the old ones.
  int code = CheckPoolFileWritable("", kWeightsFileName, false);
  if (code != 0) {
    WriteLn();
    WriteLn("  Unable to open file " + std::string(kWeightsFileName) + " due to error " +
            IntText(code));
    WriteLn();
    KeepRunning = false;
    return;
  }
  WriteLn();
  WriteLn("  You may enter a multiplier for each round if you want to give more (or less)");
  WriteLn("  credit for correct picks in the later rounds. There are two weights that");
  WriteLn("  are commonly used: 1-2-3-4-5-6 and 1-1-1-1-1-1. Choose one of these or");
  WriteLn("  create your own. You can change the weights at any point to play \"what if\"");
  WriteLn("  games.");
  WriteLn();
  std::string bytes;
  for (int r = 1; r <= kRounds; ++r) {
    std::string prompt = "  Enter an integer value for round " + IntText(r) + ": ";
    Write(prompt);
    Weights[r] = ReadWeight(prompt);
    bytes.append(IntText(Weights[r])).append("\r\n");
  }
  std::unique_ptr<PoolWrite> write = LockPoolForWrite();
  if (!write) {
    WriteLn("  The weights were not saved.");
    return;
  }
  PoolChange change("");
  change.Replace(kWeightsFileName, std::move(bytes));
  if (change.Commit(*write) != 0)
    throw RuntimeError::Io(kWriteError, PoolFilePath("", kWeightsFileName));
}

void LoadWeights() {
  using Status = WeightsRead::Status;
  const WeightsRead read = ReadWeights("");
  for (int r = 1; r <= read.count; ++r) Weights[r] = read.weights[r];
  switch (read.status) {
    case Status::kMissing:
      Write("\a");
      WriteLn("  Unable to open the file containing round weights.");
      WriteLn("  You must go through the weights option before using this option.");
      KeepRunning = false;
      break;
    case Status::kShort:
      WriteLn("  Did not find enough weights in the weights file.");
      WriteLn("  This indicates a fatal error in your " + std::string(kWeightsFileName) + " file");
      KeepRunning = false;
      break;
    case Status::kIoFailure: FailWith(read.io);
    case Status::kComplete: break;
  }
}
