// Option G: the game results report.
#include "scoring/scoring.h"

void ReportGameResults() {}
