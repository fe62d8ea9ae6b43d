// Shared helpers of the tests: a private temporary pool directory, file
// helpers and a fresh program state.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "shell/shell.h"
#include "tests/scripted_console.h"

// The repository's own folder (for demo/ and tests/data/).
std::string SourcePath(const std::string& relative);

// Each test runs in a new, empty directory of its own, with the program
// state reset; the directory is removed afterwards.
class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  const std::string& Dir() const { return dir_; }

 private:
  std::string dir_;
  std::string old_cwd_;
};

std::string ReadFileBytes(const std::string& name);
void WriteFileBytes(const std::string& name, const std::string& bytes);

// Every file of the current directory with its bytes (but `leave_out`), to
// compare a pool before and after, or to put it back between runs.
using Snapshot = std::map<std::string, std::string>;
Snapshot TakeSnapshot(const std::string& leave_out = "");
// Makes the current directory hold exactly `files`.
void Restore(const Snapshot& files);
// Lines joined with CR LF, each ended by CR LF.
std::string CrLfLines(const std::vector<std::string>& lines);
// Copies a file from the repository (e.g. "tests/data/2023/FIELD.DAT").
void CopyFromSource(const std::string& relative, const std::string& to);
