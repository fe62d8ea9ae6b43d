/*
 * Cuts a file's bytes into line views and joins them again, so that a writer can swap single
 * lines. The views point into the caller's bytes, which must outlive them unchanged.
 */
#include "pool/text_lines.h"

#include "platform/durable.h"
#include "platform/errors.h"

namespace {
constexpr char kCtrlZ = 0x1A;
}

TextLines SplitTextLines(std::string_view bytes) {
  TextLines out;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = at;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n' && bytes[end] != kCtrlZ)
      ++end;
    if (end < bytes.size() && bytes[end] == kCtrlZ) {
      // A Ctrl-Z directly after a line end adds no empty line; text before it becomes a line
      // without an end.
      if (end > at) out.lines.push_back({bytes.substr(at, end - at), {}});
      out.rest = bytes.substr(end);
      return out;
    }
    size_t next = end;
    // CR LF is taken as one end, while "a\r\rb" gives a, an empty line and b.
    if (next < bytes.size())
      next += bytes[next] == '\r' && next + 1 < bytes.size() && bytes[next + 1] == '\n' ? 2 : 1;
    out.lines.push_back({bytes.substr(at, end - at), bytes.substr(end, next - end)});
    at = next;
  }
  return out;
}

std::string JoinTextLines(const TextLines& lines) {
  size_t size = lines.rest.size();
  for (const TextLine& line : lines.lines) size += line.text.size() + line.end.size();
  std::string bytes;
  bytes.reserve(size);
  for (const TextLine& line : lines.lines) {
    bytes += line.text;
    bytes += line.end;
  }
  bytes += lines.rest;
  return bytes;
}

int ReadWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  ReadOnlyFile file;
  if (const int code = file.Open(path); code != 0) return code;
  bytes.resize(static_cast<size_t>(file.Size()));
  const long long got = file.ReadAt(bytes.data(), bytes.size(), 0);
  if (got < 0) return kDosAccessDenied;
  // A read shorter than Size() must not leave zero bytes at the tail.
  bytes.resize(static_cast<size_t>(got));
  return 0;
}
