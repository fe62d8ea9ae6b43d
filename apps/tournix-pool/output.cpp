#include "apps/tournix-pool/output.h"

#include <unistd.h>

#include <cerrno>
#include <nlohmann/json.hpp>

namespace {
constexpr size_t kBufferSize = 1 << 20;
}

StandardOutputSink::StandardOutputSink() { buffer_.reserve(kBufferSize); }

// What is left unwritten at a failure is dropped: the failure is reported
// by the caller.
StandardOutputSink::~StandardOutputSink() = default;

void StandardOutputSink::Write(std::string_view bytes) {
  if (buffer_.size() + bytes.size() > kBufferSize) Flush();
  if (bytes.size() >= kBufferSize) {
    buffer_.assign(bytes);
    Flush();
    return;
  }
  buffer_.append(bytes);
}

void StandardOutputSink::Flush() {
  size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, buffer_.data() + done, buffer_.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      buffer_.clear();
      throw OutputFailure{error};
    }
    done += static_cast<size_t>(n);
  }
  buffer_.clear();
}

void AppendCsvField(std::string& out, std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out.append(field);
    return;
  }
  out.push_back('"');
  for (char c : field) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

std::string JsonString(std::string_view text) {
  return nlohmann::json(std::string(text))
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
