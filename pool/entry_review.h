// entry_review.h: what removing an entry, or giving it a new player line,
// would write and the review that says so, read from the pool as it is
// now: `tournix-pool entry remove` and `entry rename` print the review, the
// manager's web pages show it, and both write the bytes planned only while
// a plan made again under the pool's lock gives the same. Nothing is
// printed. Cost: TOURNIX.DAT read whole; a removal's review scores it once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The entry a manager names, by the line of its player line or by that
// line's text, and what becomes of it.
struct EntryEditRequest {
  std::optional<int64_t> line;
  std::optional<std::string> player;
  bool remove = false;
  std::string to;  // the new player line, when not removing
};

struct EntryEditPlan {
  enum class Refusal {
    kNone,
    kUsage,  // no entry at that line or of that player line, or two of it
    kPool,   // TOURNIX.DAT cannot be read, or its last entry is short
  };
  Refusal refusal = Refusal::kNone;
  std::string error;  // why, when refused
  int64_t entry = 0;  // its index, from 0
  std::string old_player;
  std::string bytes;       // the new TOURNIX.DAT; empty with `unchanged`
  bool unchanged = false;  // a new player line equal to the old one
  int64_t entries = 0;     // in TOURNIX.DAT now
};
// REQUIRES: `request` names the entry by its line or its player line.
EntryEditPlan PlanEntryEdit(std::string_view dir, const EntryEditRequest& request);

// The review of `plan` (not refused, not unchanged), a line each: the entry
// removed with its rank ("rank 3 of 12 in the standings after round 2 (45
// points, 120 possible)"), the lines that go and the entries that move up;
// or the player line's old and new text.
std::vector<std::string> EntryEditReview(std::string_view dir, const EntryEditRequest& request,
                                         const EntryEditPlan& plan);
