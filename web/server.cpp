#include "web/server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <signal.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <mutex>
#include <thread>

#include "web/form_flow.h"
#include "web/link_store.h"
#include "web/router.h"
#include "web/tickets.h"

namespace web {
namespace {

using std::string;

// Accepted connections wait here for a worker; at most `cap` are open at
// once, beyond that the accept loop waits and new ones stay in the kernel's
// queue, whatever their address.
class BoundedQueue : public httplib::TaskQueue {
 public:
  BoundedQueue(int threads, int cap) : cap_(static_cast<size_t>(cap)) {
    for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { Work(); });
  }
  void enqueue(std::function<void()> fn) override {
    std::unique_lock<std::mutex> lock(mutex_);
    space_.wait(lock, [this] { return jobs_.size() + running_ < cap_ || shutdown_; });
    jobs_.push_back(std::move(fn));
    work_.notify_one();
  }
  void shutdown() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      shutdown_ = true;
    }
    work_.notify_all();
    space_.notify_all();
    for (std::thread& t : workers_) t.join();
  }

 private:
  void Work() {
    for (;;) {
      std::function<void()> fn;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        work_.wait(lock, [this] { return !jobs_.empty() || shutdown_; });
        if (jobs_.empty()) return;
        fn = std::move(jobs_.front());
        jobs_.pop_front();
        ++running_;
      }
      fn();
      {
        std::lock_guard<std::mutex> lock(mutex_);
        --running_;
      }
      space_.notify_one();
    }
  }
  const size_t cap_;
  std::mutex mutex_;
  std::condition_variable work_, space_;
  std::deque<std::function<void()>> jobs_;
  size_t running_ = 0;
  bool shutdown_ = false;
  std::vector<std::thread> workers_;
};

volatile std::sig_atomic_t g_signalled = 0;
void OnSignal(int) { g_signalled = 1; }

bool IsLoopback(const string& host) {
  if (host == "localhost" || host == "::1") return true;
  in_addr a{};
  if (inet_pton(AF_INET, host.c_str(), &a) == 1) return (ntohl(a.s_addr) >> 24) == 127;
  return false;
}

ServeResult NotStarted(string error) {
  return ServeResult{ServeResult::Status::kNotStarted, std::move(error)};
}

}  // namespace

std::optional<std::time_t> ParseCloseTime(const std::string& text) {
  std::tm tm{};
  int y, mo, d, h, mi;
  char tail;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d%c", &y, &mo, &d, &h, &mi, &tail) != 5)
    return std::nullopt;
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59)
    return std::nullopt;
  tm.tm_year = y - 1900, tm.tm_mon = mo - 1, tm.tm_mday = d, tm.tm_hour = h, tm.tm_min = mi,
  tm.tm_isdst = -1;
  std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1) || tm.tm_mday != d) return std::nullopt;
  return t;
}

ServeResult RunServer(const ServerOptions& options, ViewProvider provider) {
  const size_t colon = options.listen.rfind(':');
  if (colon == string::npos || colon == 0) {
    return NotStarted("--listen wants ADDR:PORT, not " + options.listen);
  }
  string host = options.listen.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  const string port_text = options.listen.substr(colon + 1);
  if (port_text.empty() || port_text.size() > 5 ||
      port_text.find_first_not_of("0123456789") != string::npos || std::stol(port_text) > 65535) {
    return NotStarted("--listen: bad port " + port_text);
  }
  const bool loopback = IsLoopback(host);
  const bool https = !options.cert_file.empty() || !options.key_file.empty();
  if (https && (options.cert_file.empty() || options.key_file.empty())) {
    return NotStarted("HTTPS needs both a certificate and a key");
  }
  FormSettings form_settings{options.pool_dir, options.close_at, std::nullopt, options.log};
  if (!options.passcode_file.empty()) {
    string error;
    form_settings.passcode = Passcode::FromFile(options.passcode_file, error);
    if (!form_settings.passcode) return NotStarted(error);
  } else if (!loopback) {
    return NotStarted("listening beyond loopback (" + host + ") needs a passcode file");
  }
  auto log = [&](const string& text) {
    if (options.log) options.log(text);
  };

  std::unique_ptr<httplib::Server> server;
  if (https) {
    auto ssl =
        std::make_unique<httplib::SSLServer>(options.cert_file.c_str(), options.key_file.c_str());
    if (!ssl->is_valid()) {
      return NotStarted("the certificate or key does not load");
    }
    server = std::move(ssl);
  } else {
    server = std::make_unique<httplib::Server>();
    if (!loopback) {
      log("warning: plain HTTP beyond loopback: the passcode and the brackets cross the network in "
          "the clear; "
          "give --cert and --key for HTTPS");
    }
  }
  const int threads = std::max(1, options.threads);
  const int cap = std::max(threads, options.max_connections);
  server->new_task_queue = [threads, cap] { return new BoundedQueue(threads, cap); };
  server->set_payload_max_length(options.max_body_bytes);
  server->set_read_timeout(options.read_timeout_seconds, 0);
  server->set_write_timeout(options.read_timeout_seconds, 0);
  server->set_keep_alive_max_count(5);
  server->set_keep_alive_timeout(3);

  // The library listens with a backlog of 5, which drops connections when a
  // crowd arrives at once; the socket is listened on again with room for one.
  int listen_fd = -1;
  server->set_socket_options([&listen_fd](int fd) {
    int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    listen_fd = fd;
  });

  MemoryLinkStore links;
  FormFlow form(std::move(form_settings), links);
  InstallRoutes(*server, std::move(provider), form);

  const int port =
      port_text == "0"
          ? server->bind_to_any_port(host)
          : (server->bind_to_port(host, std::stoi(port_text)) ? std::stoi(port_text) : -1);
  if (port < 0) {
    return NotStarted("cannot listen on " + options.listen);
  }
  if (listen_fd >= 0) ::listen(listen_fd, 1024);
  log(string("serving the pool on ") + (https ? "https://" : "http://") +
      (host.find(':') != string::npos ? "[" + host + "]" : host) + ":" + std::to_string(port) +
      "/");

  struct sigaction old_int {
  }, old_term{};
  std::atomic<bool> done{false};
  std::thread watcher;
  if (options.handle_signals) {
    g_signalled = 0;
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, &old_int);
    sigaction(SIGTERM, &sa, &old_term);
    watcher = std::thread([&] {
      while (!done) {
        if (g_signalled) {
          server->stop();
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    });
  }
  httplib::Server* raw = server.get();
  if (options.on_ready) options.on_ready(port, [raw] { raw->stop(); });
  server->listen_after_bind();
  done = true;
  if (watcher.joinable()) watcher.join();
  if (!options.handle_signals) return {};
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGTERM, &old_term, nullptr);
  return ServeResult{g_signalled ? ServeResult::Status::kSignalled : ServeResult::Status::kStopped,
                     ""};
}

}  // namespace web
