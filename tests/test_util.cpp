/*
 * Gives each test a private current directory, and resets the program state and clears the testing
 * hooks both before and after it. The file helpers read and write whole files in binary, so line
 * ends come through unchanged. TakeSnapshot and Restore build on them to save the current
 * directory's files and put them back.
 */
#include "tests/test_util.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/clock.h"
#include "platform/command_line.h"
#include "platform/directory.h"
#include "platform/durable.h"
#include "platform/screen.h"

std::string SourcePath(const std::string& relative) {
  return std::string(TOURNIX_SOURCE_DIR) + "/" + relative;
}

void PoolTest::SetUp() {
  // mkdtemp writes the chosen name over the X's, so this must be a writable array.
  char pattern[] = "/tmp/tournix-test-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  dir_ = pattern;
  old_cwd_ = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  ResetProgramState();
  ResetScreen(kWhiteOnRed);
  SetClockForTesting(nullptr);
  SetRandomForTesting(nullptr);
  SetDeleteFileForTesting(nullptr);
  SetSyncObserverForTesting(nullptr);
  SetCommandLine(std::vector<std::string>{"tournix"});
}

void PoolTest::TearDown() {
  ResetProgramState();
  SetClockForTesting(nullptr);
  SetRandomForTesting(nullptr);
  SetDeleteFileForTesting(nullptr);
  SetSyncObserverForTesting(nullptr);
  // Leaves the directory before it is removed, so the process does not stay in one that is gone.
  std::filesystem::current_path(old_cwd_);
  std::error_code ec;
  // A test may have taken away permissions that remove_all needs. With `ec`, a failed cleanup does
  // not throw.
  std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(dir_, ec);
}

std::string ReadFileBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFileBytes(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

void CopyFromSource(const std::string& relative, const std::string& to) {
  WriteFileBytes(to, ReadFileBytes(SourcePath(relative)));
}

Snapshot TakeSnapshot(const std::string& leave_out) {
  Snapshot files;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if (name != leave_out) files[name] = ReadFileBytes(name);
  }
  return files;
}

// Deletes before it writes, so files created since the snapshot disappear. Call it only inside a
// test's own directory.
void Restore(const Snapshot& files) {
  for (const auto& entry : std::filesystem::directory_iterator("."))
    std::filesystem::remove(entry.path());
  for (const auto& [name, bytes] : files) WriteFileBytes(name, bytes);
}
