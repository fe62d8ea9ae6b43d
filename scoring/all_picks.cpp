// Option A: the all picks report.
#include "scoring/scoring.h"

void ReportAllPicks() {}
