// WEIGHTS.DAT read as the weights load reads it: six integer reads, each only
// while the file is not at its end. Input: the file.
#include "fuzz/fuzz_support.h"
#include "platform/platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetForInput();
  WriteFile("WEIGHTS.DAT", std::string_view(reinterpret_cast<const char*>(data), size));
  TextFile file;
  FUZZ_CHECK(file.OpenRead("WEIGHTS.DAT") == 0);
  try {
    for (int r = 1; r <= 6 && !file.Eof(); ++r) file.ReadInteger();
  } catch (const RuntimeError& e) {
    FUZZ_CHECK(e.ExitStatus() == kInvalidNumericFormat);
    FUZZ_CHECK(e.Message().rfind("Runtime error 106 at WEIGHTS.DAT line ", 0) == 0);
  }
  file.Close();
  CheckScreen();
  return 0;
}
