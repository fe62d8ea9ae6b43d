// The game choice screen: one game, two teams, one key.
#include "bracket/bracket.h"
#include "platform/key_input.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "platform/utf8.h"

namespace {

// `text` cut to `max` bytes for the screen: never in the middle of a character.
std::string_view Shown(std::string_view text, size_t max) {
  return text.substr(0, Utf8CutLength(text, max));
}

}  // namespace

TeamName ChooseWinner(std::string_view playerName, int8_t round, int8_t game,
                      std::string_view firstTeam, std::string_view secondTeam, bool escapeAllowed) {
  const BoundedString<32> player(playerName);
  // The returned names are cut at 19 bytes even inside a character, so the result can hold a byte
  // that the screen leaves out.
  const TeamName first(firstTeam);
  const TeamName second(secondTeam);
  ClrScr();
  GotoXY(24, 5);
  // Cuts the full playerName, not player, whose 32 bytes may already end in half a character.
  if (!player.empty()) WriteLn("Player: " + std::string(Shown(playerName, player.kMaxLength)));
  GotoXY(24, 7);
  WriteLn("Round: " + IntText(round) + "     Game: " + IntText(game));
  GotoXY(16, 12);
  Write(Shown(firstTeam, TeamName::kMaxLength));
  GotoXY(40, 12);
  WriteLn(Shown(secondTeam, TeamName::kMaxLength));
  GotoXY(6, 18);
  WriteLn("Choose the first team by hitting either the \"1\" or \",\" key.");
  GotoXY(6, 19);
  WriteLn("Choose the second team by hitting either the \"2\" or \".\" key.");
  GotoXY(6, 20);
  if (escapeAllowed) {
    // Names the game that escape leads back to: round 3, game 4 gives round 3, while round 3, game
    // 1 gives round 2. Round 1, game 1 has nothing earlier, so no hint appears, though escape
    // still returns below.
    if (game > 1) {
      WriteLn("Hit escape to return to game 1 of round " + IntText(round) + ".");
    } else if (round > 1) {
      WriteLn("Hit escape to return to game 1 of round " + IntText(round - 1) + ".");
    }
  }
  for (;;) {
    char key = UpCase(static_cast<char>(ReadCharKey()));  // 0 chooses nothing
    if (key == '1' || key == ',') return first;
    if (key == '2' || key == '.') return second;
    // Escape comes back as a one-character team name, so callers must compare with kEscString
    // before storing the result. When it is not allowed, the loop just reads on.
    if (key == kEsc && escapeAllowed) return TeamName(kEscString);
  }
}
