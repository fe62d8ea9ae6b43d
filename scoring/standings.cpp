// Option P: scoring and the pool standings.
#include "scoring/scoring.h"

void ReportPoolResults() {}
