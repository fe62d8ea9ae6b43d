// outlook_formats.h: the outlook as text, CSV and JSON, and what its other
// forms share (outlook_rooting.h, outlook_shard.h): the table of the text
// forms and the words of a count or a chance.
//
// Nothing here prints or reads a file: the command does. Every number is
// written from the engine's integers, or from its doubles with a fixed
// format, so the bytes follow from the result alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pool/byte_sink.h"
#include "pool/outlook.h"
#include "pool/tournament.h"

// What the reports need beside the engine's result: the pool it ran on (its
// teams by id and its results by name) and each entry's standing, by file
// index.
struct OutlookReport {
  const OutlookPool* pool = nullptr;
  const Bracket* results = nullptr;  // the decided rounds, for the games still to play
  const OutlookResult* result = nullptr;
  std::vector<int32_t> scores;       // points from the decided games
  std::vector<int32_t> max_scores;   // max possible, as the standings give it
  std::vector<std::string> what_if;  // the games fixed by --if, "2.1=Houston"; heads the forms
};

// One line per entry in file order under the summary line (with prizes,
// its prize columns too); each followed by the champions with which it can
// still come first.
void WriteOutlookText(const OutlookReport& report, ByteSink& sink);
// name,score,max_score,outcomes,first_alone,first_shared,best_finish,
// worst_finish,can_win (and first_alone_margin,first_shared_margin when
// simulated; then with prizes can_cash,in_money,expected_winnings and
// place_K for each paid place K), one row per entry in file order.
void WriteOutlookCsv(const OutlookReport& report, ByteSink& sink);
// The document described in the manual page: the method, the model, the
// entries with the CSV's fields, champions, chance_first and share, and with
// `rooting` the guide for the next round's games.
void WriteOutlookJson(const OutlookReport& report, bool rooting, ByteSink& sink);

// "What if: 2.1=Houston, 3.1=Houston" and a line end; empty without --if.
std::string WhatIfLine(const OutlookReport& report);
// "yes", "no" or "unknown".
const char* CanWinWord(OutlookCanWin can_win);
// `x` with `decimals` decimals ("%.*f").
std::string FixedText(double x, int decimals);
// A chance from 0 to 1 as a percentage with two decimals: "12.50%".
std::string PercentText(double chance);
// Rows of cells as a text table, each cell right-aligned to its column's
// widest, the last cell of a row (an entry's name) left as it is; after row
// i, continuation[i] on a line of its own when there is one and it is not
// empty.
void WriteTextTable(const std::vector<std::vector<std::string>>& rows,
                    const std::vector<std::string>& continuation, ByteSink& sink);
