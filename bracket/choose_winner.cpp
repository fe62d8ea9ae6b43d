// The game choice screen: one game, two teams, one key.
#include "bracket/bracket.h"

#include "platform/screen.h"
#include "platform/text.h"

TeamName ChooseWinner(std::string_view playerName, int8_t round, int8_t game,
                      std::string_view firstTeam, std::string_view secondTeam, bool escapeAllowed) {
  const BoundedString<32> player(playerName);
  const TeamName first(firstTeam);
  const TeamName second(secondTeam);
  ClrScr();
  GotoXY(24, 5);
  if (!player.empty()) WriteLn("Player: " + player.str());
  GotoXY(24, 7);
  WriteLn("Round: " + IntText(round) + "     Game: " + IntText(game));
  GotoXY(16, 12);
  Write(first);
  GotoXY(40, 12);
  WriteLn(second);
  GotoXY(6, 18);
  WriteLn("Choose the first team by hitting either the \"1\" or \",\" key.");
  GotoXY(6, 19);
  WriteLn("Choose the second team by hitting either the \"2\" or \".\" key.");
  GotoXY(6, 20);
  if (escapeAllowed) {
    if (game > 1) {
      WriteLn("Hit escape to return to game 1 of round " + IntText(round) + ".");
    } else if (round > 1) {
      WriteLn("Hit escape to return to game 1 of round " + IntText(round - 1) + ".");
    }
  }
  for (;;) {
    char key = UpCase(static_cast<char>(ReadKey()));
    if (key == '1' || key == ',') return first;
    if (key == '2' || key == '.') return second;
    if (key == kEsc && escapeAllowed) return TeamName(kEscString);
  }
}
