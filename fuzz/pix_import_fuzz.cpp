// A .PIX file as option F imports it, against the field, into TOURNIX.DAT.
// Input: flags, then 12345678.PIX, FIELD.DAT, TOURNIX.DAT. Flags bit 1
// answers yes when the missing picks file may be created.
#include <algorithm>

#include "entries/entries.h"
#include "fuzz/fuzz_support.h"
#include "platform/errors.h"
#include "tests/scripted_console.h"

namespace {

constexpr uint8_t kFlagCreatePicksFile = 2;
const std::string kPix = "12345678.PIX";

// What appending keeps of the picks file: a Ctrl-Z among its last 128 bytes
// is cut off with all behind it.
std::string KeptForAppend(const std::string& bytes) {
  size_t tail = bytes.size() - std::min<size_t>(bytes.size(), 128);
  size_t ctrl_z = bytes.find('\x1a', tail);
  std::string kept = ctrl_z == std::string::npos ? bytes : bytes.substr(0, ctrl_z);
  // Empty lines at the end are cut, keeping the last line's end; an entry
  // always starts on a line of its own.
  size_t text_end = kept.find_last_not_of("\r\n");
  if (text_end == std::string::npos) return "";
  size_t keep = text_end + 1;
  if (keep < kept.size()) keep += kept.compare(keep, 2, "\r\n") == 0 ? 2 : 1;
  kept.resize(keep);
  if (kept.back() != '\n' && kept.back() != '\r') kept += "\r\n";
  return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input = SplitInput(data, size);
  ResetForInput();
  WriteParts(input.parts, {kPix, "FIELD.DAT", "TOURNIX.DAT"});
  Debug = (input.flags & kFlagDebug) != 0;
  // Debug pauses after each of the 63 accepted picks; the question about a
  // missing picks file comes after them.
  ScriptedConsole console(std::string(Debug ? 63 : 0, ' ') +
                          ((input.flags & kFlagCreatePicksFile) ? "y\n" : "n\n"));
  const std::string pix = ReadFile(kPix);
  const bool had_picks_file = IsFile("TOURNIX.DAT");
  const std::string picks_before = ReadFile("TOURNIX.DAT");

  try {
    LoadResults();
    ImportPixFile(kPix);
  } catch (const RuntimeError& e) {
    UnexpectedError(e);  // the import reads and writes regular files only
  }
  FUZZ_CHECK(!PicksFile.IsOpen());

  const std::string picks_after = ReadFile("TOURNIX.DAT");
  if (IsFile(kPix)) {
    // Not imported: the picks file is as it was.
    FUZZ_CHECK(IsFile("TOURNIX.DAT") == had_picks_file && picks_after == picks_before);
  } else {
    // Imported: the file's first 64 lines, the player line cut to 255, follow
    // what was there.
    // Lines missing at the end read as empty (valid against empty team names).
    std::vector<std::string> lines = SplitLines(pix);
    lines.resize(std::max<size_t>(lines.size(), 64));
    std::string entry = lines[0].substr(0, 255) + "\r\n";
    for (int i = 1; i < 64; ++i) entry += lines[i] + "\r\n";
    FUZZ_CHECK(picks_after == KeptForAppend(picks_before) + entry);
  }
  CheckScreen();
  return 0;
}
