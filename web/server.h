// server.h: the pool's web site over HTTP or HTTPS: the pages of pages.h from
// the PoolView a provider returns, and the entry form, which makes new .PIX
// files in the pool directory exactly as option C does.
//
// The server listens, bounds what a client may take (limits.h: headers,
// body, time, connections per address and in all), stops on a signal and
// hands each request, read whole, to the routes of router.h; the form's
// steps are form_flow.h, its drafts drafts.h, its passcode tickets.h, the
// private links link_store.h.
#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "web/pool_view.h"

namespace web {

// The pool as it is now; called once a request. May return the same object
// until the pool changes. Null: the pool could not be read at all.
using ViewProvider = std::function<std::shared_ptr<const PoolView>()>;

struct ServerOptions {
  std::string listen = "127.0.0.1:8080";  // ADDR:PORT; port 0 takes a free one
  std::string pool_dir = ".";             // new .PIX files go here
  std::string passcode_file;              // the entry form's passcode; required beyond loopback
  // The manager's passcode (readable by its owner alone): the manager's
  // pages of manager_pages.h; none, no such pages.
  std::string manager_passcode_file;
  std::string cert_file, key_file;      // both: HTTPS
  std::optional<std::time_t> close_at;  // entries close then (and once round 1 has results)
  // Host names the site answers to besides loopback, the addresses listened
  // on and the machine's own names (limits.h's HostCheck).
  std::vector<std::string> hosts;
  int threads = 4;             // event loops; each holds many connections
  int outlook_threads = 0;     // threads of a what-if page's computation (0: every core)
  bool handle_signals = true;  // SIGINT and SIGTERM stop the server
  // Messages for the manager (the address, warnings, refused passcode
  // tries); never a passcode.
  std::function<void(const std::string&)> log;
  // Called once listening, with the port and a function that stops the server.
  std::function<void(int port, std::function<void()> stop)> on_ready;
};

// What RunServer did.
struct ServeResult {
  enum class Status {
    kStopped,     // by the stop function of on_ready
    kSignalled,   // by SIGINT or SIGTERM
    kNotStarted,  // see error
  };
  Status status = Status::kStopped;
  // kNotStarted: why (a bad address, a passcode missing or unreadable, a
  // certificate that does not load), as one line for the manager.
  std::string error;
};

// Serves until SIGINT, SIGTERM or the stop function of on_ready.
ServeResult RunServer(const ServerOptions& options, ViewProvider provider);

// "2027-03-19 12:00" in the local time zone; none when malformed.
std::optional<std::time_t> ParseCloseTime(const std::string& text);

// Writes the pages (every page of the standings in both orders, of the
// brackets list and of the outlook, results) into `out_dir` as self-contained files
// with relative links, no form; with `entry_pages` a page per entry too,
// else each bracket is on the page of the brackets list that lists it.
// Returns an empty string or the error.
std::string WriteStaticPages(const PoolView& view, const std::string& out_dir, bool entry_pages);

}  // namespace web
