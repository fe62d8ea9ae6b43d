// Deleting, finding and listing the files of the current directory.
#include "platform/directory.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/errors.h"
#include "platform/text.h"

namespace {
// Deletes, looks up and lists files through POSIX calls. Deletion reports DOS error codes and can
// be diverted to a hook; the listings return sorted names, and an empty list when the directory
// cannot be opened.
std::function<int(const std::string&)> g_delete_hook;
}  // namespace

void SetDeleteFileForTesting(std::function<int(const std::string&)> hook) {
  g_delete_hook = std::move(hook);
}

int DeleteFile(const std::string& name) {
  if (g_delete_hook) return g_delete_hook(name);
  struct stat st;
  // lstat does not follow links, so a link to a directory is unlinked like a file.
  if (lstat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return kDosAccessDenied;
  if (unlink(name.c_str()) != 0) return DosErrorFromErrno(errno, name);
  return 0;
}

bool FileExists(const std::string& name) {
  struct stat st;
  // A symbolic link counts as existing even when its target is gone.
  return lstat(name.c_str(), &st) == 0;
}

std::vector<std::string> FindFilesWithExtension(std::string_view extension) {
  std::vector<std::string> names;
  DIR* dir = opendir(".");
  if (!dir) return names;
  std::string wanted = UpCaseString(extension);
  while (struct dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    size_t dot = name.rfind('.');
    // A name whose only dot comes first, such as .PIX, has no extension here.
    if (dot == std::string::npos || dot == 0) continue;
    if (UpCaseString(std::string_view(name).substr(dot)) == wanted) names.push_back(name);
  }
  closedir(dir);
  // readdir gives no particular order.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> ListDirectory(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return names;
  while (struct dirent* entry = readdir(d)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}
