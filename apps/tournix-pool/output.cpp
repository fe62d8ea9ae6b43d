/*
 * Collects output in a buffer of 1 MiB and writes it to a file descriptor, and encodes CSV fields
 * and JSON strings. For a terminal, Write holds back an unfinished line and sends whole ones
 * through AppendPrintable to Append; otherwise bytes go straight to Append. WriteOut empties the
 * buffer, and callers must end with Flush, since the destructor writes nothing.
 */
#include "apps/tournix-pool/output.h"

#include <unistd.h>

#include <cerrno>
#include <nlohmann/json.hpp>

#include "platform/terminal_text.h"

namespace {
constexpr size_t kBufferSize = 1 << 20;
}

StandardOutputSink::StandardOutputSink(int fd) : fd_(fd), terminal_(isatty(fd) == 1) {
  buffer_.reserve(kBufferSize);
}

// What is left unwritten at a failure is dropped: the failure is reported
// by the caller.
StandardOutputSink::~StandardOutputSink() = default;

void StandardOutputSink::Write(std::string_view bytes) {
  if (!terminal_) {
    Append(bytes);
    return;
  }
  // A line is filtered whole, so that a character of several bytes is never
  // cut between two writes.
  const size_t end = bytes.rfind('\n');
  if (end == std::string_view::npos) {
    line_.append(bytes);
    return;
  }
  // With "ab" held, writing "c\nde" passes on "abc\n" and holds "de".
  std::string lines = std::move(line_);
  lines.append(bytes.substr(0, end + 1));
  line_.assign(bytes.substr(end + 1));
  AppendPrintable(lines);
}

void StandardOutputSink::AppendPrintable(std::string_view lines) {
  for (size_t start = 0; start < lines.size();) {
    size_t end = lines.find('\n', start);
    end = end == std::string_view::npos ? lines.size() : end + 1;
    size_t text_end = end;
    if (text_end > start && lines[text_end - 1] == '\n') --text_end;
    // A CR counts as part of the line end only when an LF was taken off after it; any other CR
    // goes through PrintableText.
    if (text_end > start && lines[text_end - 1] == '\r' && text_end < end) --text_end;
    Append(PrintableText(lines.substr(start, text_end - start)));
    Append(lines.substr(text_end, end - text_end));
    start = end;
  }
}

void StandardOutputSink::Append(std::string_view bytes) {
  if (buffer_.size() + bytes.size() > kBufferSize) WriteOut();
  // The buffer is empty here, as any held bytes would have passed the limit above, so assign loses
  // nothing.
  if (bytes.size() >= kBufferSize) {
    buffer_.assign(bytes);
    WriteOut();
    return;
  }
  buffer_.append(bytes);
}

void StandardOutputSink::Flush() {
  if (!line_.empty()) {
    const std::string line = std::move(line_);
    line_.clear();
    AppendPrintable(line);
  }
  WriteOut();
}

void StandardOutputSink::WriteOut() {
  size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved before anything else can change errno. The buffer is cleared before the throw so
      // that a later Flush doesn't send the same bytes again.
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
  // For example, a"b becomes "a""b".
  for (char c : field) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

std::string JsonString(std::string_view text) {
  // With its default handler, dump would throw on invalid UTF-8.
  return nlohmann::json(std::string(text))
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
