// Where a report goes: a file, a device or standard output.
#include "shell/shell.h"

bool ReportOpen = false;
TextFile ReportFile;

void OpenReport() {}
void CloseReport() {}
