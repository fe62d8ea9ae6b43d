/*
 * Turns posted fields into a stored draft and a redirect, and draws the pages from the draft or
 * the private link. Begin and Submit both end in Apply, which checks all the fields anew, chooses
 * the next step and calls Save for a confirmed Send; ShowStep then shows what Apply stored.
 * ReopenLink goes the other way, from a saved file back to a draft under the same token. Submit
 * and ReopenLink hold the token's lock from their first read to the last store, and both have
 * ClosedReason asked before a draft or file changes.
 */
#include "web/form_flow.h"

#include <algorithm>

#include "platform/clock.h"
#include "web/pages.h"
#include "web/pix_file.h"

namespace web {
namespace {

using std::string;

// The form's first page sits at the top; a draft's steps and a private link's
// receipt one folder down.
const PageContext kAtTop{"", true};
const PageContext kOneDown{"../", true};

Reply Page(string html, int status = 200) { return Reply{status, std::move(html), ""}; }
Reply Redirect(string location) { return Reply{303, "", std::move(location)}; }

// The address of step `step` of the draft under `token`, from `root`.
string StepAddress(const string& root, const string& token, int step) {
  return root + kFormPage + "/" + token + "?step=" + std::to_string(step);
}
string ReceiptAddress(const string& root, const string& token) { return root + "mine/" + token; }

// A digit 0..7, or `fallback`.
int StepNumber(const string& text, int fallback) {
  // The text must be one character long, so "", "12" and "-1" all give the fallback.
  return text.size() == 1 && text[0] >= '0' && text[0] <= '7' ? text[0] - '0' : fallback;
}

// The rounds 1..n picked whole (a draft's bracket is always possible).
int WholeRounds(const PickedBracket& b) {
  for (int r = 1; r <= kRounds; ++r) {
    for (int g = 1; g <= GamesInRound(r); ++g) {
      // The first gap ends the count: a pick missing in round 3 gives 2, whatever later rounds
      // hold.
      if (b.at(r, g) < 0) return r - 1;
    }
  }
  return kRounds;
}

// A bracket's 64 lines (its bytes as PixBytes makes them): the player line,
// then the picks; nothing when the bytes are not such.
std::optional<std::vector<string>> BracketLines(const string& bytes) {
  std::vector<string> lines;
  for (size_t at = 0; at < bytes.size();) {
    const size_t end = bytes.find("\r\n", at);
    // The last line needs its line end too; a tail without one makes the bytes invalid.
    if (end == string::npos) return std::nullopt;
    lines.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  if (lines.size() != static_cast<size_t>(kPicks) + 1) return std::nullopt;
  return lines;
}

// The bracket of a link's file, or, once option F took it, of the entry of
// the pool with the same bytes (option F appends a file's lines as they are).
std::optional<string> BytesOfLink(const string& dir, const PoolView& view, const PixLink& link,
                                  bool& waiting) {
  std::optional<string> bytes = LinkedBytes(dir, link);
  // True only while the link's own file is there; a bracket found among the entries below can be
  // shown but not replaced.
  waiting = bytes.has_value();
  if (bytes) return bytes;
  for (const Entry& e : view.entries) {
    std::array<string, kPicks> picks;
    for (int i = 0; i < kPicks; ++i) picks[i] = e.picks[i];
    string entry = PixBytes(e.player, picks);
    // The link keeps a digest of the bytes, so each entry is turned back into file bytes and
    // compared by that.
    if (SameDigest(Sha256(entry), link.content)) return entry;
  }
  return std::nullopt;
}

// The same player line as an entry of the pool or a waiting .PIX file, as
// the pool's check compares them (exactly); `own` is the bracket's own
// waiting file when it replaces one, which does not count.
bool PlayerLineInPool(const PoolView& view, const string& player, const string* own) {
  for (const Entry& e : view.entries)
    if (e.player == player) return true;
  const long waiting = std::count(view.waiting.begin(), view.waiting.end(), player);
  // With "Pat [141]" waiting once and `own` the same line, 1 > 1 is false and nothing is asked; a
  // second such file gives 2 > 1. When the name was changed, `own` differs and a single match is
  // enough.
  return waiting > (own && *own == player ? 1 : 0);
}

}  // namespace

FormFlow::FormFlow(FormSettings settings, LinkStore& links)
    : settings_(std::move(settings)), links_(links) {}

// Empty means entries are open. The field is checked first, so code that runs after an empty
// answer can count on 64 teams in `view.field`.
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

// Nothing is stored here: the token and the draft are made when step 0 is posted.
Reply FormFlow::Start(const PoolView& view) const {
  if (string why = ClosedReason(view); !why.empty()) return Page(ClosedPage(view, why, kAtTop));
  FormState form;
  form.ask_passcode = settings_.passcode.has_value();
  form.closes = CloseText();
  return Page(FormPage(view, form, kAtTop));
}

Reply FormFlow::Begin(const PoolView& view, const FormValues& fields, const string& client) {
  if (!ClosedReason(view).empty()) return Redirect(kFormPage);
  Draft draft;
  // Without a passcode in the settings the draft counts as passed from the start.
  draft.passcode_ok = !settings_.passcode;
  // Copied here as well as in Apply, which reads them only at stage 0; a first post with a later
  // stage would otherwise lose them.
  if (auto it = fields.find("name"); it != fields.end()) draft.name = it->second;
  if (auto it = fields.find("tiebreaker"); it != fields.end()) draft.tiebreaker = it->second;
  // No lock is needed, as the browser learns the new token only from this reply.
  return Apply(view, NewToken(), draft, fields, kAtTop.root, client);
}

// One token maps to the same mutex each time. Two tokens may share one, which only makes one form
// wait for the other.
std::mutex& FormFlow::LockOf(const string& token) {
  return form_mutexes_[std::hash<string>{}(token) % form_mutexes_.size()];
}

Reply FormFlow::Submit(const PoolView& view, const string& token, const FormValues& fields,
                       const string& client) {
  // Held until Apply has stored the draft, so a second Send at the same moment waits and then
  // finds the draft marked as sent.
  std::lock_guard<std::mutex> lock(LockOf(token));
  std::optional<Draft> draft = drafts_.Find(token);
  // ShowStep answers this address with the 404 page.
  if (!draft) return Redirect(StepAddress(kOneDown.root, token, 0));
  return Apply(view, token, *draft, fields, kOneDown.root, client);
}

// `draft` is a copy: a return before Put leaves the stored draft as it was. The branches below are
// in order of weight: errors in the details, then "goto", then pick errors, then the next round to
// fill, then Send.
Reply FormFlow::Apply(const PoolView& view, const string& token, Draft draft,
                      const FormValues& fields, const string& root, const string& client) {
  auto get = [&](const string& k) {
    auto it = fields.find(k);
    return it == fields.end() ? string() : it->second;
  };
  if (!ClosedReason(view).empty()) return Redirect(StepAddress(root, token, draft.step));
  // Comes before any field is read, so a late post from an old page cannot alter a sent form.
  if (draft.sent) return Redirect(ReceiptAddress(root, token));
  const int stage = StepNumber(get("stage"), 0);
  if (stage == 0) {
    draft.name = get("name");
    draft.tiebreaker = get("tiebreaker");
  }
  // Checked at every stage, so a post that claims a later stage cannot skip the details.
  std::vector<FieldError> errors = CheckDetails(draft.name, draft.tiebreaker);
  if (settings_.passcode && !draft.passcode_ok) {
    const string typed = get("passcode");
    // The passcode is accepted from step 0 only; once it matched, the draft remembers it and later
    // pages need not carry it.
    if (stage == 0 && !typed.empty() && settings_.passcode->Matches(typed)) {
      draft.passcode_ok = true;
    } else {
      errors.push_back({"passcode", typed.empty() && stage == 0 ? "Enter the pool passcode"
                                                                : "The passcode is not right"});
    }
  }
  // The check page, stage 7, has no round of its own and is checked as round 6.
  const PickCheck picks = CheckPicks(fields, std::min(stage, kRounds));
  // The posted picks replace the whole bracket, so each page must carry the picks of the other
  // rounds too; one left out is lost.
  draft.bracket = picks.bracket;
  draft.errors.clear();
  const int go = StepNumber(get("goto"), -1);
  if (!errors.empty()) {
    draft.step = 0;
    draft.errors = errors;
  } else if (go >= 0 && go <= kRounds) {
    // Ahead of the pick errors, so a player can go back from a round that is not finished. A
    // "goto" of 7 is not taken here: the check page must be earned by the picks.
    draft.step = go;
  } else if (!picks.errors.empty()) {
    int first = kRounds;
    // The character after "p" is the round, a single digit as there are six rounds: "p3_7" gives
    // 3. With errors in rounds 2 and 3 the step is 2, and only round 2's errors are kept.
    for (const FieldError& e : picks.errors) first = std::min(first, e.field[1] - '0');
    draft.step = first;
    for (const FieldError& e : picks.errors) {
      if (e.field[1] - '0' == first) draft.errors.push_back(e);
    }
  } else if (picks.complete_rounds < kRounds) {
    draft.step = picks.complete_rounds + 1;
  } else if (stage == kRounds + 1 && (get("send") == "1" || get("send") == "2")) {
    draft.step = kRounds + 1;
    // A player line already in the pool is asked about first; "Send
    // anyway" sends 2.
    draft.already_in_pool = get("send") == "1" && InPool(view, token, draft);
    // An empty `why` means saved or not tried, so the branches below look at `already_in_pool` as
    // well.
    const string why = draft.already_in_pool ? "" : Save(view, token, draft);
    if (!why.empty()) {
      draft.errors = {{"send", why}};
    } else if (!draft.already_in_pool) {
      // Set only after Save succeeded; after a failure the form stays at the check page and can be
      // sent again.
      draft.sent = true;
      drafts_.Put(token, draft, client);
      return Redirect(ReceiptAddress(root, token));
    }
  } else {
    draft.step = kRounds + 1;
  }
  // Leaving the check page withdraws the question, so a changed name is compared afresh at the
  // next Send.
  if (draft.step != kRounds + 1) draft.already_in_pool = false;
  drafts_.Put(token, draft, client);
  return Redirect(StepAddress(root, token, draft.step));
}

bool FormFlow::InPool(const PoolView& view, const string& token, const Draft& draft) {
  std::optional<string> own;
  if (draft.replacing) {
    // The old player line is read from the file, since the draft may already hold a new name.
    if (std::optional<PixLink> link = links_.Find(token))
      if (std::optional<string> bytes = LinkedBytes(settings_.pool_dir, *link))
        if (auto lines = BracketLines(*bytes)) own = (*lines)[0];
  }
  return PlayerLineInPool(view, PlayerLine(draft.name, draft.tiebreaker), own ? &*own : nullptr);
}

// Returns an empty string when the bracket is saved, else the message for the player.
string FormFlow::Save(const PoolView& view, const string& token, const Draft& draft) {
  const string bytes =
      PixBytes(PlayerLine(draft.name, draft.tiebreaker), PickNames(draft.bracket, view.field));
  if (draft.replacing && !links_.Find(token))
    return "This private link is not known to the server.";
  // The name's length goes with the link, so that ReopenLink can split the player line again.
  PlaceResult placed = links_.Send(token, bytes, draft.name.size(), GetTime());
  if (placed.error == "imported") {
    return "The pool manager has already added your bracket to the pool, so it can no longer be "
           "replaced.";
  }
  if (!placed.error.empty()) {
    // The player gets a general message and the manager the cause. The test is needed because
    // calling an empty std::function throws.
    if (settings_.log) settings_.log("could not save a bracket: " + placed.error);
    return "The server could not save your bracket. Please tell the pool manager.";
  }
  return "";
}

Reply FormFlow::ShowStep(const PoolView& view, const string& token, const string& step_text) {
  std::optional<Draft> draft = drafts_.Find(token);
  if (!draft) {
    return Page(MessagePage("Form not known",
                            "This form is not known to the server: a form ends 12 hours after "
                            "its last step, or when the server restarts. Please start again.",
                            kOneDown),
                404);
  }
  if (string why = ClosedReason(view); !why.empty()) return Page(ClosedPage(view, why, kOneDown));
  if (draft->sent) return Page(SentPage(view, ReceiptAddress(kOneDown.root, token), kOneDown));
  FormState form;
  form.token = token;
  form.name = draft->name;
  form.tiebreaker = draft->tiebreaker;
  form.bracket = draft->bracket;
  form.replacing = draft->replacing;
  form.already_in_pool = draft->already_in_pool;
  form.closes = CloseText();
  form.ask_passcode = settings_.passcode && !draft->passcode_ok;
  const bool details_ok =
      !form.ask_passcode && CheckDetails(draft->name, draft->tiebreaker).empty();
  const int whole = WholeRounds(draft->bracket);
  // Two whole rounds allow step 3, all six allow step 7. So "?step=7" with two whole rounds shows
  // step 3.
  const int furthest = !details_ok ? 0 : whole < kRounds ? whole + 1 : kRounds + 1;
  form.step = std::min(StepNumber(step_text, draft->step), furthest);
  // The errors belong to the step Apply chose; on another page they would point at fields it does
  // not show.
  if (form.step == draft->step) form.errors = draft->errors;
  return Page(FormPage(view, form, kOneDown));
}

Reply FormFlow::ShowLink(const PoolView& view, const string& token, const string& site) {
  std::optional<PixLink> link = links_.Find(token);
  if (!link) {
    return Page(
        MessagePage("Link not known", "This private link is not known to the server.", kOneDown),
        404);
  }
  const string added =
      "The pool manager has already added this bracket to the pool; it can no longer be replaced.";
  bool waiting = false;
  const std::optional<string> bytes = BytesOfLink(settings_.pool_dir, view, *link, waiting);
  const auto lines = bytes ? BracketLines(*bytes) : std::nullopt;
  // Neither the file nor an entry with the same bytes was found, so there is no bracket to show.
  if (!lines) return Page(MessagePage("Your bracket is in the pool", added, kOneDown));
  Receipt r;
  r.player_line = (*lines)[0];
  for (int i = 0; i < kPicks; ++i) r.picks[i] = (*lines)[i + 1];
  r.private_link = "mine/" + token;
  r.site = site;
  r.closes = CloseText();
  r.waiting = waiting;
  const string closed = ClosedReason(view);
  r.can_replace = r.waiting && closed.empty();
  if (!r.waiting)
    r.note = added;
  else if (!closed.empty())
    r.note = closed;
  return Page(ReceiptPage(view, r, kOneDown));
}

Reply FormFlow::ReopenLink(const PoolView& view, const string& token, const string& client) {
  // The same lock as Submit's, because this overwrites the draft under the same token.
  std::lock_guard<std::mutex> lock(LockOf(token));
  std::optional<PixLink> link = links_.Find(token);
  std::optional<string> bytes;
  if (link && ClosedReason(view).empty()) bytes = LinkedBytes(settings_.pool_dir, *link);
  const auto lines = bytes ? BracketLines(*bytes) : std::nullopt;
  if (!lines) return Redirect(ReceiptAddress(kOneDown.root, token));
  const string& player = (*lines)[0];
  Draft draft;
  // The player line is "NAME [TIEBREAKER]", the name's length kept by the link.
  const size_t n = link->name_length;
  // For "Pat [141]" n is 3 and the size 9: the name is the first 3 characters, the tiebreaker the
  // 9 - 3 - 3 = 3 characters from position 5. Searching for " [" instead would cut a name such as
  // "Pat [x]" short. The length test comes first, as compare throws when n is past the end.
  if (n + 3 <= player.size() && player.compare(n, 2, " [") == 0 && player.back() == ']') {
    draft.name = player.substr(0, n);
    draft.tiebreaker = player.substr(n + 2, player.size() - n - 3);
  } else {
    // The tiebreaker stays unset, and the player can correct both at step 0.
    draft.name = player;
  }
  draft.bracket = BracketOfPicks({lines->begin() + 1, lines->end()}, view.field);
  draft.replacing = true;
  draft.passcode_ok = !settings_.passcode;
  // Takes the place of the draft marked as sent, so the form can be sent again under its old link.
  drafts_.Put(token, draft, client);
  return Redirect(StepAddress(kOneDown.root, token, 0));
}

}  // namespace web
