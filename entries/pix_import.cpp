// Option F: importing .PIX files.
#include "entries/entries.h"

void ImportPixFiles() {}
