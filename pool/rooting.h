// rooting.h: whom an entry roots for in a game of the next round, the one
// rule of every form of the rooting guide (tournix-pool's text, CSV and
// JSON, and the pages).
//
// The chance of first place if a game's first team wins is the entry's mass
// of outcomes in which it is first and that team wins, over the mass in
// which that team wins; likewise for the second team (a side of no mass
// gives a chance of 0). The entry roots for the side with the greater
// chance, and for either only when the two chances are exactly equal: the
// fractions are compared on the engine's integers, never as printed or
// within a tolerance, so the answer is the same on every machine and in
// every format. Cost: constant.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pool/outlook.h"

enum class RootFor : uint8_t { kFirstTeam, kSecondTeam, kEither };

// For entry `entry` and next game `game` (an index into
// result.next_games) of an outlook computed with the rooting guide.
// REQUIRES: entry < result.entries.size(), game < result.next_games.size().
RootFor RootingChoice(const OutlookResult& result, size_t entry, size_t game);
