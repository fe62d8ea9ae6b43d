// Option R: the winners of the next round.
#include "bracket/bracket.h"

void EnterRoundResults() {}
