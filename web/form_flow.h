// form_flow.h: the entry form's steps, from the fields of a request to the
// page to show or the redirect to make. No HTTP here: the router (router.h)
// hands in the fields and sends the reply.
//
// Step 0 asks for the name and tiebreaker (and the passcode, when the site has
// one), steps 1 to 6 for a round each, step 7 shows the whole bracket with the
// button that sends it. Every POST is answered by a 303 to the GET that shows
// the step it led to ("enter/TOKEN?step=N"), the form kept meanwhile as a
// draft under its token (drafts.h), so Back and reload never send anything
// again. A bracket sent becomes a new .PIX file, and the browser goes to its
// private link, "mine/TOKEN": the receipt, from which the bracket can be
// replaced while entries are open and option F has not taken the file; a
// second Send of the same form goes there too and makes nothing. A Send whose
// player line is in the pool already (an entry or a waiting .PIX file has
// it) is asked first whether to send anyway. Entries
// close at `close_at` or once round 1 has its results.
#pragma once

#include <array>
#include <ctime>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "web/drafts.h"
#include "web/entry_form.h"
#include "web/link_store.h"
#include "web/pool_view.h"
#include "web/tickets.h"

namespace web {

// What to send back: a page, or a redirect. Every page of the form is
// private (never cached).
struct Reply {
  int status = 200;
  std::string html;      // the page
  std::string location;  // when not empty: a 303 to this address, relative to the page
};

struct FormSettings {
  std::string pool_dir;                 // new .PIX files go here
  std::optional<std::time_t> close_at;  // entries close then
  std::optional<Passcode> passcode;     // none: the form asks for none
  // Messages for the manager (a bracket that could not be saved).
  std::function<void(const std::string&)> log;
};

// Thread-safe as its stores are.
class FormFlow {
 public:
  FormFlow(FormSettings settings, LinkStore& links);

  // GET /enter: step 0 of a new form, or why entries are closed.
  Reply Start(const PoolView& view) const;
  // POST /enter: step 0 of a new form sent: a new draft, and the redirect to
  // the step its fields lead to. `client` is the address of the request,
  // which the drafts are counted against (drafts.h), here and below.
  Reply Begin(const PoolView& view, const FormValues& fields, const std::string& client);
  // GET /enter/TOKEN?step=N: step N of the draft, or the nearest earlier one
  // its fields allow (404 when the draft is not known).
  Reply ShowStep(const PoolView& view, const std::string& token, const std::string& step);
  // POST /enter/TOKEN, with the first value of each field: the redirect to
  // the step the fields lead to (back to the first one with errors), or, once
  // step 7 is sent whole, the new .PIX file (or the bracket behind the link
  // replaced) and the redirect to the private link; the receipt again when
  // this form was sent before.
  Reply Submit(const PoolView& view, const std::string& token, const FormValues& fields,
               const std::string& client);
  // GET /mine/TOKEN: the receipt of the bracket behind `token` (404 when not
  // known); `site` is the site's address ("http://host:port/"), for the link
  // to copy.
  Reply ShowLink(const PoolView& view, const std::string& token, const std::string& site);
  // POST /mine/TOKEN: the draft set to that bracket, to replace it, and the
  // redirect to its first step; the receipt when it can no longer be replaced.
  Reply ReopenLink(const PoolView& view, const std::string& token, const std::string& client);

 private:
  std::string ClosedReason(const PoolView& view) const;
  std::string CloseText() const;
  bool InPool(const PoolView& view, const std::string& token, const Draft& draft);
  Reply Apply(const PoolView& view, const std::string& token, Draft draft, const FormValues& fields,
              const std::string& here, const std::string& client);
  std::string Save(const PoolView& view, const std::string& token, const Draft& draft);

  std::mutex& LockOf(const std::string& token);

  FormSettings settings_;
  LinkStore& links_;
  DraftStore drafts_;
  // The steps of one form one at a time, so a form is sent once.
  std::array<std::mutex, 64> form_mutexes_;
};

}  // namespace web
