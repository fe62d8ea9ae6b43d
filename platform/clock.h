// clock.h: the time of day, the date and the random source, each with a hook
// so that tests can fix them.
#pragma once

#include <functional>

struct TimeOfDay {
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};
struct Date {
  int year = 1994, month = 1, day = 1, day_of_week = 6;
};

TimeOfDay GetTime();
Date GetDate();
// Seeds the random source from the clock.
void Randomize();
// A uniform random integer from 0 to n - 1 (0 when n <= 0).
int Random(int n);

// Test hooks: null restores the real source.
void SetClockForTesting(std::function<TimeOfDay()> clock);
void SetRandomForTesting(std::function<int(int)> random);
