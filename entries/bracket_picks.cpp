// Bracket picks entry: a player's whole bracket, round by round, on the game
// screens, with stepping back to game 1 or to the round before.
#include "entries/entries.h"
#include "platform/key_input.h"

#include "platform/screen.h"
#include "platform/text.h"

namespace {

// Listing place of game g: two columns of 16 rows, from row 5.
int ListingColumn(int game) { return game <= 16 ? 8 : 42; }
int ListingRow(int game) { return game <= 16 ? game + 4 : game - 12; }

}  // namespace

bool EnterRoundPicks(int8_t round) {
  for (int s = 1; s <= kFieldSize; ++s) Picks[0][s] = Results[0][s];
  const int games = GamesInRound(round);
  for (;;) {
    bool left = false;
    int game = 1;
    while (game <= games) {
      TeamName pick =
          ChooseWinner(PlayerName, round, static_cast<int8_t>(game), Picks[round - 1][2 * game - 1],
                       Picks[round - 1][2 * game], true);
      Picks[round][game] = pick;
      if (pick.str() == kEscString) {
        if (game == 1) {
          left = true;
          break;
        }
        game = 1;
      } else {
        ++game;
      }
    }
    ClrScr();
    if (left) return false;
    WriteLn();
    WriteLn("    Round " + IntText(round) + " picks for " + PlayerName.str());
    for (int g = 1; g <= games; ++g) {
      GotoXY(ListingColumn(g), ListingRow(g));
      WriteLn(Picks[round][g]);
    }
    WriteLn();
    Write("  Are you satisfied that these picks are entered correctly? ");
    DropTypeAhead();
    Answer = ReadLine(LongString::kMaxLength);
    if (IsYes(Answer)) return true;
  }
}

void EnterBracketPicks() {
  int8_t round = 1;
  while (round <= kRounds) {
    if (EnterRoundPicks(round)) {
      ++round;
    } else if (round > 1) {
      --round;
    }
    // ESC at game 1 of round 1 only starts round 1 again.
  }
}
