// pix_file.h: new .PIX files made by the web form, with the bytes and the
// name that option C gives, placed through the pool's write path
// (pool/pool_write.h) so that option F never sees a part of one, nor both a
// bracket and its replacement.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "pool/pool_write.h"
#include "web/pool_view.h"

namespace web {

// The bytes of a confirmed option C file: the player line, then the 63
// picks round by round, each line ended by CR LF.
std::string PixBytes(const std::string& player_line, const std::array<std::string, kPicks>& picks);

struct PlaceResult {
  std::string name;   // the .PIX file made
  std::string error;  // empty on success
};

// What goes with a placement, under the pool's lock.
struct PixPlacement {
  // Before anything is written: "" to go on, else the error returned, and
  // nothing is written.
  std::function<std::string()> check;
  // Adds to the change what goes with the new file `name` (the links file).
  std::function<void(PoolChange&, const std::string& name)> also;
};

// Writes `bytes` as a new .PIX file in `dir`, as one change of the pool's
// write path (with what `with.also` adds): under the name from `now` or the
// next hundredth whose name (in any letter case) is free, synced before it
// is in place. Never replaces a file. Thread-safe.
PlaceResult PlaceNewPixFile(const std::string& dir, const std::string& bytes, TimeOfDay now,
                            const PixPlacement& with = {});

// The file `name` replaced by a new file of `bytes` under a new name (option
// F may have opened the old one already and removes it by name once added,
// which must not take the new one): the new file placed and the old one
// removed as one change, so that a crash at any step leaves exactly one of
// the two. error "imported" when `name` is gone (option F took it).
PlaceResult ReplacePixFile(const std::string& dir, const std::string& name,
                           const std::string& bytes, TimeOfDay now, const PixPlacement& with = {});

// What a server killed earlier left aside, put right as one change of the
// write path, under its lock: its temporary .PIX files (".web-*.PIX.tmp",
// never a bracket in sight) removed, and a bracket an older server had set
// aside while it replaced it (".NAME.PIX.old") given back its name when no
// file has it (a bracket twice is seen by check and the form; one lost is
// seen by no one). What was done or could not be, a line each, for the log.
std::vector<std::string> CleanWebLeftovers(const std::string& dir);

}  // namespace web
