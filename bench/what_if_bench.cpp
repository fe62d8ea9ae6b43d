// The what-if benchmark: the site's what-if page answering over HTTP, on a
// generated pool of 100 entries after round 1 (31 games left), with 20 of
// them fixed in each request (every game of round 2 and 4 of round 3, from a
// random bracket of its own, so that no answer is kept from another), beside
// its target.
//
// Usage: tournix_what_if_bench [--threads N] [--requests K] [--help]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "pool/tournament.h"
#include "web/server.h"

namespace fs = std::filesystem;

namespace {

// Builds a pool directory on disk, serves it from a thread inside the same process, and times page
// requests sent over loopback sockets. The pool's files come from the 2023 field and round 1 plus
// generated picks, and main waits for the server's ready callback before it sends anything. One
// random generator feeds first the picks and then the requests, so the order of those draws
// decides the pool and every query. The server is stopped and joined before its directory is
// removed, and only then are the results judged and printed.
constexpr double kTargetMs = 100;

// Strips a trailing CR, so files with either line ending compare equal by name. A file that cannot
// be opened gives an empty list, which main catches by its line counts.
std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The winners of every game, by name: rounds up to `decided` from `real`,
// the rest with seed a beating seed b with chance b / (a + b).
std::vector<std::string> RandomWinners(const std::vector<std::string>& field,
                                       const std::vector<std::string>& real, int decided,
                                       std::mt19937_64& rng) {
  std::vector<int> slot(64);
  for (int s = 0; s < 64; ++s) slot[s] = s;
  std::vector<std::string> winners(kGames);
  for (int r = 1; r <= kRounds; ++r)
    for (int j = 0; j < GamesInRound(r); ++j) {
      const int g = FirstGameOfRound(r) + j, a = slot[2 * j], b = slot[2 * j + 1];
      int w;
      if (r <= decided) {
        // Any name other than a's counts as a win for b, so real must hold a winner for every
        // round up to decided.
        w = real[g] == field[a] ? a : b;
      } else {
        const double sa = SeedOfLine(a % 16), sb = SeedOfLine(b % 16);
        // Seed 1 against seed 16 wins when the draw is below 16 / 17, about 0.94; equal seeds have
        // an even chance.
        w = std::uniform_real_distribution<double>(0, 1)(rng) < sb / (sa + sb) ? a : b;
      }
      winners[g] = field[w];
      // Winners overwrite the slots in place: game j reads slots 2j and 2j + 1, and later games of
      // the round read only higher ones, so nothing still needed is lost.
      slot[j] = w;
    }
  return winners;
}

void Write(const fs::path& path, const std::vector<std::string>& lines) {
  std::ofstream out(path, std::ios::binary);
  for (const std::string& line : lines) out << line << "\r\n";
}

// Spaces as "+", anything but letters and digits as %XX.
std::string FormEncoded(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Unsigned, because isalnum is undefined for negative values and the shift below must give an
  // index from 0 to 15. An ampersand, 0x26, becomes %26 and so cannot end the field early.
  for (unsigned char c : text) {
    if (std::isalnum(c)) {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// One GET over a new connection; the answer's status line and body.
bool Get(int port, const std::string& target, std::string* answer) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return false;
  const std::string request =
      "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  if (write(fd, request.data(), request.size()) != static_cast<ssize_t>(request.size())) {
    close(fd);
    return false;
  }
  answer->clear();
  char buffer[65536];
  // Reads until the server closes the connection, which the request's Connection: close asks for.
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) answer->append(buffer, n);
  close(fd);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int threads = 0, requests = 20;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--threads" && i + 1 < argc) {
      threads = std::atoi(argv[++i]);
    } else if (a == "--requests" && i + 1 < argc) {
      // At least one request, since the median and the worst below need a non-empty list.
      requests = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--help" || a == "-h") {
      std::printf(
          "Usage: tournix_what_if_bench [--threads N] [--requests K]\n"
          "Times the site's what-if page over HTTP: 100 entries, 31 games left, 20 fixed,\n"
          "K requests of other fixes each (default 20); N: threads of each computation\n"
          "(0, the default: every core).\n");
      return 0;
    } else {
      std::fprintf(stderr, "tournix_what_if_bench: unknown argument %s (try --help)\n", a.c_str());
      return 2;
    }
  }
  const std::string data = std::string(TOURNIX_SOURCE_DIR) + "/tests/data/2023/";
  const std::vector<std::string> field = Lines(data + "FIELD.DAT");
  const std::vector<std::string> round1 = Lines(data + "ROUND1.DAT");
  if (field.size() != 64 || round1.size() != 32) {
    std::fprintf(stderr, "tournix_what_if_bench: %s: not the 2023 field and round 1\n",
                 data.c_str());
    return 1;
  }
  const fs::path pool =
      fs::temp_directory_path() / ("tournix-what-if-bench." + std::to_string(getpid()));
  fs::create_directories(pool);
  Write(pool / "FIELD.DAT", field);
  Write(pool / "ROUND1.DAT", round1);
  Write(pool / "WEIGHTS.DAT", {"1", "2", "4", "8", "16", "32"});
  std::mt19937_64 rng(2023);
  std::vector<std::string> real(kGames);
  // Only round 1 is filled in, so real serves RandomWinners with decided at 0 or 1.
  for (int g = 0; g < GamesInRound(1); ++g) real[g] = round1[g];
  std::vector<std::string> picks;
  for (int e = 1; e <= 100; ++e) {
    // Each entry is a heading such as "Player 1 [101]" followed by its winners in game order.
    picks.push_back("Player " + std::to_string(e) + " [" + std::to_string(100 + e) + "]");
    for (const std::string& w : RandomWinners(field, real, 0, rng)) picks.push_back(w);
  }
  Write(pool / "TOURNIX.DAT", picks);

  web::ServerOptions options;
  // Port 0 lets the system pick a free port; the actual one arrives through on_ready.
  options.listen = "127.0.0.1:0";
  options.pool_dir = pool.string();
  options.handle_signals = false;
  options.outlook_threads = threads;
  options.log = [](const std::string&) {};
  int port = 0;
  std::function<void()> stop;
  std::mutex mutex;
  std::condition_variable ready;
  options.on_ready = [&](int p, std::function<void()> s) {
    std::lock_guard<std::mutex> lock(mutex);
    // A non-zero port is also the ready flag, set under the same lock as stop, so main sees both
    // together.
    port = p;
    stop = std::move(s);
    ready.notify_all();
  };
  std::thread server(
      [&] { web::RunServer(options, [] { return std::make_shared<web::PoolView>(); }); });
  {
    std::unique_lock<std::mutex> lock(mutex);
    // The condition covers a callback that ran before this wait began, as well as spurious
    // wakeups.
    ready.wait(lock, [&] { return port != 0; });
  }
  std::vector<double> ms;
  std::string answer, target;
  bool ok = true;
  for (int n = 0; n < requests && ok; ++n) {
    // Round 1 is kept as played, so every fixed winner is a team still in the tournament.
    const std::vector<std::string> winners = RandomWinners(field, real, 1, rng);
    target = "/what-if?";
    std::vector<int> games;
    for (int j = 0; j < GamesInRound(2); ++j) games.push_back(FirstGameOfRound(2) + j);
    std::vector<int> third;
    for (int j = 0; j < GamesInRound(3); ++j) third.push_back(FirstGameOfRound(3) + j);
    std::shuffle(third.begin(), third.end(), rng);
    games.insert(games.end(), third.begin(), third.begin() + 4);
    // Games count from 0 here and from 1 in the query: the first game of round 2, index 32, is
    // sent as g33.
    for (int g : games) target += "g" + std::to_string(g + 1) + "=" + FormEncoded(winners[g]) + "&";
    const auto t0 = std::chrono::steady_clock::now();
    ok = Get(port, target, &answer);
    ms.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    // 16 games of round 2 and 4 of round 3 leave 11 of the 31 open, and 2^11 = 2048, so this text
    // shows that all the fixes were counted.
    ok = ok && answer.rfind("HTTP/1.1 200", 0) == 0 &&
         answer.find("every one of the 2048 outcomes") != std::string::npos;
  }
  // The last request again: its answer is kept.
  std::string last;
  double kept = 0;
  if (ok) {
    const auto t0 = std::chrono::steady_clock::now();
    // target still holds the query of the loop's last pass.
    ok = Get(port, target, &last) && last.rfind("HTTP/1.1 200", 0) == 0;
    kept = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }
  // Runs on failure too, before ok is checked, because a thread still joinable at its destruction
  // would end the program.
  stop();
  server.join();
  fs::remove_all(pool);
  if (!ok) {
    std::fprintf(stderr, "tournix_what_if_bench: the page did not answer as expected:\n%.600s\n",
                 answer.c_str());
    return 1;
  }
  std::sort(ms.begin(), ms.end());
  // For an even count this is the upper of the two middle values: with 20 requests, the eleventh
  // smallest.
  const double median = ms[ms.size() / 2], worst = ms.back();
  std::printf("cores: %u, threads of a computation: %d%s\n", std::thread::hardware_concurrency(),
              threads, threads > 0 ? "" : " (all)");
  std::printf(
      "what-if page, 100 entries, 20 of 31 games fixed, %d requests: median %.1f ms, worst "
      "%.1f ms (one again, its answer kept: %.1f ms)\n",
      requests, median, worst, kept);
  // The worst request decides, not the median, and a missed target still exits with 0.
  std::printf(
      "target: what-if with 20 of 31 games fixed, 100 entries, worst request %.1f ms, at most "
      "%.0f ms: %s\n",
      worst, kTargetMs, worst <= kTargetMs ? "met" : "NOT MET");
  return 0;
}
