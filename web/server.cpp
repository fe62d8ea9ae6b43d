/*
 * Runs the site over libmicrohttpd: checks the options, starts the daemon, then waits until a stop
 * call or a signal. The library's event-loop threads call Daemon, which collects each request's
 * headers and body, hands the whole request to the Router and queues its answer. Meanwhile the
 * thread in RunServer wakes at intervals to shut connections that take too long to send. Those
 * threads share only the table of open connections, under Daemon's mutex. The objects the
 * callbacks use are locals of RunServer, so the library must be stopped before they go out of
 * scope.
 */
#include "web/server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netdb.h>
#include <signal.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

#include "web/form_flow.h"
#include "web/limits.h"
#include "web/link_store.h"
#include "web/manager_pages.h"
#include "web/pix_file.h"
#include "web/router.h"
#include "web/tickets.h"

namespace web {
namespace {

using std::string;
using Clock = std::chrono::steady_clock;

// A signal handler may do little more than set a flag of this type; the wait loop in RunServer
// polls it.
volatile std::sig_atomic_t g_signalled = 0;
void OnSignal(int) { g_signalled = 1; }

bool IsLoopback(const string& host) {
  if (host == "localhost" || host == "::1") return true;
  in_addr a{};
  // s_addr is in network order; without ntohl the shift would pick the last byte on a
  // little-endian machine.
  if (inet_pton(AF_INET, host.c_str(), &a) == 1) return (ntohl(a.s_addr) >> 24) == 127;
  return false;
}

ServeResult NotStarted(string error) {
  return ServeResult{ServeResult::Status::kNotStarted, std::move(error)};
}

bool ReadWhole(const string& path, string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// The libmicrohttpd daemon holds every connection in a few event loops, so a
// slow client costs a socket and a small buffer, not a thread. It bounds the
// connections per address and in all, the idle time, and the headers (its
// memory per connection, a little above kMaxHeaderBytes: the exact bound is
// checked once the headers are in). The deadline of a whole request is this
// class's: a timer shuts the socket of a connection still receiving past it.
class Daemon {
 public:
  Daemon(Router& router, bool https) : router_(router), https_(https) {}

  static MHD_Result Access(void* cls, MHD_Connection* connection, const char* url,
                           const char* method, const char* /*version*/, const char* upload_data,
                           size_t* upload_data_size, void** req_cls) {
    return static_cast<Daemon*>(cls)->OnAccess(connection, url, method, upload_data,
                                               upload_data_size, req_cls);
  }
  static void Completed(void* cls, MHD_Connection* connection, void** req_cls,
                        MHD_RequestTerminationCode) {
    // Frees the Exchange that OnAccess allocated for this request, whether or not the request was
    // answered.
    delete static_cast<Exchange*>(*req_cls);
    *req_cls = nullptr;
    // On a kept-alive connection the time for the next request starts now, idle wait included.
    static_cast<Daemon*>(cls)->Receiving(connection);
  }
  static void Notify(void* cls, MHD_Connection* connection, void** socket_context,
                     MHD_ConnectionNotificationCode code) {
    auto* self = static_cast<Daemon*>(cls);
    std::lock_guard<std::mutex> lock(self->mutex_);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
      // Without a descriptor the entry gets -1, which EnforceDeadlines passes over.
      const MHD_ConnectionInfo* info =
          MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
      self->open_[connection] = Open{info ? info->connect_fd : -1,
                                     Clock::now() + std::chrono::seconds(kRequestSeconds), true};
    } else {
      // Dropping the entry keeps a later deadline check from shutting a descriptor number the
      // system has since given to another socket.
      self->open_.erase(connection);
    }
    (void)socket_context;
  }

  // Shuts every connection still receiving past its deadline: its event loop
  // then reads the end and closes it.
  void EnforceDeadlines() {
    const auto now = Clock::now();
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [connection, open] : open_) {
      // A connection whose answer is being made or sent has receiving false, so a slow page or a
      // slow reader is not cut off here.
      if (open.receiving && open.deadline < now && open.fd >= 0 && !open.shut) {
        // shutdown and not close: the library owns the descriptor and closes it itself. The flag
        // keeps later rounds from repeating the call.
        shutdown(open.fd, SHUT_RDWR);
        open.shut = true;
      }
    }
  }

 private:
  // One open connection, from its start notice to its close; guarded by mutex_.
  struct Open {
    int fd;
    Clock::time_point deadline;
    bool receiving;
    bool shut = false;
  };
  // One request being read: its body so far.
  struct Exchange {
    string body;
    bool too_large = false;
  };

  // Starts a fresh deadline for the next request; does nothing when the connection is already out
  // of the table.
  void Receiving(MHD_Connection* connection) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = open_.find(connection);
    if (it == open_.end()) return;
    it->second.receiving = true;
    it->second.deadline = Clock::now() + std::chrono::seconds(kRequestSeconds);
  }
  void Answering(MHD_Connection* connection) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = open_.find(connection);
    if (it != open_.end()) it->second.receiving = false;
  }

  // Every answer goes out through here, refusals included, so the deadline is lifted even when
  // OnAccess refuses a request early.
  MHD_Result Send(MHD_Connection* connection, const HttpResponse& answer) {
    Answering(connection);
    // The library sends after this function has returned, when the answer may be gone, hence the
    // copy.
    MHD_Response* response = MHD_create_response_from_buffer(
        answer.body.size(), const_cast<char*>(answer.body.data()), MHD_RESPMEM_MUST_COPY);
    if (!response) return MHD_NO;
    for (const auto& [name, value] : answer.headers)
      MHD_add_response_header(response, name.c_str(), value.c_str());
    const MHD_Result queued =
        MHD_queue_response(connection, static_cast<unsigned>(answer.status), response);
    // Gives up this function's reference only; a queued response stays alive until the library has
    // sent it.
    MHD_destroy_response(response);
    return queued;
  }

  // Adds one header's size to the running total: "Host: pool" counts 4 + 4 + 4 = 12. Returning
  // MHD_YES goes on to the next header.
  static MHD_Result CountHeader(void* cls, MHD_ValueKind, const char* key, const char* value) {
    *static_cast<size_t*>(cls) += std::strlen(key) + (value ? std::strlen(value) : 0) + 4;
    return MHD_YES;
  }
  static MHD_Result AddField(void* cls, MHD_ValueKind, const char* key, const char* value) {
    // emplace does not overwrite, so the first value of a repeated name stays.
    static_cast<FormValues*>(cls)->emplace(key, value ? value : "");
    return MHD_YES;
  }
  // application/x-www-form-urlencoded: "+" is a blank, %XX a byte.
  static void ParseForm(const string& body, FormValues& fields) {
    size_t at = 0;
    // For "a=1&b=x+y", 9 bytes long, the pairs start at 0 and 4; the last one ends at 9, which
    // sets at to 10 and ends the loop.
    while (at <= body.size()) {
      size_t end = body.find('&', at);
      if (end == string::npos) end = body.size();
      string pair = body.substr(at, end - at);
      if (!pair.empty()) {
        // A pair without "=" becomes a name with an empty value; empty pairs, as in "a=1&&b=2",
        // are skipped.
        const size_t eq = pair.find('=');
        string key = pair.substr(0, eq), value = eq == string::npos ? "" : pair.substr(eq + 1);
        for (string* part : {&key, &value}) {
          // Must come before the unescaping, or a plus sent as %2B would turn into a blank as
          // well.
          std::replace(part->begin(), part->end(), '+', ' ');
          // The unescaping works in place and returns the new, possibly shorter length, which
          // resize then applies.
          part->resize(MHD_http_unescape(part->data()));
        }
        fields.emplace(std::move(key), std::move(value));
      }
      at = end + 1;
    }
  }

  // The library calls this several times for one request: first with *req_cls null once the
  // headers are in, then once per piece of the body, and last with a size of zero. The Exchange
  // stored in *req_cls carries the body from call to call.
  MHD_Result OnAccess(MHD_Connection* connection, const char* url, const char* method,
                      const char* upload_data, size_t* upload_data_size, void** req_cls) {
    auto* exchange = static_cast<Exchange*>(*req_cls);
    if (!exchange) {
      // The headers are in: their size, then the body's announced size.
      exchange = new Exchange;
      *req_cls = exchange;
      size_t header_bytes = std::strlen(method) + std::strlen(url) + 12;
      MHD_get_connection_values(connection, MHD_HEADER_KIND, CountHeader, &header_bytes);
      if (header_bytes > kMaxHeaderBytes) return Send(connection, ErrorResponse(431));
      const char* length =
          MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
      // Refuses an announced oversize before any of the body is read. A body sent without a length
      // passes here and is counted piece by piece below.
      if (length && std::strtoull(length, nullptr, 10) > kMaxBodyBytes)
        return Send(connection, ErrorResponse(413));
      // Nothing is queued yet: the library goes on to the body, or to the final call.
      return MHD_YES;
    }
    if (*upload_data_size != 0) {
      // Once over the limit the rest is still taken in but dropped, and the 413 is sent at the
      // final call. The flag is needed because the cleared body would make later pieces seem to
      // fit.
      if (exchange->body.size() + *upload_data_size > kMaxBodyBytes) {
        exchange->too_large = true;
        exchange->body.clear();
      } else if (!exchange->too_large) {
        exchange->body.append(upload_data, *upload_data_size);
      }
      *upload_data_size = 0;
      // The size set to zero tells the library that the whole piece was consumed; otherwise it
      // would offer the rest again.
      return MHD_YES;
    }
    if (exchange->too_large) return Send(connection, ErrorResponse(413));
    HttpRequest request;
    request.method = method;
    request.path = url;
    const char* host = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Host");
    request.host = host ? host : "";
    for (auto [name, field] :
         {std::pair{"Cookie", &request.cookie}, std::pair{"Origin", &request.origin},
          std::pair{"Referer", &request.referer}}) {
      const char* value = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
      *field = value ? value : "";
    }
    const MHD_ConnectionInfo* peer =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    // Stays empty when the library gives no address or the family is neither IPv4 nor IPv6.
    char text[INET6_ADDRSTRLEN] = "";
    if (peer && peer->client_addr) {
      const sockaddr* a = peer->client_addr;
      if (a->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a)->sin_addr, text, sizeof text);
      else if (a->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr, text,
                  sizeof text);
    }
    // The address goes in without its port, so the connections of one client share the same text.
    request.client = text;
    request.https = https_;
    // The query comes first, so with "?step=2" in the address a "step" in the body is ignored.
    MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, AddField, &request.fields);
    ParseForm(exchange->body, request.fields);
    // The request is whole: its deadline is met, however long the page takes.
    Answering(connection);
    return Send(connection, router_.Answer(request));
  }

  Router& router_;
  const bool https_;
  std::mutex mutex_;
  // Written by the event-loop threads and read by the one in RunServer, always under mutex_.
  std::map<MHD_Connection*, Open> open_;
};

// The address to listen on, resolved as a name if need be.
bool ResolveListen(const string& host, const string& port, sockaddr_storage& addr) {
  addrinfo hints{};
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.empty() ? nullptr : host.c_str(), port.c_str(), &hints, &found) != 0)
    return false;
  // Takes the first address found and copies it before the list is freed; sockaddr_storage has
  // room for either IP family.
  std::memcpy(&addr, found->ai_addr, found->ai_addrlen);
  freeaddrinfo(found);
  return true;
}

}  // namespace

// Reads "YYYY-MM-DD HH:MM" as local time; gives nothing for any other form or for a day the month
// does not have.
std::optional<std::time_t> ParseCloseTime(const std::string& text) {
  std::tm tm{};
  int y, mo, d, h, mi;
  char tail;
  // The trailing %c catches extra text: "12:00x" makes six conversions instead of five and is
  // refused.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d%c", &y, &mo, &d, &h, &mi, &tail) != 5)
    return std::nullopt;
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59)
    return std::nullopt;
  // tm_isdst of -1 leaves it to mktime to find out whether summer time holds on that day.
  tm.tm_year = y - 1900, tm.tm_mon = mo - 1, tm.tm_mday = d, tm.tm_hour = h, tm.tm_min = mi,
  tm.tm_isdst = -1;
  std::time_t t = std::mktime(&tm);
  // mktime rolls impossible days over: 31 April becomes 1 May, so tm_mday comes back as 1 and the
  // text is refused.
  if (t == static_cast<std::time_t>(-1) || tm.tm_mday != d) return std::nullopt;
  return t;
}

// Blocks until the server stops. The options are checked before the port is opened, and each
// failure on the way returns kNotStarted with a text for the user.
ServeResult RunServer(const ServerOptions& options, ViewProvider provider) {
  // The last colon splits, so "[::1]:8080" gives the host "[::1]", whose brackets come off below,
  // and the port "8080".
  const size_t colon = options.listen.rfind(':');
  if (colon == string::npos || colon == 0) {
    return NotStarted("--listen wants ADDR:PORT, not " + options.listen);
  }
  string host = options.listen.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  const string port_text = options.listen.substr(colon + 1);
  // The length test comes first and keeps std::stol in range. Port 0 passes: the system then picks
  // one, which is read back after the start.
  if (port_text.empty() || port_text.size() > 5 ||
      port_text.find_first_not_of("0123456789") != string::npos || std::stol(port_text) > 65535) {
    return NotStarted("--listen: bad port " + port_text);
  }
  const bool loopback = IsLoopback(host);
  // Either file alone turns HTTPS on, so that giving just one is an error and not a silent fall
  // back to plain HTTP.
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
  // Stays empty without a manager passcode file; the router then gets a null pointer and answers
  // "/manage" with 404.
  std::optional<ManagerPages> manager;
  if (!options.manager_passcode_file.empty()) {
    string error;
    std::optional<Passcode> passcode =
        Passcode::FromPrivateFile(options.manager_passcode_file, error);
    if (!passcode) return NotStarted(error);
    manager.emplace(ManagerSettings{options.pool_dir, *passcode, options.log});
  }

  // The option items point into these strings, so they stay in this scope for as long as the
  // daemon runs.
  string cert, key;
  if (https && (!ReadWhole(options.cert_file, cert) || !ReadWhole(options.key_file, key))) {
    return NotStarted("the certificate or key does not load");
  }
  if (!https && !loopback) {
    log("warning: plain HTTP beyond loopback: the passcode and the brackets cross the network in "
        "the clear; "
        "give --cert and --key for HTTPS");
  }
  sockaddr_storage addr{};
  if (!ResolveListen(host, port_text, addr))
    return NotStarted("cannot listen on " + options.listen);

  std::vector<string> names = HostCheck::MachineNames(host);
  names.insert(names.end(), options.hosts.begin(), options.hosts.end());
  const HostCheck hosts(std::move(names));
  GuessThrottle guesses;
  // What a server killed earlier left aside goes first.
  for (const string& line : CleanWebLeftovers(options.pool_dir)) log(line);
  LinkStore links(options.pool_dir);
  FormFlow form(std::move(form_settings), links);
  OutlookOptions what_if_run;
  what_if_run.threads = options.outlook_threads;
  WhatIfPages what_if(options.pool_dir, what_if_run);
  // The router holds references and pointers to the objects above it and the daemon one to the
  // router, so the order of these declarations matters.
  Router router(std::move(provider), form, hosts, guesses, options.log,
                manager ? &*manager : nullptr, &what_if);
  Daemon daemon(router, https);

  unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_USE_ITC;
  if (addr.ss_family == AF_INET6) flags |= MHD_USE_IPv6;
  if (https) flags |= MHD_USE_TLS;
  // Each item has an integer and a pointer; the two notify options put the callback in the first
  // and its cls argument in the second.
  std::vector<MHD_OptionItem> items = {
      {MHD_OPTION_SOCK_ADDR, 0, &addr},
      {MHD_OPTION_LISTENING_ADDRESS_REUSE, 1, nullptr},
      {MHD_OPTION_LISTEN_BACKLOG_SIZE, 1024, nullptr},
      {MHD_OPTION_THREAD_POOL_SIZE, std::max(1, options.threads), nullptr},
      {MHD_OPTION_CONNECTION_LIMIT, kConnections, nullptr},
      {MHD_OPTION_PER_IP_CONNECTION_LIMIT, kConnectionsPerAddress, nullptr},
      {MHD_OPTION_CONNECTION_TIMEOUT, kIdleSeconds, nullptr},
      // The request's line and headers, the buffer that reads them and the
      // answer's headers share this; headers beyond it are answered 431 by
      // the library.
      {MHD_OPTION_CONNECTION_MEMORY_LIMIT, static_cast<intptr_t>(kMaxHeaderBytes + 8 * 1024),
       nullptr},
      {MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(&Daemon::Completed), &daemon},
      {MHD_OPTION_NOTIFY_CONNECTION, reinterpret_cast<intptr_t>(&Daemon::Notify), &daemon},
  };
  if (https) {
    items.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, cert.data()});
    items.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, key.data()});
  }
  // The array needs its own end mark, apart from the one that ends the argument list of
  // MHD_start_daemon.
  items.push_back({MHD_OPTION_END, 0, nullptr});
  MHD_Daemon* mhd = MHD_start_daemon(flags, 0, nullptr, nullptr, &Daemon::Access, &daemon,
                                     MHD_OPTION_ARRAY, items.data(), MHD_OPTION_END);
  if (!mhd) {
    return NotStarted(https ? "cannot listen on " + options.listen +
                                  " (or the certificate or key does not load)"
                            : "cannot listen on " + options.listen);
  }
  // Asks for the port really bound, which differs from the text when that was 0.
  const MHD_DaemonInfo* bound = MHD_get_daemon_info(mhd, MHD_DAEMON_INFO_BIND_PORT);
  const int port = bound ? bound->port : std::stoi(port_text);
  log(string("serving the pool on ") + (https ? "https://" : "http://") +
      (host.find(':') != string::npos ? "[" + host + "]" : host) + ":" + std::to_string(port) +
      "/");

  struct sigaction old_int {
  }, old_term{};
  if (options.handle_signals) {
    // Cleared before the handlers go in, so a signal seen by an earlier run does not end this one
    // at once.
    g_signalled = 0;
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, &old_int);
    sigaction(SIGTERM, &sa, &old_term);
  }
  std::mutex stop_mutex;
  std::condition_variable stop_wake;
  bool stopped = false;
  // Captures locals by reference: whoever receives it through on_ready must not call it after
  // RunServer has returned.
  auto stop = [&] {
    std::lock_guard<std::mutex> lock(stop_mutex);
    stopped = true;
    stop_wake.notify_all();
  };
  // Called without stop_mutex held, so the callback may call stop itself; the loop below then ends
  // before its first wait.
  if (options.on_ready) options.on_ready(port, stop);
  // The deadlines are checked four times a second; a signal is seen as soon.
  {
    std::unique_lock<std::mutex> lock(stop_mutex);
    while (!stopped && !(options.handle_signals && g_signalled)) {
      // The handler cannot wake a condition variable, so the wait is timed and the flag is tested
      // on each round.
      stop_wake.wait_for(lock, std::chrono::milliseconds(250));
      // Released during the deadline check so that stop need not wait for it; the loop tests
      // stopped again under the lock.
      lock.unlock();
      daemon.EnforceDeadlines();
      lock.lock();
    }
  }
  // Ends the library's threads first: after this no callback can reach the daemon, the router or
  // the form, which are destroyed on return.
  MHD_stop_daemon(mhd);
  if (!options.handle_signals) return {};
  // Puts back the handlers the process had before the server ran.
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGTERM, &old_term, nullptr);
  return ServeResult{g_signalled ? ServeResult::Status::kSignalled : ServeResult::Status::kStopped,
                     ""};
}

}  // namespace web
