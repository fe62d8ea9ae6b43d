// manager_pages.h: the pool manager's own pages, "/manage" and below: the
// results recorded game by game and corrected, the .PIX files that wait for
// option F added, the entries listed and removed. Each change is the pool
// core's, with the review `tournix-pool result` and `entry` print
// (record_result.h, result_correction.h, result_review.h, pix_waiting.h,
// entry_review.h), written through the pool's write path (pool_write.h).
//
// Who may: a request over HTTPS, or from the server's own machine (a
// loopback address); any other is answered 403. The manager logs in with
// the manager's passcode (compared in constant time, tries slowed per
// address through a GuessThrottle of its own and a burst of refusals
// logged); a session is then a random token in a cookie (HttpOnly,
// SameSite=Strict, Secure over HTTPS, for kManagerSessionSeconds), of which
// the server keeps only the hash. Every change is a POST that carries the
// page's token, which only the session's own pages hold, from a page of
// this site (its Origin, or its Referer when it has none); anything else
// changes nothing (403). Every change is answered by a 303 to the page that
// says what it did (Post/Redirect/Get). A correction, an undo, an import and
// a removal show their review on a page of their own first, and are made
// only while the pool would still change as shown.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "web/limits.h"
#include "web/pool_view.h"
#include "web/router.h"
#include "web/tickets.h"
#include "web/tokens.h"

namespace web {

// How long a login lasts, and how many may be open at once (the oldest goes).
constexpr int kManagerSessionSeconds = 8 * 60 * 60;
constexpr size_t kManagerSessions = 16;
// The session's cookie.
constexpr const char* kManagerCookie = "tournix_manager";

struct ManagerSettings {
  std::string pool_dir;  // the pool the pages change
  Passcode passcode;     // the manager's
  // Messages for the manager's log (refused passcode tries); never a passcode.
  std::function<void(const std::string&)> log;
};

// Thread-safe.
class ManagerPages {
 public:
  explicit ManagerPages(ManagerSettings settings);
  // The answer to a request whose path is "/manage" or below it; `view`
  // gives the site's title.
  HttpResponse Answer(const HttpRequest& request, const PoolView& view);

 private:
  using Clock = std::chrono::steady_clock;
  // What the last change did, shown once by the next page.
  struct Notice {
    std::string title;
    std::vector<std::string> lines;
    bool warn = false;
  };
  struct Session {
    Digest hash;  // of the cookie's token
    Clock::time_point expires;
    Notice notice;
  };

  // The session of the request's cookie, or null; the mutex is held by the caller.
  Session* SessionOf(const HttpRequest& request);
  std::string CookieToken(const HttpRequest& request) const;
  HttpResponse Login(const HttpRequest& request);
  HttpResponse Logout(const HttpRequest& request);
  HttpResponse Change(const HttpRequest& request, const std::string& what, Notice& notice);
  HttpResponse Show(const HttpRequest& request, const PoolView& view, const std::string& what,
                    const std::string& page_token, Notice notice);

  ManagerSettings settings_;
  GuessThrottle guesses_;
  std::mutex mutex_;
  std::vector<Session> sessions_;
};

// The page token of the session whose cookie holds `session_token`: what
// every change's POST must carry (derived, so nothing more is kept).
std::string ManagerPageToken(const std::string& session_token);

}  // namespace web
