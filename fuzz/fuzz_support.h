// fuzz_support.h: what the fuzz targets share: a private working directory,
// the input cut into data files, a fresh program state for every input, and
// the checks that must hold after any input.
//
// Inputs of the targets that read several files are a flags byte followed by
// the files' contents, separated by the byte 0xFF. A missing part means a
// missing file; an empty part an empty file. The readers treat 0xFF like any
// other byte of a name, so reserving it loses nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Aborts with the failed condition when it is false, so that libFuzzer keeps
// the input as a crash.
#define FUZZ_CHECK(cond) ((cond) ? (void)0 : FuzzCheckFailed(#cond, __FILE__, __LINE__))
[[noreturn]] void FuzzCheckFailed(const char* cond, const char* file, int line);

class RuntimeError;
// Aborts with the error's message: for a reader that must not fail.
[[noreturn]] void UnexpectedError(const RuntimeError& e);

constexpr unsigned char kPartSeparator = 0xFF;
constexpr uint8_t kFlagDebug = 1;  // flags bit 0: run with the debug trace

struct FuzzInput {
  uint8_t flags = 0;
  std::vector<std::string_view> parts;  // at least one, possibly empty
};
// A flags byte (0 when the input is empty), then parts cut at each 0xFF.
FuzzInput SplitInput(const uint8_t* data, size_t size);

// Every target works in a private temporary directory, made and entered at
// start-up and removed at exit; paths on its command line are made absolute.

// Empties the working directory and puts the program state, the screen, the clock and the
// random source back to fixed start values.
void ResetForInput();

// Writes part i to names[i] for every part that has a name; extra parts are
// ignored and names without a part stay missing.
void WriteParts(const std::vector<std::string_view>& parts, const std::vector<std::string>& names);
void WriteFile(const std::string& name, std::string_view bytes);
std::string ReadFile(const std::string& name);
bool IsFile(const std::string& name);
// The lines of `text` by the text-file rules, as the model the readers are
// checked against: CR, CR LF or LF end a line, a Ctrl-Z ends the text, a last
// line without an end counts. `line_ends` (if given) gets the number of ends.
std::vector<std::string> SplitLines(std::string_view text, long long* line_ends = nullptr);
// Number of CR LF pairs in `text`.
size_t CountCrLf(std::string_view text);

// The screen model is whole: the cursor on the 80x25 screen.
void CheckScreen();
