/*
 * Keeps the links between tokens and .PIX files in a text file of the pool, and places the
 * brackets sent under them. PixLinksText and ParsePixLinks must agree on the format: a header, a
 * count, one line of eight words per link, and an end line. LinkStore caches the parsed map with
 * the identity of the file it came from and reads again when that identity differs, all under its
 * mutex. Send and FollowRewrittenPixFiles write the links through the same PoolChange as the .PIX
 * files, so that each recorded identity is that of the file just placed.
 */
#include "web/link_store.h"

#include <charconv>

#include "platform/durable.h"
#include "platform/text.h"
#include "pool/pool_files.h"

namespace web {
namespace {

constexpr char kHeader[] = "TOURNIX PIX LINKS 1";
constexpr char kEnd[] = "END";
// Far beyond any pool's links (about 200 bytes a link).
constexpr long long kMaxLinksBytes = 1LL << 30;

std::string Hex(const Digest& d) {
  static const char kDigits[] = "0123456789abcdef";
  std::string s;
  for (unsigned char b : d) {
    s += kDigits[b >> 4];
    s += kDigits[b & 15];
  }
  return s;
}

bool ParseHex(std::string_view s, Digest& d) {
  if (s.size() != 2 * d.size()) return false;
  for (size_t i = 0; i < d.size(); ++i) {
    auto [end, ec] = std::from_chars(s.data() + 2 * i, s.data() + 2 * i + 2, d[i], 16);
    // from_chars stops at the first character that is no hex digit, so "4g" would read as 4; the
    // test of `end` refuses it.
    if (ec != std::errc() || end != s.data() + 2 * i + 2) return false;
  }
  return true;
}

template <typename T>
bool ParseNumber(std::string_view s, T& value) {
  // Digits alone are let through, because from_chars would take a minus sign for a signed type. A
  // number too large for T is caught by `ec` below.
  if (s.empty() || s.find_first_not_of("0123456789") != std::string_view::npos) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  return ec == std::errc() && end == s.data() + s.size();
}

// Takes the next line off the front of `text`, which shrinks with each call. The last piece
// without a line end is returned as it is, and after that each call gives an empty line.
std::string_view NextLine(std::string_view& text) {
  const size_t end = text.find("\r\n");
  if (end == std::string_view::npos) {
    std::string_view rest = text;
    text = {};
    return rest;
  }
  std::string_view line = text.substr(0, end);
  text.remove_prefix(end + 2);
  return line;
}

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  // The `<=` makes a trailing blank yield an empty last word, and two blanks in a row yield an
  // empty word between them. The count of eight in ParsePixLinks therefore refuses stray blanks,
  // and an empty line counts as one word.
  for (size_t at = 0; at <= line.size();) {
    const size_t blank = std::min(line.find(' ', at), line.size());
    words.push_back(line.substr(at, blank - at));
    at = blank + 1;
  }
  return words;
}

// A .PIX file's name as the web gives them, nothing that could lead elsewhere.
bool IsPlainName(std::string_view name) {
  // A blank or line break in a name would split its line in the links file; a slash or a leading
  // dot could name something outside the directory.
  return !name.empty() && name.size() <= 255 && name[0] != '.' &&
         name.find_first_of("/ \r\n") == std::string_view::npos;
}

bool SameName(std::string_view a, std::string_view b) {
  return UpCaseString(std::string(a)) == UpCaseString(std::string(b));
}

}  // namespace

std::string PixLinksText(const PixLinks& links) {
  std::string text = std::string(kHeader) + "\r\n" + std::to_string(links.size()) + "\r\n";
  for (const auto& [key, link] : links) {
    const FileIdentity& id = link.identity;
    // The order of the words is the one ParsePixLinks reads by index. The token appears as its
    // hash alone, and `exists` is not written.
    text += Hex(key) + " " + link.file + " " + Hex(link.content) + " " +
            std::to_string(link.name_length) + " " + std::to_string(id.device) + " " +
            std::to_string(id.inode) + " " + std::to_string(id.size) + " " +
            std::to_string(id.mtime_ns) + "\r\n";
  }
  return text + kEnd + "\r\n";
}

std::optional<PixLinks> ParsePixLinks(std::string_view text) {
  if (NextLine(text) != kHeader) return std::nullopt;
  size_t count = 0;
  if (!ParseNumber(NextLine(text), count)) return std::nullopt;
  PixLinks links;
  for (size_t i = 0; i < count; ++i) {
    // A count larger than the lines present ends here soon: the end line or an empty line does not
    // have eight words, so a wrong count cannot keep the loop going.
    const std::vector<std::string_view> w = Words(NextLine(text));
    Digest key{};
    PixLink link;
    FileIdentity& id = link.identity;
    id.exists = true;
    if (w.size() != 8 || !ParseHex(w[0], key) || !IsPlainName(w[1]) ||
        !ParseHex(w[2], link.content) || !ParseNumber(w[3], link.name_length) ||
        !ParseNumber(w[4], id.device) || !ParseNumber(w[5], id.inode) ||
        !ParseNumber(w[6], id.size) || !ParseNumber(w[7], id.mtime_ns))
      return std::nullopt;
    link.file = std::string(w[1]);
    links[key] = std::move(link);
  }
  // The end line must come right after the counted links with nothing behind it, so a file cut
  // short or with extra lines is refused whole.
  if (NextLine(text) != kEnd || !text.empty()) return std::nullopt;
  return links;
}

std::optional<PixLinks> ReadPixLinks(const std::string& dir) {
  const std::string path = PoolFilePath(dir, kPixLinksName);
  // No file means no links yet, an empty map. It must stay distinct from an unreadable file, where
  // Send has to refuse rather than write a new file over links it could not read.
  if (!IdentifyFile(path).exists) return PixLinks{};
  std::string text;
  if (!ReadBytesAt(path, 0, kMaxLinksBytes, text)) return std::nullopt;
  return ParsePixLinks(text);
}

std::optional<std::string> LinkedBytes(const std::string& dir, const PixLink& link) {
  const std::string path = PoolFilePath(dir, link.file);
  // The identity is compared first, which spares reading and hashing a file that is plainly
  // another one.
  if (IdentifyFile(path) != link.identity) return std::nullopt;
  std::string bytes;
  // One byte more than the recorded size is asked for, so that a file grown meanwhile gives a
  // different digest: for 200 bytes recorded, up to 201 are read.
  if (!ReadBytesAt(path, 0, link.identity.size + 1, bytes)) return std::nullopt;
  // Read again after the identity: a file changed in between differs here.
  if (!SameDigest(Sha256(bytes), link.content) || IdentifyFile(path) != link.identity)
    return std::nullopt;
  return bytes;
}

LinkStore::LinkStore(std::string dir) : dir_(std::move(dir)) {}

const PixLinks* LinkStore::Links() {
  // The identity is taken before the reading. If the file changes in between, `read_` holds the
  // older identity and the next call reads again; the other order could keep old links under the
  // new identity.
  const FileIdentity now = IdentifyFile(PoolFilePath(dir_, kPixLinksName));
  if (!links_ || now != read_) {
    links_ = ReadPixLinks(dir_);
    read_ = now;
  }
  return links_ ? &*links_ : nullptr;
}

std::optional<PixLink> LinkStore::Find(const std::string& token) {
  if (!IsToken(token)) return std::nullopt;
  std::lock_guard<std::mutex> lock(mutex_);
  const PixLinks* links = Links();
  if (!links) return std::nullopt;
  auto it = links->find(Sha256(token));
  if (it == links->end()) return std::nullopt;
  // Returned as a copy, since the map may be replaced once the mutex is released.
  return it->second;
}

PlaceResult LinkStore::Send(const std::string& token, const std::string& bytes, size_t name_length,
                            TimeOfDay now) {
  if (!IsToken(token)) return {"", "not a token"};
  std::lock_guard<std::mutex> lock(mutex_);
  const Digest key = Sha256(token);
  // A token with a link replaces its file; the first Send of a form makes one.
  std::optional<PixLink> known;
  // This first look decides between replacing a file and placing a new one, before the pool's lock
  // is held; `check` confirms that the decision still stands.
  if (const PixLinks* l = Links(); l) {
    if (auto it = l->find(key); it != l->end()) known = it->second;
  }
  // Read again under the pool's lock (in `check`), so that no change of
  // another writer between the reading and the change is lost.
  PixLinks links;
  PixPlacement with;
  with.check = [&]() -> std::string {
    const PixLinks* now_links = Links();
    if (!now_links) return PoolPath(dir_, kPixLinksName) + " cannot be read";
    links = *now_links;
    auto it = links.find(key);
    // Refuses when a link has appeared, vanished or moved to another file since `known` was read,
    // as the call already chosen below would then be the wrong one.
    if ((it != links.end()) != known.has_value() || (known && it->second.file != known->file))
      return "the link was changed by another server meanwhile";
    if (known && !LinkedBytes(dir_, it->second)) return "imported";
    return "";
  };
  with.also = [&](PoolChange& change, const std::string& name) {
    // The text is built in a callback because it needs the identity of the placed .PIX file. It
    // uses the `links` that `check` filled, so `check` has to run first, and it refers to locals
    // of Send, so it must run before Send returns.
    change.ReplaceOwnerOnly(kPixLinksName, [&, name] {
      PixLinks next = links;
      next[key] = PixLink{name, change.PlacedIdentity(name), Sha256(bytes), name_length};
      return PixLinksText(next);
    });
  };
  PlaceResult placed = known ? ReplacePixFile(dir_, known->file, bytes, now, with)
                             : PlaceNewPixFile(dir_, bytes, now, with);
  links_.reset();  // read again: it changed, or a failure left it as it was
  return placed;
}

bool FollowRewrittenPixFiles(PoolChange& change, const std::string& dir,
                             const std::vector<std::pair<std::string, std::string>>& rewritten) {
  const std::optional<PixLinks> links = ReadPixLinks(dir);
  if (!links) return false;
  // The links that follow a file: those whose file is still theirs now.
  std::vector<std::pair<Digest, size_t>> following;
  for (const auto& [key, link] : *links) {
    for (size_t i = 0; i < rewritten.size(); ++i) {
      // LinkedBytes compares with what is on disk, so this function must be called while the old
      // files are still in place; after the rewrite no link would match.
      if (SameName(link.file, rewritten[i].first) && LinkedBytes(dir, link)) {
        following.emplace_back(key, i);
        break;
      }
    }
  }
  if (following.empty()) return true;
  // The links and new bytes are captured by value, so the callback may run after this function has
  // returned; `change` is held by reference and must still exist then.
  change.ReplaceOwnerOnly(kPixLinksName, [&change, links = *links, following, rewritten] {
    PixLinks next = links;
    for (const auto& [key, i] : following) {
      // The key comes from the same map, so this finds an existing link. Its file name and
      // name_length stay as they were.
      PixLink& link = next[key];
      link.identity = change.PlacedIdentity(rewritten[i].first);
      link.content = Sha256(rewritten[i].second);
    }
    return PixLinksText(next);
  });
  return true;
}

}  // namespace web
