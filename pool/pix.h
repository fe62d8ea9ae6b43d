// pix.h: the .PIX file, one player's entry waiting to be imported, and the
// entry's bytes as TOURNIX.DAT and a .PIX file hold them.
//
// An entry is written as 64 lines ending in CR LF: the player line, then the
// 63 picks, round 1 game 1 to round 6 game 1. A .PIX file is named for the
// time of day, HHMMSSCC.PIX; a name that is taken is never reused: the next
// free hundredth is. Checking a .PIX file compares each pick exactly (case
// and blanks count, nothing cut but to 255) with the two teams that the
// file's own picks of the round before send to its game. Nothing is printed.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/text_file.h"
#include "pool/pool_files.h"
#include "pool/tournament.h"

// The 64 lines of the entry of `player_line` (at most 255 characters) and
// rounds 1 to 6 of `picks`.
std::string EntryText(std::string_view player_line, const Bracket& picks);

// HHMMSSCC.PIX for the time `t`.
std::string PixFileNameAt(const TimeOfDay& t);
// The next hundredth, carried into seconds, minutes and hours; after
// 23:59:59.99 comes 00:00:00.00.
TimeOfDay NextHundredth(TimeOfDay t);
// The name for a .PIX file made at `t` in `dir`: the first hundredth from
// `t` on whose name no file has (should the whole day be taken, the name of
// `t`, whose exclusive creation then fails). Cost: one look-up per name.
std::string FreePixFileName(std::string_view dir, TimeOfDay t);

// One game as a .PIX file is checked.
struct PixGameCheck {
  int round = 0, game = 0;
  const TeamName* first = nullptr;  // the two teams that can be there
  const TeamName* second = nullptr;
  std::string_view pick;  // the file's line, at most 255 characters
  bool fits = false;      // the pick is one of the two
};

// Reads a .PIX file line by line.
class PixReader {
 public:
  // 0 or the DOS error code of the failed open.
  int Open(const std::string& path);
  // The player line (at most 255 characters); false when it cannot be read.
  bool ReadPlayerLine(std::string& line);
  enum class Check { kFits, kRejected, kIoFailure };
  // Reads the picks of `round` into picks[round], round 0 of `picks` being the
  // field, calling on_game for each game as it is checked; stops at the first
  // pick that does not fit. kIoFailure: a read failed, Failure() says where.
  Check CheckRound(int round, Bracket& picks,
                   const std::function<void(const PixGameCheck&)>& on_game);
  const IoFailure& Failure() const { return failure_; }
  void Close() { file_.Abandon(); }

 private:
  TextFile file_;
  IoFailure failure_;
};
