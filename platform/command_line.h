// command_line.h: the program's parameters, set once by main() (or by a
// test) and read anywhere.
#pragma once

#include <string>
#include <vector>

void SetCommandLine(int argc, char** argv);
void SetCommandLine(std::vector<std::string> args);  // args[0] = program
int ParamCount();
// Parameter n; 0 is the full path of the running program.
std::string ParamStr(int n);
