/*
 * Checks HostCheck against a table of Host values, MachineNames against the real network
 * interfaces of the machine running the test, and GuessThrottle with times passed in, so that no
 * test has to sleep.
 */
#include "web/limits.h"

#include <gtest/gtest.h>

namespace web {
namespace {

TEST(HostCheckTest, LoopbackTheMachineAndTheGivenNamesOnly) {
  // The mixed case and the bare IPv6 address also test how the constructor normalizes names: the
  // table asks for "pool.office" and "[fe80::1]:80".
  const HostCheck check({"Pool.Office", "10.1.2.3", "fe80::1"});
  struct Case {
    const char* host;
    bool allowed;
  } cases[] = {
      {"localhost", true},
      {"LOCALHOST:8080", true},
      {"localhost.", true},
      {"127.0.0.1:8080", true},
      {"127.9.9.9", true},
      {"[::1]:8080", true},
      {"pool.office", true},
      {"pool.office:443", true},
      {"10.1.2.3:8080", true},
      {"[fe80::1]:80", true},
      {"", false},
      {"evil.example", false},
      {"pool.office.evil", false},
      {"office", false},
      {"10.1.2.4", false},
      {"[::2]:80", false},
      {"localhost.evil", false},
      {"[::1", false},
  };
  for (const Case& c : cases) EXPECT_EQ(check.Allows(c.host), c.allowed) << c.host;
}

TEST(HostCheckTest, TheMachineNamesHoldTheAddressListenedOn) {
  // No interface needs to carry this address: MachineNames adds a specific listening address as
  // given.
  const std::vector<std::string> names = HostCheck::MachineNames("192.0.2.7");
  EXPECT_NE(std::find(names.begin(), names.end(), "192.0.2.7"), names.end());
  // A wildcard listens on every interface: loopback's address is among them.
  const std::vector<std::string> every = HostCheck::MachineNames("0.0.0.0");
  EXPECT_NE(std::find(every.begin(), every.end(), "127.0.0.1"), every.end());
}

// A burst, then one try per refill period; one refusal in a row is the first.
TEST(GuessThrottleTest, ABurstThenOneTryPerPeriodEachAddressApart) {
  GuessThrottle throttle;
  const auto t0 = GuessThrottle::Clock::now();
  bool first = false;
  for (int i = 0; i < kGuessBurst; ++i) EXPECT_TRUE(throttle.Allow("a", t0, first)) << i;
  EXPECT_FALSE(throttle.Allow("a", t0, first));
  EXPECT_TRUE(first);
  // One second refills 1/6 token, still less than the whole one a try costs.
  EXPECT_FALSE(throttle.Allow("a", t0 + std::chrono::seconds(1), first));
  EXPECT_FALSE(first) << "the same burst of refusals";
  EXPECT_TRUE(throttle.Allow("b", t0, first)) << "another address has its own bucket";
  // Six seconds after t0 the bucket has refilled exactly one token (1/6, then 5/6), so one try
  // passes and the next is refused.
  const auto later = t0 + std::chrono::seconds(kGuessRefillSeconds);
  EXPECT_TRUE(throttle.Allow("a", later, first));
  EXPECT_FALSE(throttle.Allow("a", later, first));
  EXPECT_TRUE(first) << "a new burst after a try was allowed";
}

}  // namespace
}  // namespace web
