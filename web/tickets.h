// tickets.h: the entry form's passcode.
//
// A player types the passcode once, on the form's first step; from then on
// the form's draft (drafts.h) remembers that it was right, so the passcode
// crosses the network once and is never shown back. The server keeps the
// passcode only as its hash (tokens.h).
#pragma once

#include <optional>
#include <string>

#include "web/tokens.h"

namespace web {

class Passcode {
 public:
  // The first line of the file `path`, its trailing CRs and blanks cut.
  // None, with `error` set, when the file cannot be read or that line is empty.
  static std::optional<Passcode> FromFile(const std::string& path, std::string& error);
  // FromFile for a passcode that opens more than the form (the manager's):
  // also refused when the file's group or others may read or write it.
  static std::optional<Passcode> FromPrivateFile(const std::string& path, std::string& error);
  // `typed` is the passcode, compared in constant time.
  bool Matches(const std::string& typed) const;

 private:
  explicit Passcode(const Digest& digest) : digest_(digest) {}
  Digest digest_;
};

}  // namespace web
