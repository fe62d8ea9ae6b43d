// progress.h: a progress bar on standard error: done, rate and time left.
//
// Shown only when standard error is a terminal, --quiet was not given, and
// the work has taken more than a second; erased when the work is done.
// Nothing of it reaches a pipe or a file.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

class Progress {
 public:
  // `total` units of work (bytes of a file, say); `enabled` false shows
  // nothing.
  Progress(bool enabled, uint64_t total, std::string unit = "entries");
  ~Progress();
  // `done` units of `total`, `items` things finished (entries).
  void Update(uint64_t done, int64_t items);
  void Finish();

  // The bar's text for `done` of `total` and `items` after `seconds`.
  static std::string Line(uint64_t done, uint64_t total, int64_t items, double seconds,
                          const std::string& unit = "entries");
  void SetTotal(uint64_t total) { total_ = total; }

 private:
  bool enabled_;
  uint64_t total_;
  std::string unit_;  // what the items are
  bool shown_ = false;
  std::chrono::steady_clock::time_point start_, last_;
};

// Whether a progress bar may be shown: standard error is a terminal and
// `quiet` is off.
bool ProgressWanted(bool quiet);
