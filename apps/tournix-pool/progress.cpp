/*
 * Draws a one-line progress bar on standard error that rewrites itself in place. Update decides
 * whether it is time to draw, Line builds the text from its arguments alone, and Finish erases the
 * bar and turns drawing off. The destructor calls Finish, so the bar goes even when the work is
 * left early.
 */
#include "apps/tournix-pool/progress.h"

#include <unistd.h>

#include <algorithm>
#include <utility>
#include <cstdio>

#include "platform/text.h"

namespace {
constexpr int kBarWidth = 30;
constexpr double kQuietSeconds = 1.0;   // work shorter than this shows nothing
constexpr double kRedrawSeconds = 0.2;

// Rounds to the nearest second and does not carry minutes into hours: 3725 seconds gives "62:05".
std::string Clock(double seconds) {
  const long s = static_cast<long>(seconds + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
  return text;
}
}  // namespace

bool ProgressWanted(bool quiet) { return !quiet && isatty(STDERR_FILENO); }

Progress::Progress(bool enabled, uint64_t total, std::string unit)
    : enabled_(enabled), total_(total), unit_(std::move(unit)), start_(std::chrono::steady_clock::now()), last_(start_) {}

Progress::~Progress() { Finish(); }

std::string Progress::Line(uint64_t done, uint64_t total, int64_t items, double seconds,
                           const std::string& unit) {
  // An empty total counts as done, and a `done` past the total is held at 1; otherwise kBarWidth -
  // filled below could go negative.
  const double fraction = total == 0 ? 1.0 : std::min(1.0, static_cast<double>(done) / total);
  const int filled = static_cast<int>(fraction * kBarWidth);
  std::string line = "[" + std::string(filled, '#') + std::string(kBarWidth - filled, '.') + "] ";
  char text[160];
  const double rate = seconds > 0 ? items / seconds : 0;
  // Assumes the pace so far holds: 10 seconds for 25% leaves 10 * 0.75 / 0.25 = 30 seconds.
  const double left = fraction > 0 ? seconds * (1 - fraction) / fraction : 0;
  std::snprintf(text, sizeof text, "%3d%%  %s %s  %.0f/s  %s left",
                static_cast<int>(fraction * 100), IntText(items).c_str(), unit.c_str(), rate, Clock(left).c_str());
  return line + text;
}

void Progress::Update(uint64_t done, int64_t items) {
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  const double seconds = std::chrono::duration<double>(now - start_).count();
  if (seconds < kQuietSeconds) return;
  if (shown_ && std::chrono::duration<double>(now - last_).count() < kRedrawSeconds) return;
  last_ = now;
  shown_ = true;
  // The return goes back to the line's start and the escape clears to its end, so a shorter text
  // leaves nothing of a longer one.
  std::fprintf(stderr, "\r%s\033[K", Line(done, total_, items, seconds, unit_).c_str());
  std::fflush(stderr);
}

void Progress::Finish() {
  if (shown_) {
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
  }
  // With both off, a second call, such as the destructor's, prints nothing and later updates stay
  // silent.
  shown_ = false;
  enabled_ = false;
}
