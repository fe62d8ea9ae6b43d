// Option C: a player's .PIX file.
#include "entries/entries.h"

void CreatePixFile() {}
