// link_store.h: the private links ("mine/TOKEN") of the brackets sent
// through the entry form, where a player sees the receipt and may replace the
// bracket until entries close or option F takes the file.
//
// A link knows its .PIX file by what it is, never by its name alone (a name
// option F freed is given again to another bracket): the file's identity
// (device, inode, size, time: platform/pool_io.h) and the SHA-256 of its
// bytes, both as the file was put in place. A link whose file is no longer
// both is one whose bracket option F took; it replaces nothing.
//
// The links live in the pool directory, in PIXLINKS.DAT (doc/pix-links.md),
// so that they survive a restart: each under the hash of its token
// (tokens.h), the token itself kept nowhere; the file is readable by the
// server's user alone and changes only through the pool's write path, in the
// same change as the .PIX file it speaks of.
#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/pool_io.h"
#include "pool/pool_write.h"
#include "web/pix_file.h"
#include "web/tokens.h"

namespace web {

inline constexpr char kPixLinksName[] = "PIXLINKS.DAT";

struct PixLink {
  std::string file;        // the .PIX file's name in the pool directory
  FileIdentity identity;   // the file as it was put in place
  Digest content{};        // the SHA-256 of its bytes
  size_t name_length = 0;  // the name's bytes at the start of its player line
  bool operator==(const PixLink&) const = default;
};
using PixLinks = std::map<Digest, PixLink>;  // by the SHA-256 of the link's token

// The links file's text, and the links of a text; nothing when the text is
// not a whole links file.
std::string PixLinksText(const PixLinks& links);
std::optional<PixLinks> ParsePixLinks(std::string_view text);

// The links of the pool in `dir`, read from its links file (none when there
// is no file); nothing when the file cannot be read or is not whole.
std::optional<PixLinks> ReadPixLinks(const std::string& dir);

// The bytes of the link's file while it is the link's (its identity and
// bytes as they were placed): the bracket waits for option F. Nothing once
// the file is gone or is another one.
std::optional<std::string> LinkedBytes(const std::string& dir, const PixLink& link);

// The links of a pool. Thread-safe.
class LinkStore {
 public:
  explicit LinkStore(std::string dir);
  // The link of `token`; none when the token is not one of this pool's.
  // Cost: one look-up of the links file, and its reading when another writer
  // changed it.
  std::optional<PixLink> Find(const std::string& token);
  // Sends the bracket `bytes` (its name `name_length` bytes long) under
  // `token`: a new .PIX file, or, when the token has a link, its file
  // replaced (error "imported" when the file is no longer the link's: option
  // F took it); the links file changed in the same change.
  PlaceResult Send(const std::string& token, const std::string& bytes, size_t name_length,
                   TimeOfDay now);

 private:
  const PixLinks* Links();  // with mutex_ held; null when the file does not read

  std::string dir_;
  std::mutex mutex_;
  FileIdentity read_;  // the links file as last read
  std::optional<PixLinks> links_;
};

// For a writer that rewrites waiting .PIX files (team rename), each
// `rewritten` a name and its new bytes, all in `change`: adds the links file
// with each link whose file that was (still the link's) following it, to its
// new bytes and the identity the change gives the file. Nothing is added when
// no link follows. False when the links file cannot be read: the rewrite
// would lose the links, and should not be made.
bool FollowRewrittenPixFiles(PoolChange& change, const std::string& dir,
                             const std::vector<std::pair<std::string, std::string>>& rewritten);

}  // namespace web
