// byte_sink.h: where a report's bytes go. The core formats reports into a
// sink and never knows whether it is a file, a printer or a string.
#pragma once

#include <string>
#include <string_view>

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Takes the bytes; a failure is the sink's to report (it may throw).
  virtual void Write(std::string_view bytes) = 0;
};

// Keeps the bytes in memory.
class StringSink : public ByteSink {
 public:
  void Write(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};
