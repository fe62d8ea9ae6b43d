// The bracket model and the shared program state.
#include "bracket/bracket.h"

#include "platform/screen.h"
#include "platform/text.h"
#include "platform/text_file.h"

const std::string kEscString(1, static_cast<char>(kEsc));

Bracket Results;
Bracket Picks;
int8_t ResultsThroughRound = -1;
bool KeepRunning = true;
bool Debug = false;
std::string RoundFileName[kRounds + 1];
LongString PlayerName;
LongString Tiebreaker;
LongString Answer;
TextFile ResultsFile;

bool IsYes(std::string_view answer) { return !answer.empty() && UpCase(answer[0]) == 'Y'; }
