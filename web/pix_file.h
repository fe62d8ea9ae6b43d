// pix_file.h: new .PIX files made by the web form, with the bytes and the
// name that option C gives, placed so that option F never sees a part of one.
#pragma once

#include <array>
#include <string>

#include "platform/clock.h"
#include "web/pool_view.h"

namespace web {

// The bytes of a confirmed option C file: the player line, then the 63
// picks round by round, each line ended by CR LF.
std::string PixBytes(const std::string& player_line, const std::array<std::string, kPicks>& picks);


struct PlaceResult {
  std::string name;   // the .PIX file made
  std::string error;  // empty on success
};

// Writes `bytes` as a new .PIX file in `dir`: first under a temporary name
// that no *.PIX search matches, synced, then linked exclusively under the
// name from `now` or the next hundredth whose name (in any letter case) is
// free, and the directory synced. Never replaces a file. Thread-safe.
PlaceResult PlaceNewPixFile(const std::string& dir, const std::string& bytes, TimeOfDay now);

// Takes the file `name` out of the importer's sight and puts `bytes` in a new
// file as PlaceNewPixFile does; the old file is removed only once the new
// one is in place. error "imported" when `name` is gone (option F took it).
PlaceResult ReplacePixFile(const std::string& dir, const std::string& name,
                           const std::string& bytes, TimeOfDay now);

}  // namespace web
