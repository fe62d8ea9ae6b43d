// form_flow.h: the entry form's steps, from the fields of a request to the
// page to show or the redirect to make. No HTTP here: the router (router.h)
// hands in the fields and sends the reply.
//
// Step 0 asks for the name and tiebreaker (and the passcode, when the site has
// one), steps 1 to 6 for a round each, step 7 shows the whole bracket with the
// button that sends it. A bracket sent becomes a new .PIX file, and the
// browser goes to its private link, "mine/TOKEN": the receipt, from which the
// bracket can be replaced while entries are open and option F has not taken
// the file. Entries close at `close_at` or once round 1 has its results.
#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "web/entry_form.h"
#include "web/link_store.h"
#include "web/pool_view.h"
#include "web/tickets.h"

namespace web {

struct FormState;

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
  FormFlow(FormSettings settings, TicketStore& tickets, LinkStore& links);

  // GET /enter: step 0, or why entries are closed.
  Reply Start(const PoolView& view) const;
  // POST /enter, with the first value of each field: the step the fields
  // lead to (back to the first one with errors), or, once step 7 is sent
  // whole, the new .PIX file (or the one behind the "replace" token replaced)
  // and the redirect to its private link.
  Reply Submit(const PoolView& view, const FormValues& fields);
  // GET /mine/TOKEN: the receipt of the bracket behind `token` (404 when not
  // known).
  Reply ShowLink(const PoolView& view, const std::string& token);
  // POST /mine/TOKEN: the form filled with that bracket, to replace it; the
  // receipt when it can no longer be replaced.
  Reply ReopenLink(const PoolView& view, const std::string& token);

 private:
  std::string ClosedReason(const PoolView& view) const;
  std::string CloseText() const;
  bool FileThere(const std::string& file) const;
  Reply Save(const PoolView& view, const FormState& form,
             const std::optional<SubmittedBracket>& replacing);

  FormSettings settings_;
  TicketStore& tickets_;
  LinkStore& links_;
};

}  // namespace web
