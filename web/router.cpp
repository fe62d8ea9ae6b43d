#include "web/router.h"

#include <httplib.h>

#include <memory>

#include "web/pages.h"

namespace web {
namespace {

using std::string;

void Send(httplib::Response& res, const string& html, bool private_page) {
  res.set_header(
      "Content-Security-Policy",
      "default-src 'none'; style-src 'unsafe-inline'; script-src 'unsafe-inline'; img-src data:; "
      "form-action 'self'; base-uri 'none'; frame-ancestors 'none'");
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_header("Referrer-Policy", "no-referrer");
  res.set_header("Cache-Control", private_page ? "no-store" : "no-cache");
  res.set_content(html, "text/html; charset=utf-8");
}

void SendReply(httplib::Response& res, const Reply& reply) {
  if (!reply.location.empty()) {
    res.status = 303;
    res.set_header("Location", reply.location);
    res.set_header("Cache-Control", "no-store");
    res.set_header("Referrer-Policy", "no-referrer");
    return;
  }
  // A page of 200 leaves the status unset, for the library to choose as for
  // every other page.
  if (reply.status != 200) res.status = reply.status;
  Send(res, reply.html, true);
}

void NotFound(httplib::Response& res) {
  res.status = 404;
  Send(res,
       MessagePage("Page not found", "There is no page at this address.", PageContext{"/", true}),
       false);
}

// The first value of each name.
FormValues Fields(const httplib::Request& req) {
  FormValues values;
  for (const auto& [k, v] : req.params) values.emplace(k, v);
  return values;
}

// "http://HOST/" from the request's Host, for a link to copy whole; empty
// when the Host is not a plain host name or address with a port.
string SiteAddress(const httplib::Request& req) {
  const string host = req.get_header_value("Host");
  if (host.empty() || host.size() > 255 ||
      host.find_first_not_of(
          "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-:[]") != string::npos)
    return "";
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
  const bool https = req.ssl != nullptr;
#else
  const bool https = false;
#endif
  return (https ? "https://" : "http://") + host + "/";
}

}  // namespace

void InstallRoutes(httplib::Server& server, ViewProvider provider, FormFlow& form) {
  auto view = [provider = std::move(provider)]() -> std::shared_ptr<const PoolView> {
    std::shared_ptr<const PoolView> v = provider ? provider() : nullptr;
    if (!v) {
      auto empty = std::make_shared<PoolView>();
      empty->field_reason = "The pool could not be read.";
      empty->standings_reason = "The pool could not be read.";
      return empty;
    }
    return v;
  };
  const PageContext top{"", true};
  auto page = [view, top](std::function<string(const PoolView&, const PageContext&)> render) {
    return [view, top, render](const httplib::Request&, httplib::Response& res) {
      Send(res, render(*view(), top), false);
    };
  };
  server.Get("/", page(StandingsPage));
  server.Get("/index.html", page(StandingsPage));
  server.Get("/results.html", page(ResultsPage));
  server.Get("/entries.html", page(EntriesPage));
  server.Get("/outlook.html", page(OutlookPage));
  server.Get(R"(/entry-(\d{1,7})\.html)",
             [view, top](const httplib::Request& req, httplib::Response& res) {
               auto v = view();
               long n = std::stol(req.matches[1]);
               if (n < 1 || n > static_cast<long>(v->entries.size())) return NotFound(res);
               Send(res, EntryPage(*v, static_cast<int>(n - 1), top), false);
             });
  server.Get("/enter", [view, &form](const httplib::Request&, httplib::Response& res) {
    SendReply(res, form.Start(*view()));
  });
  server.Post("/enter", [view, &form](const httplib::Request& req, httplib::Response& res) {
    auto v = view();
    SendReply(res, form.Begin(*v, Fields(req)));
  });
  server.Get(R"(/enter/([0-9a-f]{64}))",
             [view, &form](const httplib::Request& req, httplib::Response& res) {
               SendReply(res, form.ShowStep(*view(), req.matches[1], req.get_param_value("step")));
             });
  server.Post(R"(/enter/([0-9a-f]{64}))",
              [view, &form](const httplib::Request& req, httplib::Response& res) {
                auto v = view();
                SendReply(res, form.Submit(*v, req.matches[1], Fields(req)));
              });
  server.Get(R"(/mine/([0-9a-f]{64}))",
             [view, &form](const httplib::Request& req, httplib::Response& res) {
               SendReply(res, form.ShowLink(*view(), req.matches[1], SiteAddress(req)));
             });
  server.Post(R"(/mine/([0-9a-f]{64}))",
              [view, &form](const httplib::Request& req, httplib::Response& res) {
                SendReply(res, form.ReopenLink(*view(), req.matches[1]));
              });
  server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return;
    string title = res.status == 404 ? "Page not found" : "Request refused";
    string text = res.status == 413 ? "The form sent was too large."
                                    : "The address or the request was not understood.";
    if (res.status >= 500)
      title = "Something went wrong", text = "The server could not answer; try again.";
    res.set_content(MessagePage(title, text, PageContext{"/", true}), "text/html; charset=utf-8");
  });
  server.set_exception_handler([](const httplib::Request&, httplib::Response& res,
                                  std::exception_ptr) {
    res.status = 500;
    res.set_content(MessagePage("Something went wrong", "The server could not answer; try again.",
                                PageContext{"/", true}),
                    "text/html; charset=utf-8");
  });
}

}  // namespace web
