// SYNONYMS.DAT as the game results report loads it. Input: the file.
#include <algorithm>

#include "fuzz/fuzz_support.h"
#include "platform/errors.h"
#include "scoring/scoring.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetForInput();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  WriteFile("SYNONYMS.DAT", text);
  try {
    LoadSynonyms();
  } catch (const RuntimeError& e) {
    UnexpectedError(e);  // reading a regular file never fails
  }
  // The first 256 lines, each cut to 24 characters.
  std::vector<std::string> lines = SplitLines(text);
  size_t count = std::min<size_t>(lines.size(), 256);
  FUZZ_CHECK(SynonymCount == static_cast<int>(count));
  for (size_t i = 1; i <= count; ++i)
    FUZZ_CHECK(std::string_view(Synonyms[i]) == std::string_view(lines[i - 1]).substr(0, 24));
  CheckScreen();
  return 0;
}
