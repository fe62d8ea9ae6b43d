// Option S: the field set-up.
#include "bracket/bracket.h"

void SetUpField() {}
