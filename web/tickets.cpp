#include "web/tickets.h"

#include <algorithm>
#include <fstream>

namespace web {

std::optional<Passcode> Passcode::FromFile(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the passcode file " + path;
    return std::nullopt;
  }
  std::string text;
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

bool Passcode::Matches(const std::string& typed) const {
  return SameDigest(Sha256(typed), digest_);
}

}  // namespace web
