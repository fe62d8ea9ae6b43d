// output.h: standard output as a ByteSink, and the text formats of data:
// CSV fields (RFC 4180) and JSON strings.
#pragma once

#include <string>
#include <string_view>

#include "pool/byte_sink.h"

// Standard output in large writes. A failed write throws OutputFailure.
class StandardOutputSink : public ByteSink {
 public:
  StandardOutputSink();
  ~StandardOutputSink() override;
  void Write(std::string_view bytes) override;
  // Writes what is held; throws OutputFailure when the write fails.
  void Flush();

 private:
  std::string buffer_;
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
