// Where a report goes: a file, the printer or standard output.
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "console/console.h"
#include "platform/directory.h"
#include "platform/errors.h"
#include "platform/pool_io.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "pool/pool_files.h"

bool ReportOpen = false;
ReportDestination ReportFile;

namespace {


bool IsPrinterName(const std::string& name) {
  std::string upper = UpCaseString(name);
  return upper == "PRN" || upper == "LPT1";
}

std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  if (!realpath(path.c_str(), resolved)) return "";
  return resolved;
}

void SplitPath(const std::string& path, std::string& dir, std::string& base) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    dir = ".";
    base = path;
  } else {
    dir = slash == 0 ? "/" : path.substr(0, slash);
    base = path.substr(slash + 1);
  }
}

// True when `path` names a pool data file in the directory `pool_dir` (a
// real path): its directory resolves there and its base name is a data name.
bool IsPoolDataPath(const std::string& path, const std::string& pool_dir) {
  std::string dir, base;
  SplitPath(path, dir, base);
  return IsPoolDataName(base) && RealPath(dir) == pool_dir;
}


// True when `name` is one of the pool's files under another name: a hard
// link shares its device and inode and nothing else.
bool IsLinkToPoolDataFile(const std::string& name) {
  struct stat target;
  if (stat(name.c_str(), &target) != 0 || target.st_nlink < 2) return false;
  for (const std::string& entry : ListDirectory(".")) {
    struct stat st;
    if (IsPoolDataName(entry) && stat(entry.c_str(), &st) == 0 && st.st_dev == target.st_dev &&
        st.st_ino == target.st_ino)
      return true;
  }
  return false;
}

// A report written over one of the pool's own files would destroy the pool,
// however the name leads there.
bool NamesPoolDataFile(const std::string& name) {
  std::string pool_dir = RealPath(".");
  if (pool_dir.empty()) return false;
  return IsPoolDataPath(name, pool_dir) || IsPoolDataPath(FollowLinks(name), pool_dir) ||
         IsLinkToPoolDataFile(name);
}

int OpenDestination(const std::string& name) {
  if (name.empty()) return ReportFile.OpenStandardOutput();
  if (IsPrinterName(name)) return ReportFile.OpenPrinter();
  if (NamesPoolDataFile(name)) return kDosAccessDenied;
  return ReportFile.Rewrite(name);
}

}  // namespace

void OpenReport() {
  if (ReportOpen) return;
  ClrScr();
  for (;;) {
    WriteLn();
    WriteLn("  Enter a file name to send report to a file, a device");
    WriteLn("  to send to a device (for example, PRN), or just hit");
    WriteLn("  return to send to report to the screen.");
    WriteLn();
    Write("  Send report to: ");
    std::string name = ReadLine(kMaxLineLength);
    WriteLn();
    int code = OpenDestination(name);
    ReportOpen = code == 0;
    if (ReportOpen) return;
    WriteLn();
    WriteLn("  Unable to open file " + name + " due to error " + IntText(code));
    WriteLn("  Try again, or just hit return to send report to screen");
    WriteLn();
  }
}

void CloseReport() {
  bool open = ReportOpen;
  ReportOpen = false;
  if (open) ReportFile.Close();
}
