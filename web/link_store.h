// link_store.h: the brackets sent through the entry form, found again by
// their private links ("mine/TOKEN"), where a player sees the receipt and may
// replace the bracket until entries close or option F takes the file.
//
// A store keys each bracket by the hash of its link's token (tokens.h): the
// token itself is kept nowhere.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "web/entry_form.h"
#include "web/tokens.h"

namespace web {

struct SubmittedBracket {
  std::string file;  // the .PIX file made, in the pool directory
  std::string name, tiebreaker;
  PickedBracket bracket;
};

// The brackets behind the private links. Thread-safe.
class LinkStore {
 public:
  virtual ~LinkStore() = default;
  // Keeps `bracket` under `token` (the form's own, drafts.h), in place of
  // any bracket there: the link stays.
  virtual void Replace(const std::string& token, const SubmittedBracket& bracket) = 0;
  // The bracket under `token`; none when the token is not one of this store.
  virtual std::optional<SubmittedBracket> Find(const std::string& token) = 0;
};

// The links in memory only: after a restart they say that they are no longer
// known, and the manager's files are untouched.
class MemoryLinkStore : public LinkStore {
 public:
  void Replace(const std::string& token, const SubmittedBracket& bracket) override;
  std::optional<SubmittedBracket> Find(const std::string& token) override;

 private:
  std::mutex mutex_;
  std::map<Digest, SubmittedBracket> brackets_;
};

}  // namespace web
