// The clock and the random source, with their test hooks.
#include "platform/clock.h"

#include <sys/time.h>

#include <ctime>
#include <random>
#include <utility>

namespace {

// Supplies the time, date and random numbers, with hooks that replace the time of day and the
// random source when set. The engine has a fixed seed, so numbers repeat from run to run until
// Randomize is called.
std::function<TimeOfDay()> g_clock;
std::function<int(int)> g_random;
std::mt19937 g_engine(12345);

}  // namespace

TimeOfDay GetTime() {
  if (g_clock) return g_clock();
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  struct tm local;
  time_t seconds = tv.tv_sec;
  localtime_r(&seconds, &local);
  return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(tv.tv_usec / 10000)};
}

// Reads the system date even when a clock hook is set.
Date GetDate() {
  time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday};
}

void Randomize() {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  g_engine.seed(static_cast<unsigned>(tv.tv_sec * 1000003u + tv.tv_usec));
}

int Random(int n) {
  // Checked before the hook, so a hook sees only positive n.
  if (n <= 0) return 0;
  if (g_random) return g_random(n);
  return std::uniform_int_distribution<int>(0, n - 1)(g_engine);
}

void SetClockForTesting(std::function<TimeOfDay()> clock) { g_clock = std::move(clock); }
void SetRandomForTesting(std::function<int(int)> random) { g_random = std::move(random); }
