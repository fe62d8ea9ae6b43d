// directory.h: the files of the current directory: deleting one, asking
// whether one exists, listing those with an extension. Deletion returns a DOS
// error code (errors.h).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Deletes a file; returns 0 or a DOS error code.
int DeleteFile(const std::string& name);
// Test hook: DeleteFile calls `hook` instead and returns its code; null
// restores the real deletion.
void SetDeleteFileForTesting(std::function<int(const std::string&)> hook);
bool FileExists(const std::string& name);

// Names in the current directory whose extension (after the last dot) equals
// `extension` (".PIX") in any letter case, directories included, in name
// order, listed once when called.
std::vector<std::string> FindFilesWithExtension(std::string_view extension);

// Every name in the directory `dir` ("" is the current one) but "." and "..",
// in name order; none when it cannot be read.
std::vector<std::string> ListDirectory(const std::string& dir);

