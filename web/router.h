// router.h: the site's addresses: which page, or which step of the entry form
// (form_flow.h), answers each request, the headers every answer carries, and
// the pages of the requests that fail. No HTTP library here: the server
// (server.h) hands in a request already read whole and sends the answer.
//
// Public pages: "/" and the files of pages.h, each as the pool is now (a view
// whose pool could not be read when the provider gives none). Private pages,
// never cached: "/enter", the steps of a form "/enter/TOKEN?step=N" and
// "/mine/TOKEN". The pool manager's pages, "/manage" and below, are
// manager_pages.h's.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "web/form_flow.h"
#include "web/limits.h"
#include "web/server.h"
#include "web/what_if_page.h"

namespace web {

struct HttpRequest {
  std::string method;   // "GET", "HEAD", "POST", ...
  std::string path;     // without the query
  std::string host;     // the Host header; empty when none
  std::string client;   // the client's address
  bool https = false;   // received over TLS
  std::string cookie;   // the Cookie header; empty when none
  std::string origin;   // the Origin header; empty when none
  std::string referer;  // the Referer header; empty when none
  FormValues fields;    // the query's, then the form body's; the first value of each name
};

struct HttpResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

// A page (`private_page`: never cached), and a 303 to `location`, with the
// headers of every answer.
HttpResponse PageResponse(int status, std::string html, bool private_page);
HttpResponse SeeOther(const std::string& location);

// The answer of a request refused before any route (400, 404, 413, 421,
// 429, 431, 500, 503): a short page, with the headers of every answer.
HttpResponse ErrorResponse(int status);

class ManagerPages;

class Router {
 public:
  // `form`, `hosts` and `guesses` must outlive the router, and `manager` and
  // `what_if` when given; `log` takes the manager's messages (one line per
  // burst of refused passcode tries). Without `manager` the site has no
  // "/manage" pages; `what_if` answers "/what-if".
  Router(ViewProvider provider, FormFlow& form, const HostCheck& hosts, GuessThrottle& guesses,
         std::function<void(const std::string&)> log, ManagerPages* manager = nullptr,
         WhatIfPages* what_if = nullptr);
  // Never throws: a failure inside a page is a 500.
  HttpResponse Answer(const HttpRequest& request) const;

 private:
  HttpResponse Route(const HttpRequest& request) const;
  std::shared_ptr<const PoolView> View() const;

  ViewProvider provider_;
  FormFlow& form_;
  const HostCheck& hosts_;
  GuessThrottle& guesses_;
  std::function<void(const std::string&)> log_;
  ManagerPages* manager_;
  WhatIfPages* what_if_;
};

}  // namespace web
