// WEIGHTS.DAT as the standings load it (LoadWeights). Input: the file.
#include "fuzz/fuzz_support.h"
#include "platform/errors.h"
#include "scoring/scoring.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetForInput();
  WriteFile("WEIGHTS.DAT", std::string_view(reinterpret_cast<const char*>(data), size));
  try {
    LoadWeights();
    FUZZ_CHECK(!WeightsFile.IsOpen());
  } catch (const RuntimeError& e) {
    FUZZ_CHECK(e.Message().rfind("Runtime error 106 at WEIGHTS.DAT line ", 0) == 0);
  }
  CheckScreen();
  return 0;
}
