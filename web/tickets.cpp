/*
 * Turns the first line of a file into a passcode kept as a SHA-256 digest, and checks typed text
 * by hashing it and comparing digests. The stricter reader looks at the file's permission bits
 * first, then goes the same way.
 */
#include "web/tickets.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace web {

std::optional<Passcode> Passcode::FromFile(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the passcode file " + path;
    return std::nullopt;
  }
  std::string text;
  // getline takes off the LF but leaves the CR of a CRLF line, which would otherwise be hashed as
  // part of the passcode; blanks in front stay and count.
  std::getline(in, text);
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.pop_back();
  if (text.empty()) {
    error = "the passcode file " + path + " is empty";
    return std::nullopt;
  }
  Passcode passcode(Sha256(text));
  std::fill(text.begin(), text.end(), '\0');
  return passcode;
}

std::optional<Passcode> Passcode::FromPrivateFile(const std::string& path, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code failed;
  const fs::perms perms = fs::status(path, failed).permissions();
  // Mode 0640 is refused for its group read bit, 0600 passes; execute bits are not looked at.
  const fs::perms others = fs::perms::group_read | fs::perms::group_write | fs::perms::others_read |
                           fs::perms::others_write;
  if (!failed && (perms & others) != fs::perms::none) {
    error = "the passcode file " + path +
            " may be read or written by others than its owner; chmod 600 it";
    return std::nullopt;
  }
  return FromFile(path, error);
}

bool Passcode::Matches(const std::string& typed) const {
  return SameDigest(Sha256(typed), digest_);
}

}  // namespace web
