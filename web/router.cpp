/*
 * Maps a request's method and path to a page, a step of the entry form or a refusal, and puts the
 * same set of headers on the answers it builds. Answer wraps Route to turn exceptions into a 500;
 * Route checks the Host and the method first, then tries fixed pages, the manager's pages,
 * what-if, numbered pages and the token paths, in that order. The branches that return early
 * decide what the later ones may assume about the method. Each page is rendered from a view
 * fetched for that request, so the router itself keeps no page state.
 */
#include "web/router.h"

#include <memory>
#include <regex>

#include "web/endings_page.h"
#include "web/manager_pages.h"
#include "web/pages.h"

namespace web {
namespace {

using std::string;

// On every answer, pages, redirects and refusals alike.
void SecurityHeaders(HttpResponse& res, bool private_page) {
  // Whatever is not listed is blocked by default-src: a page that wants a script file, a font or
  // an image by URL will not get it until this policy names it.
  res.headers.emplace_back(
      "Content-Security-Policy",
      "default-src 'none'; style-src 'unsafe-inline'; script-src 'unsafe-inline'; img-src data:; "
      "form-action 'self'; base-uri 'none'; frame-ancestors 'none'");
  res.headers.emplace_back("X-Content-Type-Options", "nosniff");
  res.headers.emplace_back("Referrer-Policy", "no-referrer");
  // no-cache lets a browser keep a page but ask again before showing it; no-store forbids keeping
  // it at all.
  res.headers.emplace_back("Cache-Control", private_page ? "no-store" : "no-cache");
}

HttpResponse Page(int status, string html, bool private_page) {
  return PageResponse(status, std::move(html), private_page);
}

HttpResponse FromReply(const Reply& reply) {
  // A location wins: the reply's status and html are then ignored.
  if (!reply.location.empty()) return SeeOther(reply.location);
  return Page(reply.status, reply.html, true);
}

// These give the table in Route functions of one type; the pages they call also take a page
// number, and default arguments do not carry over to a function pointer.
string Standings(const PoolView& view, const PageContext& ctx) { return StandingsPage(view, ctx); }
string Entries(const PoolView& view, const PageContext& ctx) { return EntriesPage(view, ctx); }
string Chances(const PoolView& view, const PageContext& ctx) { return OutlookPage(view, ctx); }

HttpResponse NotFound() {
  return Page(
      404,
      MessagePage("Page not found", "There is no page at this address.", PageContext{"/", true}),
      false);
}

// "http://HOST/" from the request's Host (which the Host check accepted),
// for a link to copy whole; empty when the Host is not a plain host name or
// address with a port.
string SiteAddress(const HttpRequest& req) {
  const string& host = req.host;
  if (host.empty() || host.size() > 255 ||
      host.find_first_not_of(
          "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-:[]") != string::npos)
    return "";
  return (req.https ? "https://" : "http://") + host + "/";
}

}  // namespace

HttpResponse PageResponse(int status, string html, bool private_page) {
  HttpResponse res;
  res.status = status;
  res.body = std::move(html);
  res.headers.emplace_back("Content-Type", "text/html; charset=utf-8");
  SecurityHeaders(res, private_page);
  return res;
}

// A 303 makes the browser fetch the location with GET, so reloading the page it lands on does not
// send the form again.
HttpResponse SeeOther(const string& location) {
  HttpResponse res;
  res.status = 303;
  res.headers.emplace_back("Location", location);
  SecurityHeaders(res, true);
  return res;
}

HttpResponse ErrorResponse(int status) {
  string title = status == 404 ? "Page not found" : "Request refused";
  string text = "The address or the request was not understood.";
  switch (status) {
    case 413: text = "The form sent was too large."; break;
    case 431: text = "The request's headers were too large."; break;
    case 421: text = "This server does not answer to that name."; break;
    case 429:
      title = "Too many tries";
      text = "Too many passcode tries from your address; wait a minute and try again.";
      break;
    case 503: text = "The server is busy; try again in a moment."; break;
    default: break;
  }
  // Every 5xx but 503 gets this one text, so nothing about the failure itself reaches the page.
  if (status >= 500 && status != 503)
    title = "Something went wrong", text = "The server could not answer; try again.";
  HttpResponse res = Page(status, MessagePage(title, text, PageContext{"/", true}), true);
  if (status == 429) res.headers.emplace_back("Retry-After", std::to_string(kGuessRefillSeconds));
  return res;
}

Router::Router(ViewProvider provider, FormFlow& form, const HostCheck& hosts,
               GuessThrottle& guesses, std::function<void(const std::string&)> log,
               ManagerPages* manager, WhatIfPages* what_if)
    : provider_(std::move(provider)),
      form_(form),
      hosts_(hosts),
      guesses_(guesses),
      log_(std::move(log)),
      manager_(manager),
      what_if_(what_if) {}

// Never returns null, which lets Route dereference the result directly; the stand-by view carries
// its reason in place of entries and standings.
std::shared_ptr<const PoolView> Router::View() const {
  std::shared_ptr<const PoolView> v = provider_ ? provider_() : nullptr;
  if (!v) {
    auto empty = std::make_shared<PoolView>();
    empty->field_reason = "The pool could not be read.";
    empty->standings_reason = "The pool could not be read.";
    return empty;
  }
  return v;
}

HttpResponse Router::Answer(const HttpRequest& request) const {
  try {
    return Route(request);
  } catch (...) {
    return ErrorResponse(500);
  }
}

HttpResponse Router::Route(const HttpRequest& req) const {
  // Comes before any routing, so a request under a refused name reaches no page and no form: 400
  // when it has no Host, 421 when the name is not accepted.
  if (!hosts_.Allows(req.host)) return ErrorResponse(req.host.empty() ? 400 : 421);
  // HEAD takes the same path as GET and its page is built in full.
  const bool get = req.method == "GET" || req.method == "HEAD";
  if (!get && req.method != "POST") return ErrorResponse(400);
  const PageContext top{"", true};
  using Render = string (*)(const PoolView&, const PageContext&);
  static const std::pair<const char*, Render> kPages[] = {
      {"/", Standings},
      {"/index.html", Standings},
      {"/by-score.html", StandingsByScorePage},
      {"/results.html", ResultsPage},
      {"/entries.html", Entries},
      {"/outlook.html", Chances},
      {"/endings.html", EndingsPage},
  };
  // A POST to one of these paths matches nothing further down either and ends in the last 404.
  if (get) {
    for (const auto& [path, render] : kPages) {
      if (req.path == path) return Page(200, render(*View(), top), false);
    }
  }
  // The slash in the prefix keeps a path such as "/manager" out. Both GET and POST are passed on.
  if (req.path == "/manage" || req.path.rfind("/manage/", 0) == 0) {
    if (!manager_) return ErrorResponse(404);
    return manager_->Answer(req, *View());
  }
  if (get && what_if_ && req.path == string("/") + kWhatIfPage) {
    HttpResponse res = FromReply(what_if_->Answer(*View(), req.fields, req.client, top));
    if (res.status == 429 || res.status == 503)
      res.headers.emplace_back("Retry-After", "1");  // busy: its last one, or others, run
    return res;
  }
  // regex_match must cover the whole path, and seven digits at most keep std::stol within range.
  // The expressions are static, so they are compiled once.
  static const std::regex kEntry(R"(/entry-(\d{1,7})\.html)");
  static const std::regex kListPage(R"(/(index|by-score|entries|outlook)-(\d{1,7})\.html)");
  static const std::regex kStep(R"(/enter/([0-9a-f]{64}))");
  static const std::regex kMine(R"(/mine/([0-9a-f]{64}))");
  std::smatch m;
  if (get && std::regex_match(req.path, m, kEntry)) {
    auto v = View();
    // Addresses count from 1 and entries from 0: "/entry-12.html" shows index 11, and with 11
    // entries it is a 404.
    const long n = std::stol(m[1]);
    if (n < 1 || n > static_cast<long>(v->entries.size())) return NotFound();
    return Page(200, EntryPage(*v, static_cast<int>(n - 1), top), false);
  }
  if (get && std::regex_match(req.path, m, kListPage)) {
    auto v = View();
    const long n = std::stol(m[2]);
    const bool entries = m[1] == "entries", outlook = m[1] == "outlook";
    const size_t rows = entries   ? v->entries.size()
                        : outlook ? v->outlook.entries.size()
                                  : v->standings.size();
    // Page 1 lives only at the plain name, so "/entries-1.html" is a 404 while "/entries-2.html"
    // needs enough rows for a second page.
    if (n < 2 || n > ListPages(rows)) return NotFound();
    const int page = static_cast<int>(n);
    if (entries) return Page(200, EntriesPage(*v, top, page), false);
    if (outlook) return Page(200, OutlookPage(*v, top, page), false);
    return Page(
        200,
        StandingsPage(*v, top,
                      m[1] == "index" ? StandingsSort::kMaxPossible : StandingsSort::kScore, page),
        false);
  }
  const bool start = req.path == "/enter";
  // For "/enter" the regex is not run and m holds no token; m[1] is therefore read only when start
  // is false.
  if ((start || std::regex_match(req.path, m, kStep)) && !get) {
    // A passcode typed on a step is slowed before the form sees it.
    auto typed = req.fields.find("passcode");
    // A missing or empty passcode does not count as a try.
    if (typed != req.fields.end() && !typed->second.empty() &&
        !AllowGuess(guesses_, req.client, "passcode", log_))
      return ErrorResponse(429);
    auto v = View();
    return FromReply(start ? form_.Begin(*v, req.fields, req.client)
                           : form_.Submit(*v, m[1], req.fields, req.client));
  }
  // Only GET and HEAD get this far for "/enter" and its steps, as the branch above returned for
  // POST.
  if (start) return FromReply(form_.Start(*View()));
  if (std::regex_match(req.path, m, kStep)) {
    auto step = req.fields.find("step");
    return FromReply(form_.ShowStep(*View(), m[1], step == req.fields.end() ? "" : step->second));
  }
  if (std::regex_match(req.path, m, kMine)) {
    // The same address shows the link on GET and reopens it on POST.
    if (get) return FromReply(form_.ShowLink(*View(), m[1], SiteAddress(req)));
    return FromReply(form_.ReopenLink(*View(), m[1], req.client));
  }
  return ErrorResponse(404);
}

}  // namespace web
