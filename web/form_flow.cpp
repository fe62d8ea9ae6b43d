#include "web/form_flow.h"

#include <sys/stat.h>

#include <algorithm>

#include "platform/clock.h"
#include "web/pages.h"
#include "web/pix_file.h"

namespace web {
namespace {

using std::string;

// The form's own pages sit at the top; a private link's one folder down.
const PageContext kAtTop{"", true};
const PageContext kInMine{"../", true};

Reply Page(string html, int status = 200) { return Reply{status, std::move(html), ""}; }

}  // namespace

FormFlow::FormFlow(FormSettings settings, TicketStore& tickets, LinkStore& links)
    : settings_(std::move(settings)), tickets_(tickets), links_(links) {}

string FormFlow::ClosedReason(const PoolView& view) const {
  if (view.field.size() != static_cast<size_t>(kTeams)) {
    return "The pool has no field yet" +
           (view.field_reason.empty() ? string(".") : ": " + view.field_reason);
  }
  if (view.Round1Decided())
    return view.results_through >= 1 ? "Entries closed when the first round got its results."
                                     : "Entries closed when the first game's result was recorded.";
  if (settings_.close_at && std::time(nullptr) >= *settings_.close_at) {
    std::tm tm{};
    localtime_r(&*settings_.close_at, &tm);
    char buf[80];
    std::strftime(buf, sizeof buf, "Entries closed on %Y-%m-%d at %H:%M (%Z).", &tm);
    return buf;
  }
  return "";
}

string FormFlow::CloseText() const {
  if (!settings_.close_at) return "";
  std::tm tm{};
  localtime_r(&*settings_.close_at, &tm);
  char buf[96];
  std::strftime(buf, sizeof buf,
                "Entries close on %Y-%m-%d at %H:%M (%Z), or when the first round has results.",
                &tm);
  return buf;
}

bool FormFlow::FileThere(const string& file) const {
  struct stat st;
  return stat((settings_.pool_dir + "/" + file).c_str(), &st) == 0;
}

Reply FormFlow::Start(const PoolView& view) const {
  if (string why = ClosedReason(view); !why.empty()) return Page(ClosedPage(view, why, kAtTop));
  FormState form;
  form.ask_passcode = settings_.passcode.has_value();
  form.closes = CloseText();
  return Page(FormPage(view, form, kAtTop));
}

Reply FormFlow::Submit(const PoolView& view, const FormValues& fields) {
  if (string why = ClosedReason(view); !why.empty()) return Page(ClosedPage(view, why, kAtTop));
  auto get = [&](const string& k) {
    auto it = fields.find(k);
    return it == fields.end() ? string() : it->second;
  };
  FormState form;
  form.closes = CloseText();
  form.name = get("name");
  form.tiebreaker = get("tiebreaker");
  string stage_text = get("stage");
  int stage = stage_text.size() == 1 && stage_text[0] >= '0' && stage_text[0] <= '7'
                  ? stage_text[0] - '0'
                  : 0;

  std::optional<SubmittedBracket> replacing;
  if (string token = get("replace"); !token.empty()) {
    replacing = links_.Find(token);
    if (!replacing)
      return Page(
          MessagePage("Link not known", "This private link is not known to the server.", kAtTop));
    form.replace = token;
  }

  std::vector<FieldError> errors = CheckDetails(form.name, form.tiebreaker);
  if (settings_.passcode) {
    string ticket = get("ticket");
    if (tickets_.Valid(ticket)) {
      form.ticket = ticket;
    } else if (stage == 0 && !get("passcode").empty() &&
               settings_.passcode->Matches(get("passcode"))) {
      if (errors.empty()) form.ticket = tickets_.Issue();
    } else {
      errors.push_back({"passcode", get("passcode").empty() && stage == 0
                                        ? "Enter the pool passcode"
                                        : "The passcode is not right"});
    }
    form.ask_passcode = form.ticket.empty();
  }
  PickCheck picks = CheckPicks(fields, stage >= 1 && stage <= kRounds ? stage
                                       : stage > kRounds              ? kRounds
                                                                      : 0);
  form.bracket = picks.bracket;
  if (!errors.empty()) {
    form.step = 0;
    form.errors = errors;
    return Page(FormPage(view, form, kAtTop));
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
    return Save(view, form, replacing);
  } else {
    form.step = kRounds + 1;
  }
  return Page(FormPage(view, form, kAtTop));
}

Reply FormFlow::Save(const PoolView& view, const FormState& form,
                     const std::optional<SubmittedBracket>& replacing) {
  const string bytes =
      PixBytes(PlayerLine(form.name, form.tiebreaker), PickNames(form.bracket, view.field));
  PlaceResult placed = replacing
                           ? ReplacePixFile(settings_.pool_dir, replacing->file, bytes, GetTime())
                           : PlaceNewPixFile(settings_.pool_dir, bytes, GetTime());
  if (placed.error == "imported") {
    return Page(MessagePage("Already added",
                            "The pool manager has already added your bracket to the pool, so it "
                            "can no longer be replaced.",
                            kAtTop));
  }
  if (!placed.error.empty()) {
    if (settings_.log) settings_.log("could not save a bracket: " + placed.error);
    return Page(MessagePage("Not saved",
                            "The server could not save your bracket. Please tell the pool manager.",
                            kAtTop),
                500);
  }
  const SubmittedBracket saved{placed.name, form.name, form.tiebreaker, form.bracket};
  string token = form.replace;
  if (replacing)
    links_.Replace(token, saved);
  else
    token = links_.Add(saved);
  return Reply{303, "", "mine/" + token};
}

Reply FormFlow::ShowLink(const PoolView& view, const string& token) {
  std::optional<SubmittedBracket> s = links_.Find(token);
  if (!s) {
    return Page(
        MessagePage(
            "Link not known",
            "This private link is not known to the server (links end when the server restarts).",
            kInMine),
        404);
  }
  Receipt r;
  r.player_line = PlayerLine(s->name, s->tiebreaker);
  r.picks = PickNames(s->bracket, view.field);
  r.file = s->file;
  r.private_link = "mine/" + token;
  r.closes = CloseText();
  const bool there = FileThere(s->file);
  const string closed = ClosedReason(view);
  r.can_replace = there && closed.empty();
  if (!there)
    r.note = "The pool manager has added this bracket to the pool; it can no longer be replaced.";
  else if (!closed.empty())
    r.note = closed;
  return Page(ReceiptPage(view, r, kInMine));
}

Reply FormFlow::ReopenLink(const PoolView& view, const string& token) {
  std::optional<SubmittedBracket> s = links_.Find(token);
  if (!s) return ShowLink(view, token);
  if (string why = ClosedReason(view); !why.empty()) return Page(ClosedPage(view, why, kInMine));
  if (!FileThere(s->file)) return ShowLink(view, token);
  FormState form;
  form.name = s->name;
  form.tiebreaker = s->tiebreaker;
  form.bracket = s->bracket;
  form.replace = token;
  form.ask_passcode = settings_.passcode.has_value();
  form.closes = CloseText();
  return Page(FormPage(view, form, kInMine));
}

}  // namespace web
