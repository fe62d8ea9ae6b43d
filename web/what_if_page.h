// what_if_page.h: the live site's what-if page: a form of the games left,
// one radio row a team, sent by GET so that an answer is a link
// ("what-if?g49=Houston&g57=Houston"), and the outlook under the winners
// chosen, computed by the engine on the pool with those games fixed
// (pool/what_if.h) and never written anywhere.
//
// A field gN (N the game's number, 1..63) names the winner of game N; a
// winner fixes the games it must win on the way too. The page computes only
// when at most kWhatIfMaxOpenGames games stay open, else it says how many
// more to fix; choices that do not hold together (a later winner not among
// the winners chosen before it, a team out) are shown as such and not
// computed. One computation runs at a time per client address: another from
// that address meanwhile is answered 429 "busy"; beyond kWhatIfComputations
// running over all addresses, 503 "busy". Answers are kept, keyed by
// the pool's files and the games fixed, at most kWhatIfCachedAnswers and
// kWhatIfCachedRows entries' rows over all.
#pragma once

#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "pool/outlook.h"
#include "pool/outlook_input.h"
#include "web/entry_form.h"
#include "web/form_flow.h"
#include "web/limits.h"
#include "web/pages.h"

namespace web {

class WhatIfPages {
 public:
  // The pool in `dir`; `options` are those of each computation (threads,
  // model); the answers kept hold at most `kept_rows` entries' rows.
  WhatIfPages(std::string dir, OutlookOptions options, size_t kept_rows = kWhatIfCachedRows);
  // The page for a GET with `fields` from `client`. Thread-safe.
  Reply Answer(const PoolView& view, const FormValues& fields, const std::string& client,
               const PageContext& ctx);
  // Computations done so far (not answered from the kept ones).
  uint64_t Computations() const;
  // Tests: called inside each computation, with the client's address.
  void SetComputeHookForTesting(std::function<void(const std::string&)> hook);

 private:
  struct Input {
    std::string signature;  // PoolSignature of the files it was read from
    OutlookInput input;
  };
  std::shared_ptr<const Input> CurrentInput();

  const std::string dir_;
  const OutlookOptions options_;
  const size_t kept_rows_;
  mutable std::mutex mutex_;
  std::shared_ptr<const Input> input_;
  std::set<std::string> computing_;  // client addresses
  // Most recently used first: the key and the answer.
  std::list<std::pair<std::string, std::shared_ptr<const OutlookResult>>> cache_;
  uint64_t computations_ = 0;
  std::function<void(const std::string&)> hook_;
};

}  // namespace web
