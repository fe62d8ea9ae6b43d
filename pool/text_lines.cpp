#include "pool/text_lines.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
      if (end > at) out.lines.push_back({bytes.substr(at, end - at), {}});
      out.rest = bytes.substr(end);
      return out;
    }
    size_t next = end;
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
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? kDosFileNotFound : kDosAccessDenied;
  struct stat st;
  int code = 0;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    code = kDosAccessDenied;
  } else {
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    for (;;) {
      if (got == bytes.size()) bytes.resize(got + 65536);  // it grew meanwhile
      const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) code = kDosAccessDenied;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    bytes.resize(got);
  }
  close(fd);
  return code;
}
