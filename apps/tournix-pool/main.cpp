/*
 * Hands the command line to RunPoolProgram and returns its exit status.
 */
#include "apps/tournix-pool/pool_command.h"

int main(int argc, char** argv) { return RunPoolProgram(argc, argv); }
