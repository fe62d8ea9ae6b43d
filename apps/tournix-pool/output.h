// output.h: standard output as a ByteSink, and the text formats of data:
// CSV fields (RFC 4180) and JSON strings.
#pragma once

#include <string>
#include <string_view>

#include "pool/byte_sink.h"

// Standard output (or `fd`) in large writes. A failed write throws
// OutputFailure. On a terminal each line is written as PrintableText, as the
// console's screen shows it, its line end kept; anywhere else every byte goes
// out as it is.
class StandardOutputSink : public ByteSink {
 public:
  explicit StandardOutputSink(int fd = 1);
  ~StandardOutputSink() override;
  void Write(std::string_view bytes) override;
  // Writes what is held; throws OutputFailure when the write fails.
  void Flush();

 private:
  void Append(std::string_view bytes);
  void AppendPrintable(std::string_view lines);
  void WriteOut();

  int fd_;
  bool terminal_;
  std::string buffer_;
  std::string line_;  // on a terminal: the start of a line not yet ended
};

struct OutputFailure {
  int error = 0;  // errno
};

// Appends `field` to `out` as a CSV field: in double quotes, its quotes
// doubled, when it holds a comma, a double quote, CR or LF; else as it is.
void AppendCsvField(std::string& out, std::string_view field);
// The CSV line end (RFC 4180: CR LF).
inline constexpr char kCsvLineEnd[] = "\r\n";

// `text` as a JSON string, quotes included; bytes that are not UTF-8
// become U+FFFD.
std::string JsonString(std::string_view text);
