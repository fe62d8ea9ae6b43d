// The text-file reader: ReadLine, Eof and ReadInteger mixed in any order.
// Input: a 10-byte header, then the file.
//   byte 0, bit 0: put the file behind a first line that fills the 64 KiB read
//                  buffer, so that the buffer ends `byte 1` bytes into it;
//   bytes 2..9:    the reads, used in turn (see DoRead).
// Afterwards the file is read again line by line and compared with the line
// rules: CR, CR LF or LF end a line, Ctrl-Z ends the file.
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "platform/errors.h"
#include "platform/text_file.h"

namespace {

constexpr size_t kHeaderSize = 10;
constexpr size_t kReadBufferSize = 1 << 16;  // the reader's buffer
constexpr size_t kLengths[] = {0, 1, 2, 19, 24, 32, 255, 1 << 20};

bool HasLineEndOrCtrlZ(const std::string& s) {
  return s.find_first_of(std::string("\r\n\x1a", 3)) != std::string::npos;
}

// One read chosen by `op`: bits 0-1 the kind, bits 2-4 the maximum length.
void DoRead(TextFile& file, uint8_t op, bool& at_end) {
  long long line_before = file.LineNumber();
  switch (op & 3) {
    case 0: {
      bool eof = file.Eof();
      FUZZ_CHECK(!at_end || eof);  // the end, once met, stays
      at_end = eof;
      break;
    }
    case 1:
    case 3: {
      size_t max = kLengths[(op >> 2) & 7];
      std::string line = file.ReadLine(max);
      FUZZ_CHECK(line.size() <= max);
      FUZZ_CHECK(!HasLineEndOrCtrlZ(line));
      if (at_end) FUZZ_CHECK(line.empty() && file.LineNumber() == line_before);
      break;
    }
    case 2:
      try {
        int16_t value = file.ReadInteger();
        if (at_end) FUZZ_CHECK(value == 0);
      } catch (const RuntimeError& e) {
        FUZZ_CHECK(e.ExitStatus() == kInvalidNumericFormat);
        FUZZ_CHECK(!at_end);
      }
      break;
  }
  FUZZ_CHECK(file.LineNumber() >= line_before);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t header[kHeaderSize] = {};
  std::memcpy(header, data, std::min(size, kHeaderSize));
  std::string_view body;
  if (size > kHeaderSize)
    body = std::string_view(reinterpret_cast<const char*>(data) + kHeaderSize, size - kHeaderSize);
  ResetForInput();

  std::string text;
  if (header[0] & 1) {
    text.assign(kReadBufferSize - header[1] - 1, 'x');
    text += '\n';
  }
  text += body;
  WriteFile("T.DAT", text);
  long long line_ends = 0;
  std::vector<std::string> expected = SplitLines(text, &line_ends);

  TextFile file;
  FUZZ_CHECK(file.OpenRead("T.DAT") == 0);
  // Each round of the eight reads ends with a ReadLine, so that every round
  // moves on; a reader that works never reaches the bound.
  constexpr uint8_t kReadLine255 = 1 | (6 << 2);
  bool at_end = false;
  size_t rounds = 0, reads_at_end = 0;
  while (reads_at_end < 16) {
    FUZZ_CHECK(++rounds <= text.size() + 4);
    for (int i = 0; i < 8; ++i) {
      DoRead(file, header[2 + i], at_end);
      if (at_end) ++reads_at_end;
    }
    DoRead(file, kReadLine255, at_end);
    if (!at_end) at_end = file.Eof();
  }
  FUZZ_CHECK(file.LineNumber() <= line_ends + 1);
  file.Close();

  FUZZ_CHECK(file.OpenRead("T.DAT") == 0);
  std::vector<std::string> lines;
  while (!file.Eof()) lines.push_back(file.ReadLine(SIZE_MAX));
  FUZZ_CHECK(lines == expected);
  FUZZ_CHECK(file.LineNumber() == line_ends + 1);
  FUZZ_CHECK(file.ReadLine(255).empty() && file.ReadInteger() == 0);
  file.Close();
  CheckScreen();
  return 0;
}
