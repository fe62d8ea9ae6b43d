#include "web/server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <openssl/crypto.h>
#include <openssl/sha.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <thread>

#include "web/entry_form.h"
#include "web/pages.h"
#include "web/pix_file.h"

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

using Digest = std::array<unsigned char, SHA256_DIGEST_LENGTH>;

Digest Sha256(const string& text) {
  Digest d;
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), d.data());
  return d;
}

string RandomToken() {
  unsigned char bytes[32];
  size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error("getrandom failed");
    got += static_cast<size_t>(n);
  }
  static const char kDigits[] = "0123456789abcdef";
  string s;
  for (unsigned char b : bytes) {
    s += kDigits[b >> 4];
    s += kDigits[b & 15];
  }
  return s;
}

bool IsToken(const string& s) {
  return s.size() == 64 && s.find_first_not_of("0123456789abcdef") == string::npos;
}

// A submitted bracket, found by the hash of its private token: the token
// itself is kept nowhere. Kept in memory only: after a restart the links
// show that they are no longer known, and the manager's files are untouched.
struct Submitted {
  string file;
  string name, tiebreaker;
  PickedBracket bracket;
};

volatile std::sig_atomic_t g_signalled = 0;
void OnSignal(int) { g_signalled = 1; }

bool IsLoopback(const string& host) {
  if (host == "localhost" || host == "::1") return true;
  in_addr a{};
  if (inet_pton(AF_INET, host.c_str(), &a) == 1) return (ntohl(a.s_addr) >> 24) == 127;
  return false;
}

TimeOfDay LocalTimeOfDay() {
  auto now = std::chrono::system_clock::now();
  std::time_t secs = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&secs, &tm);
  auto cs = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000 / 10;
  return {tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(cs)};
}

string CloseText(const std::optional<std::time_t>& close_at) {
  if (!close_at) return "";
  std::tm tm{};
  localtime_r(&*close_at, &tm);
  char buf[96];
  std::strftime(buf, sizeof buf, "Entries close on %Y-%m-%d at %H:%M (%Z), or when the first round has results.", &tm);
  return buf;
}

class Site {
 public:
  Site(const ServerOptions& options, ViewProvider provider, std::optional<Digest> passcode)
      : options_(options), provider_(std::move(provider)), passcode_(passcode) {}

  void Install(httplib::Server& server) {
    auto page = [this](std::function<string(const PoolView&, const PageContext&)> render) {
      return [this, render](const httplib::Request&, httplib::Response& res) {
        auto view = View();
        Send(res, render(*view, Context("")), false);
      };
    };
    server.Get("/", page(StandingsPage));
    server.Get("/index.html", page(StandingsPage));
    server.Get("/results.html", page(ResultsPage));
    server.Get("/entries.html", page(EntriesPage));
    server.Get("/outlook.html", page(OutlookPage));
    server.Get(R"(/entry-(\d{1,7})\.html)", [this](const httplib::Request& req, httplib::Response& res) {
      auto view = View();
      long n = std::stol(req.matches[1]);
      if (n < 1 || n > static_cast<long>(view->entries.size())) return NotFound(res);
      Send(res, EntryPage(*view, static_cast<int>(n - 1), Context("")), false);
    });
    server.Get("/enter", [this](const httplib::Request&, httplib::Response& res) {
      auto view = View();
      if (string why = ClosedReason(*view); !why.empty()) return Send(res, ClosedPage(*view, why, Context("")), true);
      FormState form;
      form.ask_passcode = passcode_.has_value();
      form.closes = CloseText(options_.close_at);
      Send(res, FormPage(*view, form, Context("")), true);
    });
    server.Post("/enter", [this](const httplib::Request& req, httplib::Response& res) { PostForm(req, res); });
    server.Get(R"(/mine/([0-9a-f]{64}))", [this](const httplib::Request& req, httplib::Response& res) {
      ShowMine(req.matches[1], res);
    });
    server.Post(R"(/mine/([0-9a-f]{64}))", [this](const httplib::Request& req, httplib::Response& res) {
      EditMine(req.matches[1], res);
    });
    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
      if (!res.body.empty()) return;
      string title = res.status == 404 ? "Page not found" : "Request refused";
      string text = res.status == 413 ? "The form sent was too large." : "The address or the request was not understood.";
      if (res.status >= 500) title = "Something went wrong", text = "The server could not answer; try again.";
      res.set_content(MessagePage(title, text, PageContext{"/", true}), "text/html; charset=utf-8");
    });
    server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
      res.status = 500;
      res.set_content(MessagePage("Something went wrong", "The server could not answer; try again.",
                                  PageContext{"/", true}),
                      "text/html; charset=utf-8");
    });
  }

 private:
  std::shared_ptr<const PoolView> View() {
    std::shared_ptr<const PoolView> v = provider_ ? provider_() : nullptr;
    if (!v) {
      auto empty = std::make_shared<PoolView>();
      empty->field_reason = "The pool could not be read.";
      empty->standings_reason = "The pool could not be read.";
      return empty;
    }
    return v;
  }

  PageContext Context(const string& root) const { return PageContext{root, true}; }

  static void Send(httplib::Response& res, const string& html, bool private_page) {
    res.set_header("Content-Security-Policy",
                   "default-src 'none'; style-src 'unsafe-inline'; script-src 'unsafe-inline'; img-src data:; "
                   "form-action 'self'; base-uri 'none'; frame-ancestors 'none'");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Referrer-Policy", "no-referrer");
    res.set_header("Cache-Control", private_page ? "no-store" : "no-cache");
    res.set_content(html, "text/html; charset=utf-8");
  }

  static void NotFound(httplib::Response& res) {
    res.status = 404;
    Send(res, MessagePage("Page not found", "There is no page at this address.", PageContext{"/", true}), false);
  }

  string ClosedReason(const PoolView& view) const {
    if (view.field.size() != static_cast<size_t>(kTeams)) {
      return "The pool has no field yet" + (view.field_reason.empty() ? string(".") : ": " + view.field_reason);
    }
    if (view.Round1Decided())
      return view.results_through >= 1 ? "Entries closed when the first round got its results."
                                       : "Entries closed when the first game's result was recorded.";
    if (options_.close_at && std::time(nullptr) >= *options_.close_at) {
      std::tm tm{};
      localtime_r(&*options_.close_at, &tm);
      char buf[80];
      std::strftime(buf, sizeof buf, "Entries closed on %Y-%m-%d at %H:%M (%Z).", &tm);
      return buf;
    }
    return "";
  }

  bool PasscodeRight(const string& typed) const {
    Digest d = Sha256(typed);
    return CRYPTO_memcmp(d.data(), passcode_->data(), d.size()) == 0;
  }

  string NewTicket() {
    string t = RandomToken();
    std::lock_guard<std::mutex> lock(mutex_);
    auto now = std::chrono::steady_clock::now();
    for (auto it = tickets_.begin(); it != tickets_.end();) it = it->second < now ? tickets_.erase(it) : std::next(it);
    tickets_[Sha256(t)] = now + std::chrono::hours(12);
    return t;
  }

  bool TicketValid(const string& t) {
    if (!IsToken(t)) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = tickets_.find(Sha256(t));
    return it != tickets_.end() && it->second > std::chrono::steady_clock::now();
  }

  std::optional<Submitted> FindSubmitted(const string& token) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = submitted_.find(Sha256(token));
    if (it == submitted_.end()) return std::nullopt;
    return it->second;
  }

  bool FileThere(const string& file) const {
    struct stat st;
    return stat((options_.pool_dir + "/" + file).c_str(), &st) == 0;
  }

  void PostForm(const httplib::Request& req, httplib::Response& res) {
    auto view = View();
    if (string why = ClosedReason(*view); !why.empty()) return Send(res, ClosedPage(*view, why, Context("")), true);
    FormValues values;
    for (const auto& [k, v] : req.params) values.emplace(k, v);  // the first of each name
    auto get = [&](const string& k) {
      auto it = values.find(k);
      return it == values.end() ? string() : it->second;
    };
    FormState form;
    form.closes = CloseText(options_.close_at);
    form.name = get("name");
    form.tiebreaker = get("tiebreaker");
    string stage_text = get("stage");
    int stage = stage_text.size() == 1 && stage_text[0] >= '0' && stage_text[0] <= '7' ? stage_text[0] - '0' : 0;

    std::optional<Submitted> replacing;
    if (string token = get("replace"); !token.empty()) {
      if (IsToken(token)) replacing = FindSubmitted(token);
      if (!replacing) return Send(res, MessagePage("Link not known", "This private link is not known to the server.", Context("")), true);
      form.replace = token;
    }

    std::vector<FieldError> errors = CheckDetails(form.name, form.tiebreaker);
    if (passcode_) {
      string ticket = get("ticket");
      if (TicketValid(ticket)) {
        form.ticket = ticket;
      } else if (stage == 0 && !get("passcode").empty() && PasscodeRight(get("passcode"))) {
        if (errors.empty()) form.ticket = NewTicket();
      } else {
        errors.push_back({"passcode", get("passcode").empty() && stage == 0 ? "Enter the pool passcode"
                                                                             : "The passcode is not right"});
      }
      form.ask_passcode = form.ticket.empty();
    }
    PickCheck picks = CheckPicks(values, stage >= 1 && stage <= kRounds ? stage : stage > kRounds ? kRounds : 0);
    form.bracket = picks.bracket;
    if (!errors.empty()) {
      form.step = 0;
      form.errors = errors;
      return Send(res, FormPage(*view, form, Context("")), true);
    }
    string go = get("goto");
    if (go.size() == 1 && go[0] >= '1' && go[0] <= '6') {
      form.step = go[0] - '0';
    } else if (!picks.errors.empty()) {
      int first = kRounds;
      for (const FieldError& e : picks.errors) first = std::min(first, e.field[1] - '0');
      form.step = first;
      for (const FieldError& e : picks.errors) {
        if (e.field[1] - '0' == first) form.errors.push_back(e);
      }
    } else if (picks.complete_rounds < kRounds) {
      form.step = picks.complete_rounds + 1;
    } else if (stage == kRounds + 1 && get("send") == "1") {
      return Save(*view, form, replacing, res);
    } else {
      form.step = kRounds + 1;
    }
    Send(res, FormPage(*view, form, Context("")), true);
  }

  void Save(const PoolView& view, const FormState& form, const std::optional<Submitted>& replacing,
            httplib::Response& res) {
    const string bytes = PixBytes(PlayerLine(form.name, form.tiebreaker), PickNames(form.bracket, view.field));
    PlaceResult placed = replacing ? ReplacePixFile(options_.pool_dir, replacing->file, bytes, LocalTimeOfDay())
                                   : PlaceNewPixFile(options_.pool_dir, bytes, LocalTimeOfDay());
    if (placed.error == "imported") {
      return Send(res, MessagePage("Already added", "The pool manager has already added your bracket to the pool, so it can no longer be replaced.", Context("")), true);
    }
    if (!placed.error.empty()) {
      Log("could not save a bracket: " + placed.error);
      res.status = 500;
      return Send(res, MessagePage("Not saved", "The server could not save your bracket. Please tell the pool manager.", Context("")), true);
    }
    string token = replacing ? form.replace : RandomToken();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      submitted_[Sha256(token)] = Submitted{placed.name, form.name, form.tiebreaker, form.bracket};
    }
    res.status = 303;
    res.set_header("Location", "mine/" + token);
    res.set_header("Cache-Control", "no-store");
    res.set_header("Referrer-Policy", "no-referrer");
  }

  void ShowMine(const string& token, httplib::Response& res) {
    auto view = View();
    std::optional<Submitted> s = FindSubmitted(token);
    if (!s) {
      res.status = 404;
      return Send(res, MessagePage("Link not known", "This private link is not known to the server (links end when the server restarts).", Context("../")), true);
    }
    Receipt r;
    r.player_line = PlayerLine(s->name, s->tiebreaker);
    r.picks = PickNames(s->bracket, view->field);
    r.file = s->file;
    r.private_link = "mine/" + token;
    r.closes = CloseText(options_.close_at);
    const bool there = FileThere(s->file);
    const string closed = ClosedReason(*view);
    r.can_replace = there && closed.empty();
    if (!there) r.note = "The pool manager has added this bracket to the pool; it can no longer be replaced.";
    else if (!closed.empty()) r.note = closed;
    Send(res, ReceiptPage(*view, r, Context("../")), true);
  }

  void EditMine(const string& token, httplib::Response& res) {
    auto view = View();
    std::optional<Submitted> s = FindSubmitted(token);
    if (!s) return ShowMine(token, res);
    if (string why = ClosedReason(*view); !why.empty()) return Send(res, ClosedPage(*view, why, Context("../")), true);
    if (!FileThere(s->file)) return ShowMine(token, res);
    FormState form;
    form.name = s->name;
    form.tiebreaker = s->tiebreaker;
    form.bracket = s->bracket;
    form.replace = token;
    form.ask_passcode = passcode_.has_value();
    form.closes = CloseText(options_.close_at);
    Send(res, FormPage(*view, form, Context("../")), true);
  }

  void Log(const string& text) const {
    if (options_.log) options_.log(text);
  }

  const ServerOptions& options_;
  ViewProvider provider_;
  std::optional<Digest> passcode_;
  std::mutex mutex_;
  std::map<Digest, std::chrono::steady_clock::time_point> tickets_;
  std::map<Digest, Submitted> submitted_;
};

bool ReadPasscode(const string& path, string& passcode, string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the passcode file " + path;
    return false;
  }
  std::getline(in, passcode);
  while (!passcode.empty() && (passcode.back() == '\r' || passcode.back() == ' ')) passcode.pop_back();
  if (passcode.empty()) {
    error = "the passcode file " + path + " is empty";
    return false;
  }
  return true;
}

}  // namespace

std::optional<std::time_t> ParseCloseTime(const std::string& text) {
  std::tm tm{};
  int y, mo, d, h, mi;
  char tail;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d%c", &y, &mo, &d, &h, &mi, &tail) != 5) return std::nullopt;
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59) return std::nullopt;
  tm.tm_year = y - 1900, tm.tm_mon = mo - 1, tm.tm_mday = d, tm.tm_hour = h, tm.tm_min = mi, tm.tm_isdst = -1;
  std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1) || tm.tm_mday != d) return std::nullopt;
  return t;
}

int RunServer(const ServerOptions& options, ViewProvider provider, std::string& error) {
  const size_t colon = options.listen.rfind(':');
  if (colon == string::npos || colon == 0) {
    error = "--listen wants ADDR:PORT, not " + options.listen;
    return 2;
  }
  string host = options.listen.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  const string port_text = options.listen.substr(colon + 1);
  if (port_text.empty() || port_text.size() > 5 || port_text.find_first_not_of("0123456789") != string::npos ||
      std::stol(port_text) > 65535) {
    error = "--listen: bad port " + port_text;
    return 2;
  }
  const bool loopback = IsLoopback(host);
  const bool https = !options.cert_file.empty() || !options.key_file.empty();
  if (https && (options.cert_file.empty() || options.key_file.empty())) {
    error = "HTTPS needs both a certificate and a key";
    return 2;
  }
  std::optional<Digest> passcode;
  if (!options.passcode_file.empty()) {
    string text;
    if (!ReadPasscode(options.passcode_file, text, error)) return 2;
    passcode = Sha256(text);
    std::fill(text.begin(), text.end(), '\0');
  } else if (!loopback) {
    error = "listening beyond loopback (" + host + ") needs a passcode file";
    return 2;
  }
  auto log = [&](const string& text) {
    if (options.log) options.log(text);
  };

  std::unique_ptr<httplib::Server> server;
  if (https) {
    auto ssl = std::make_unique<httplib::SSLServer>(options.cert_file.c_str(), options.key_file.c_str());
    if (!ssl->is_valid()) {
      error = "the certificate or key does not load";
      return 2;
    }
    server = std::move(ssl);
  } else {
    server = std::make_unique<httplib::Server>();
    if (!loopback) {
      log("warning: plain HTTP beyond loopback: the passcode and the brackets cross the network in the clear; "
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

  Site site(options, std::move(provider), passcode);
  site.Install(*server);

  const int port = port_text == "0" ? server->bind_to_any_port(host) : (server->bind_to_port(host, std::stoi(port_text)) ? std::stoi(port_text) : -1);
  if (port < 0) {
    error = "cannot listen on " + options.listen;
    return 2;
  }
  if (listen_fd >= 0) ::listen(listen_fd, 1024);
  log(string("serving the pool on ") + (https ? "https://" : "http://") +
      (host.find(':') != string::npos ? "[" + host + "]" : host) + ":" + std::to_string(port) + "/");

  struct sigaction old_int{}, old_term{};
  std::atomic<bool> done{false};
  std::thread watcher;
  if (options.handle_signals) {
    g_signalled = 0;
    struct sigaction sa{};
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
  bool ok = server->listen_after_bind();
  done = true;
  if (watcher.joinable()) watcher.join();
  if (options.handle_signals) {
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGTERM, &old_term, nullptr);
    if (g_signalled) log("stopped by a signal");
  }
  (void)ok;
  return 0;
}

}  // namespace web
