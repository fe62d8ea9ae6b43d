// PickTexts: the picks' texts, each held once.
#include <mutex>
#include <unordered_set>

#include "web/pool_view.h"

namespace web {
namespace {

// The texts are never freed, so that a pointer to one stays good in every
// view and copy; they are the teams' names and the few misspellings of a pool.
const std::string* Intern(std::string_view text) {
  static std::mutex mutex;
  static auto* texts = new std::unordered_set<std::string>;
  std::lock_guard<std::mutex> lock(mutex);
  return &*texts->emplace(text).first;
}

}  // namespace

PickTexts::PickTexts() { text_.fill(Intern("")); }

void PickTexts::Set(int i, std::string_view text) { text_[i] = Intern(text); }

}  // namespace web
