// The program's parameters.
#include "platform/command_line.h"

#include <unistd.h>

#include <utility>

namespace {

// Holds the parameters for the whole process, with the program name at index 0; setting them again
// replaces the whole list.
std::vector<std::string> g_args;

}  // namespace

void SetCommandLine(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.emplace_back(argv[i]);
  SetCommandLine(std::move(args));
}

void SetCommandLine(std::vector<std::string> args) { g_args = std::move(args); }

// The program name is not counted: {"tournix", "a"} gives 1.
int ParamCount() { return g_args.empty() ? 0 : static_cast<int>(g_args.size()) - 1; }

std::string ParamStr(int n) {
  if (n == 0) {
    char path[4096];
    ssize_t len = readlink("/proc/self/exe", path, sizeof(path) - 1);
    // readlink adds no terminating zero, so the length bounds the string.
    if (len > 0) return std::string(path, static_cast<size_t>(len));
    return g_args.empty() ? "" : g_args[0];
  }
  if (n < 0 || n >= static_cast<int>(g_args.size())) return "";
  return g_args[static_cast<size_t>(n)];
}
