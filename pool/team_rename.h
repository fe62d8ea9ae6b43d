// team_rename.h: a team's name changed everywhere the pool holds it, for a
// typo in the field or a play-in slot set up under a placeholder.
//
// The files: FIELD.DAT, ROUND1.DAT .. ROUND6.DAT, GAMES.DAT, HISTORY.DAT, every pick of
// TOURNIX.DAT and of every .PIX file waiting for option F (claimed ones
// included). Each line is compared as its own reader compares it: a line of
// the field, of a round file or a pick of TOURNIX.DAT cut to 19 bytes, then
// one leading and one trailing double quote removed (Scorer::PickText); the
// winner of a GAMES.DAT or HISTORY.DAT line as that file's reader takes it; a pick of a
// .PIX file exactly, as option F checks it (a pick option F would refuse
// stays as it is). A line that names the old team becomes the new name
// alone, without quotes (a quoted name of 19 bytes would not fit the cut);
// in GAMES.DAT and HISTORY.DAT the game before the name stays. Player lines, line ends,
// lines beyond a file's data and every other byte stay as they are. Nothing
// is printed. Cost: every file named above read whole once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pool/tournament.h"

struct TeamRenamePlan {
  enum class Refusal { kNone, kUsage, kPool };
  Refusal refusal = Refusal::kNone;
  std::string error;  // why nothing can be renamed
  TeamName old_team, new_team;
  struct FileChange {
    std::string name;        // the file's name in the directory
    std::string bytes;       // its new content
    int64_t lines = 0;       // lines renamed
    int64_t first_line = 0;  // the first of them
    bool picks = false;      // the lines are picks (TOURNIX.DAT, a .PIX file)
    int64_t entries = 0;     // entries with a renamed line
    friend bool operator==(const FileChange&, const FileChange&) = default;
  };
  std::vector<FileChange>
      changes;  // field, rounds, GAMES.DAT, HISTORY.DAT, TOURNIX.DAT, .PIX files
  // One line per file changed, for the review.
  std::vector<std::string> Review() const;
};

// Why `name` cannot be a team's name, "" when it can: 1 to 19 bytes of
// UTF-8 text without control bytes, no blank or double quote at either end
// (the readers would not keep them).
std::string TeamNameProblem(std::string_view name);

// The rename of the field's team that `old_typed` names (exactly in any
// letter case, else as the unique start of one name) to `new_name` in the
// pool of `dir`: each file's new bytes. Refused (kUsage) for a name that
// names no team or two, a new name that cannot be one or that another team
// has in any letter case; (kPool) for a pool whose field, round files or
// GAMES.DAT do not load, whose TOURNIX.DAT ends inside an entry, or a file
// that cannot be read. A new name equal to the old leaves `changes` empty.
TeamRenamePlan PlanTeamRename(std::string_view dir, std::string_view old_typed,
                              std::string_view new_name);
