// Helpers of the entries tests: the 2023 field, the keys that pick a
// bracket on the game screens, and the entry lines such a bracket gives.
#pragma once

#include <signal.h>

#include <functional>
#include <string>
#include <vector>

#include "entries/entries.h"
#include "platform/directory.h"
#include "platform/errors.h"
#include "platform/screen.h"
#include "tests/test_util.h"

// Which team of game `game` of `round` a scripted player takes: 1 or 2.
using Chooser = std::function<int(int round, int game)>;

inline int AlwaysFirst(int, int) { return 1; }
inline int AlwaysSecond(int, int) { return 2; }

// Copies the 2023 field into the pool directory and loads it into Results.
inline void LoadTestField() {
  CopyFromSource("tests/data/2023/FIELD.DAT", "FIELD.DAT");
  LoadResults();
}

// The bracket that `choose` gives from the field in Results.
inline Bracket BracketFor(const Chooser& choose) {
  Bracket b;
  b[0] = Results[0];
  for (int r = 1; r <= kRounds; ++r) {
    for (int g = 1; g <= GamesInRound(r); ++g) {
      b[r][g] = choose(r, g) == 1 ? b[r - 1][2 * g - 1] : b[r - 1][2 * g];
    }
  }
  return b;
}

// Keys for the games of one round as `choose` picks them.
inline std::string RoundKeys(int round, const Chooser& choose) {
  std::string keys;
  for (int g = 1; g <= GamesInRound(round); ++g) keys += choose(round, g) == 1 ? "1" : "2";
  return keys;
}

// Keys that pick the whole bracket, each round confirmed with "y".
inline std::string BracketKeys(const Chooser& choose) {
  std::string keys;
  for (int r = 1; r <= kRounds; ++r) keys += RoundKeys(r, choose) + "y\n";
  return keys;
}

// The 64 lines of an entry.
inline std::vector<std::string> EntryLines(const std::string& player, const Bracket& b) {
  std::vector<std::string> lines{player};
  for (int r = 1; r <= kRounds; ++r) {
    for (int g = 1; g <= GamesInRound(r); ++g) lines.push_back(b[r][g]);
  }
  return lines;
}

// Lines of several entries after one another.
inline std::vector<std::string> Joined(std::vector<std::vector<std::string>> entries) {
  std::vector<std::string> all;
  for (auto& e : entries) all.insert(all.end(), e.begin(), e.end());
  return all;
}

// A scripted console that also records one file's bytes each time a key is
// asked for, and ends as Ctrl-C does once its keys are used up.
class RecordingConsole : public ScriptedConsole {
 public:
  RecordingConsole(std::string_view script, std::string file)
      : ScriptedConsole(script), file_(std::move(file)) {}
  void Present(const ScreenModel& screen) override {
    ScriptedConsole::Present(screen);
    files_.push_back(FileExists(file_) ? ReadFileBytes(file_) : kNoFile);
  }
  int ReadKeyCode() override {
    if (KeysLeft() == 0) throw RuntimeError::Interrupted(SIGINT);
    return ScriptedConsole::ReadKeyCode();
  }
  // The file when key i was asked for (kNoFile when it did not exist).
  const std::string& FileAt(size_t i) const { return files_.at(i); }
  static constexpr const char* kNoFile = "<no file>";

 private:
  std::string file_;
  std::vector<std::string> files_;
};

// The first key asked for with `text` on the screen (the number of
// snapshots when none).
inline size_t FirstShowing(const ScriptedConsole& console, std::string_view text) {
  for (size_t i = 0; i < console.Snapshots().size(); ++i) {
    if (console.TextAt(i).find(text) != std::string::npos) return i;
  }
  return console.Snapshots().size();
}
