// drafts.h: the entry forms being filled in, kept by the server between the
// steps, so that every step is a POST answered by a redirect to a GET that
// shows it (Back and reload never send a form again).
//
// A draft is known by a token (tokens.h), kept only as its hash. The token is
// the form's one key: the page's address ("enter/TOKEN"), the proof that the
// passcode was typed, the submission key, and, once sent, the private link
// ("mine/TOKEN"), so a second Send of the same form finds its first.
#pragma once

#include <chrono>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "web/entry_form.h"
#include "web/limits.h"
#include "web/tokens.h"

namespace web {

struct Draft {
  std::string name, tiebreaker;
  bool passcode_ok = false;      // typed right on this form (or the site has none)
  bool replacing = false;        // sending replaces the bracket behind the link of this token
  bool sent = false;             // a send made its file: any later send shows its receipt
  bool already_in_pool = false;  // the last Send found its player line in the pool: asked again
  PickedBracket bracket;
  int step = 0;                    // the step the last POST led to
  std::vector<FieldError> errors;  // of that step, shown with it
};

// Thread-safe. Drafts untouched for 12 hours are dropped. At most
// `per_address` drafts are counted against one client address (the one that
// touched each last) and `total` in all; a draft put beyond either drops the
// least recently touched of that address, or of all, whose player starts
// again.
class DraftStore {
 public:
  explicit DraftStore(size_t per_address = kDraftsPerAddress, size_t total = kDrafts);
  // Keeps `draft` under `token`, in place of any there, touched now by
  // `address`.
  void Put(const std::string& token, const Draft& draft, const std::string& address);
  // The draft under `token`; none when not known or dropped.
  std::optional<Draft> Find(const std::string& token);

 private:
  using Order = std::list<Digest>;  // least recently touched first
  struct Kept {
    Draft draft;
    std::string address;
    std::chrono::steady_clock::time_point touched;
    Order::iterator in_all, in_address;
  };
  void Drop(Digest digest);  // by value: callers pass digests the drop erases

  const size_t per_address_, total_;
  std::mutex mutex_;
  std::map<Digest, Kept> drafts_;
  Order by_touch_;
  std::map<std::string, Order> by_address_;
};

}  // namespace web
