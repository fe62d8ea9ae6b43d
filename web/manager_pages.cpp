/*
 * Answers the pool manager's requests under /manage: logging in and out, recording and correcting
 * results, importing waiting .PIX files, and listing and removing entries. Answer is the way in:
 * it checks the connection, the sending site, the session and the page token, then hands a POST to
 * Change and a GET to Show. Show builds a review and puts a digest of it in the form; Change plans
 * the same edit again from the pool as it is now and goes on only if the digest still matches.
 * Change leaves a notice in the session, which the next GET shows. Sessions live in memory,
 * guarded by mutex_.
 */
#include "web/manager_pages.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/text.h"
#include "pool/decided_games.h"
#include "pool/entry_edit.h"
#include "pool/entry_review.h"
#include "pool/game_syntax.h"
#include "pool/picks_file.h"
#include "pool/pix_waiting.h"
#include "pool/pool_files.h"
#include "pool/pool_problems.h"
#include "pool/pool_write.h"
#include "pool/record_result.h"
#include "pool/result_correction.h"
#include "pool/result_review.h"
#include "pool/scoring.h"
#include "pool/tiebreaker.h"
#include "web/pages.h"
#include "web/pool_loader.h"

namespace web {
namespace {

using std::string;

const PageContext kManagerContext{"/", true, true};
// The entries listed on one page.
constexpr int64_t kEntriesPerPage = 500;

string Lower(string text) {
  // The cast to unsigned char is needed because std::tolower is undefined for a negative char,
  // which a byte above 127 in a header would be where char is signed.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Takes the client's address as text. The 127. prefix covers the whole IPv4 loopback block, and
// ::ffff:127. is that block as an IPv6 socket reports it.
bool LoopbackClient(const string& client) {
  return client == "::1" || client.rfind("127.", 0) == 0 || client.rfind("::ffff:127.", 0) == 0;
}

// The request comes from a page of this site: its Origin is the site's, or,
// without one, its Referer is a page of it. Neither: refused, as a page of
// another site (or a browser that hides both) could have sent it.
bool FromThisSite(const HttpRequest& req) {
  // Scheme and host both count, so a page served over plain HTTP does not match the same host over
  // HTTPS. Both sides are lowered, as browsers may spell the host differently from the Host
  // header.
  const string site = (req.https ? "https://" : "http://") + Lower(req.host);
  // An Origin that is present decides alone. A browser that sends the word null as its origin is
  // refused here, whatever its Referer says.
  if (!req.origin.empty()) return Lower(req.origin) == site;
  const string referer = Lower(req.referer);
  // The slash after the site matters: without it, a host whose name merely begins with this site's
  // name would pass the prefix test.
  return !referer.empty() && (referer == site || referer.rfind(site + "/", 0) == 0);
}

// The review page of a correction of `game` to `winner`.
string CorrectAddress(const GameRef& game, const string& winner, bool clear_later) {
  // The winner is encoded because a team's name may hold spaces or an ampersand. The result is a
  // plain address, used as it is in a redirect; inside an href the caller must still pass it
  // through HtmlEscape.
  return "/manage/correct?game=" + GameText(game) + "&winner=" + UrlEncode(winner) +
         (clear_later ? "&clear_later=1" : "");
}

// A missing field and an empty one read alike, so callers test for empty text and need no separate
// check for presence.
string Field(const HttpRequest& req, const string& name) {
  auto it = req.fields.find(name);
  return it == req.fields.end() ? "" : it->second;
}

// The manager's pages send their origin with their forms (same-origin), so
// the check above has it.
HttpResponse ManagerResponse(HttpResponse res) {
  // Rewrites the header where the response has it and adds none where it does not.
  for (auto& [name, value] : res.headers)
    if (name == "Referrer-Policy") value = "same-origin";
  return res;
}
HttpResponse Html(int status, const string& html) {
  return ManagerResponse(PageResponse(status, html, true));
}
HttpResponse Redirect(const string& location) { return ManagerResponse(SeeOther(location)); }

// What a review page showed, as a digest the confirming POST carries back:
// the change is made only while it is the same.
string ShownDigest(const std::vector<string>& lines, const string& more = "") {
  // Each line ends in a newline and a NUL parts the lines from `more`, so text cannot slide from
  // one to the other unnoticed: lines "a" and "b" with more "c" hash as a, newline, b, newline,
  // NUL, c, while "ab" with "c" hashes differently.
  string all;
  for (const string& line : lines) all += line + '\n';
  return DigestHex(Sha256(all + '\0' + more));
}
// Writes the planned file changes as one text for ShownDigest. A change that creates "A" with the
// bytes "x" becomes "A+:x" and a NUL; one that has no bytes becomes "A-" and a NUL, which keeps it
// apart from a change to an empty file, "A:".
string ChangesText(const std::vector<PoolFileChange>& changes) {
  string text;
  for (const PoolFileChange& c : changes)
    text += c.name + (c.create ? "+" : "") + (c.bytes ? ":" + *c.bytes : "-") + '\0';
  return text;
}

// Both parts are escaped, so a quote in a team's name cannot end the attribute early and cut the
// value the form sends back.
string Hidden(const string& name, const string& value) {
  return "<input type=\"hidden\" name=\"" + HtmlEscape(name) + "\" value=\"" + HtmlEscape(value) +
         "\">";
}
string Lines(const std::vector<string>& lines) {
  // Wrapped, so that a phone shows the whole review without sideways scrolling.
  string html = "<pre class=\"private\" style=\"white-space:pre-wrap\">";
  for (const string& line : lines) html += HtmlEscape(line) + "\n";
  return html + "</pre>\n";
}
// An empty notice gives no HTML at all, so Show can put the result on a page without asking
// whether there is anything to tell.
string NoticeHtml(const string& title, const std::vector<string>& lines, bool warn) {
  if (title.empty() && lines.empty()) return "";
  string html = string("<div class=\"notice") + (warn ? " warn" : "") + "\" role=\"status\"><h2>" +
                HtmlEscape(title) + "</h2>";
  for (const string& line : lines) html += "<p>" + HtmlEscape(line) + "</p>";
  return html + "</div>\n";
}
// A form that changes the pool: a POST with the page's token.
string ChangeForm(const string& action, const string& token, const string& inner) {
  // The action and `inner` go in unescaped: callers pass a fixed path and HTML whose values they
  // have escaped already. The hidden token is what Answer compares before it lets a POST through.
  return "<form method=\"post\" action=\"" + action + "\">" + Hidden("token", token) + inner +
         "</form>\n";
}

// The manager's menu above every page of a session.
string ManagerMenu(const string& token, const string& current) {
  struct Item {
    const char* href;
    const char* text;
  };
  static const Item kItems[] = {
      {"/manage", "Results"}, {"/manage/waiting", "Waiting files"}, {"/manage/entries", "Entries"}};
  string html = "<nav aria-label=\"Manager\" class=\"actions\"><ul class=\"sort\">";
  for (const Item& item : kItems) {
    html += "<li><a href=\"" + string(item.href) + "\"";
    // The match is on the whole path, so the review pages, such as /manage/undo, mark no item as
    // current.
    if (current == item.href) html += " aria-current=\"page\"";
    html += ">" + string(item.text) + "</a></li>";
  }
  html += "</ul></nav>\n";
  return html + ChangeForm("/manage/logout", token,
                           "<button type=\"submit\" class=\"secondary\">Log out</button>");
}

// The title is escaped here, but the body is taken as finished HTML; text from the pool or the
// request must be escaped before it gets this far.
string Page(const PoolView& view, const string& title, const string& body) {
  return SitePage(view, kManagerContext, title, "<h1>" + HtmlEscape(title) + "</h1>\n" + body);
}

string GameName(const GameRef& game) {
  return "game " + GameText(game) + " (number " + IntText(GameNumber(game)) + ")";
}

// The pool's results as `result` reads them; the reason when they cannot be
// used (no field, a bad round file, a bad GAMES.DAT or FINAL.DAT).
std::optional<DecidedResults> ReadResults(const string& dir, string& problem) {
  // Settling comes before both reads, so that they see the pool after it and not before.
  SettlePoolForReading(dir);
  DecidedResults decided = ReadDecidedResults(dir);
  const PoolBasics basics = ReadPoolBasics(dir);
  // A problem with the basics is reported ahead of one with the decided files; the second is
  // looked for only when the first is empty.
  problem = basics.results_problem;
  if (problem.empty() && decided.FilesFailed()) problem = DecidedFilesProblem(dir, decided);
  if (!problem.empty()) {
    // The directory is taken out here, so callers can show `problem` to the browser without
    // passing it through their own `hide`.
    problem = WithoutPoolDirectory(problem, dir);
    return std::nullopt;
  }
  return decided;
}

// Drops the parser's explanation and keeps just the game or nothing. Recording a result calls
// ParseGame itself, because it shows that explanation.
std::optional<GameRef> GameOf(const HttpRequest& req) { return ParseGame(Field(req, "game")).game; }

}  // namespace

// Derived from the session's token, so it need not be stored and stays the same for the whole
// session. Being a hash, it can stand in a page's HTML without giving away the cookie's value, and
// its prefix makes it differ from the plain hash kept in sessions_.
std::string ManagerPageToken(const std::string& session_token) {
  return DigestHex(Sha256("manager page " + session_token));
}

ManagerPages::ManagerPages(ManagerSettings settings) : settings_(std::move(settings)) {}

// Walks the Cookie header pair by pair and returns the first well-formed token under the manager's
// cookie name, or "" when there is none. A pair with the right name but a malformed value is
// passed over, and the search goes on.
string ManagerPages::CookieToken(const HttpRequest& req) const {
  const string name = string(kManagerCookie) + "=";
  size_t at = 0;
  while (at < req.cookie.size()) {
    size_t end = req.cookie.find(';', at);
    // The last pair has no semicolon after it, so it runs to the end of the header; the step past
    // `end` below then finishes the loop.
    if (end == string::npos) end = req.cookie.size();
    string pair = req.cookie.substr(at, end - at);
    const size_t start = pair.find_first_not_of(' ');
    pair = start == string::npos ? "" : pair.substr(start);
    if (pair.rfind(name, 0) == 0) {
      string value = pair.substr(name.size());
      while (!value.empty() && value.back() == ' ') value.pop_back();
      if (IsToken(value)) return value;
    }
    at = end + 1;
  }
  return "";
}

// The caller must hold mutex_, and may use the pointer only while it does: sessions_ is a vector,
// so a login, a logout or the sweep here can move or destroy what it points to. Returns null for a
// missing, unknown or expired session.
ManagerPages::Session* ManagerPages::SessionOf(const HttpRequest& req) {
  const auto now = Clock::now();
  // Expired sessions are dropped before the search, so one that ends exactly now is already gone.
  // Looking a session up does not extend it.
  sessions_.erase(std::remove_if(sessions_.begin(), sessions_.end(),
                                 [now](const Session& s) { return s.expires <= now; }),
                  sessions_.end());
  const string token = CookieToken(req);
  if (token.empty()) return nullptr;
  const Digest hash = Sha256(token);
  Session* found = nullptr;
  // The cookie's hash is compared, as the token itself is not kept. The loop runs to the end even
  // after a match.
  for (Session& s : sessions_)
    if (SameDigest(s.hash, hash)) found = &s;
  return found;
}

// Reached without a session or page token, since neither exists yet; the checks on the connection
// and on the sending site have passed by then.
HttpResponse ManagerPages::Login(const HttpRequest& req) {
  // Asked before the passcode is compared, so a client over its limit gets a 429 even if this
  // guess is right.
  if (!AllowGuess(guesses_, req.client, "manager's passcode", settings_.log))
    return ManagerResponse(ErrorResponse(429));
  if (!settings_.passcode.Matches(Field(req, "passcode"))) return Redirect("/manage?wrong=1");
  const string token = NewToken();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Sessions are added at the back and erasing keeps their order, so the first one is the
    // oldest. When the list is full, a new login ends that session instead of being turned away.
    if (sessions_.size() >= kManagerSessions) sessions_.erase(sessions_.begin());
    // Holds the token's hash, the expiry and an empty notice; the token itself leaves only in the
    // cookie below.
    sessions_.push_back(
        {Sha256(token), Clock::now() + std::chrono::seconds(kManagerSessionSeconds), {}});
  }
  HttpResponse res = Redirect("/manage");
  // Max-Age equals the session's lifetime, so browser and server let go of it at about the same
  // time. Path keeps the cookie off the public pages. Secure is left out over plain HTTP, which
  // Answer allows from the server's own machine, because a browser may refuse to keep such a
  // cookie there.
  res.headers.emplace_back("Set-Cookie",
                           string(kManagerCookie) + "=" + token +
                               "; Path=/manage; Max-Age=" + std::to_string(kManagerSessionSeconds) +
                               "; HttpOnly; SameSite=Strict" + (req.https ? "; Secure" : ""));
  return res;
}

// Ends the session on the server as well as in the browser, so a kept copy of the cookie stops
// working too.
HttpResponse ManagerPages::Logout(const HttpRequest& req) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const Digest hash = Sha256(CookieToken(req));
    sessions_.erase(std::remove_if(sessions_.begin(), sessions_.end(),
                                   [&hash](const Session& s) { return SameDigest(s.hash, hash); }),
                    sessions_.end());
  }
  HttpResponse res = Redirect("/manage");
  // Max-Age=0 makes the browser delete the cookie. Name and Path must be those Login set, or the
  // browser would take it for a different cookie and keep the old one.
  res.headers.emplace_back("Set-Cookie",
                           string(kManagerCookie) +
                               "=; Path=/manage; Max-Age=0; HttpOnly; SameSite=Strict" +
                               (req.https ? "; Secure" : ""));
  return res;
}

HttpResponse ManagerPages::Answer(const HttpRequest& req, const PoolView& view) {
  // Comes before everything else, so that no login form is offered, and no passcode or session
  // accepted, over a connection others could read.
  if (!req.https && !LoopbackClient(req.client)) {
    return Html(403, Page(view, "Not over plain HTTP",
                          "<p>The pool manager's pages are served only over HTTPS, or to a "
                          "browser on the server's own machine.</p>\n"));
  }
  const bool post = req.method == "POST";
  // Stands ahead of the login branch, so the login form too must come from this site.
  if (post && !FromThisSite(req)) {
    return Html(403, Page(view, "Request refused",
                          "<p>Nothing changed: the form was not sent from this site's own "
                          "manager's pages.</p>\n"));
  }
  // The path must begin with /manage; a shorter one would make substr throw. "/manage/undo" leaves
  // "/undo", and both "/manage" and "/manage/" end up as "/".
  string what = req.path.substr(std::string_view("/manage").size());
  if (what.empty() || what == "/") what = "/";
  if (post && what == "/login") return Login(req);
  string token;
  Notice notice;
  {
    // Token and notice are copied out and the lock let go, so that slow work on the pool's files
    // does not hold up other requests. From here on, an empty `token` means there is no session.
    std::lock_guard<std::mutex> lock(mutex_);
    Session* session = SessionOf(req);
    if (session) {
      token = CookieToken(req);
      // A page shows the notice once; a change makes a new one.
      if (!post) notice = std::exchange(session->notice, Notice{});
    }
  }
  // A POST without a session is sent to the login form and what it carried is dropped. A GET gets
  // the form at whatever address it asked for.
  if (token.empty()) {
    if (post) return Redirect("/manage");
    const bool wrong = Field(req, "wrong") == "1";
    return Html(200, Page(view, "Pool manager",
                          string(wrong ? "<div class=\"error-summary\" role=\"alert\"><h2>The "
                                         "passcode is not right</h2></div>\n"
                                       : "") +
                              "<form method=\"post\" action=\"/manage/login\">"
                              "<div class=\"field\"><label for=\"passcode\">The manager's "
                              "passcode</label><input type=\"password\" id=\"passcode\" "
                              "name=\"passcode\" autocomplete=\"current-password\"></div>"
                              "<button type=\"submit\">Log in</button></form>\n"));
  }
  const string page_token = ManagerPageToken(token);
  if (post) {
    // Hashing both sides gives SameDigest two values of equal size, whatever length the field has;
    // a missing field is hashed as empty text and does not match.
    if (!SameDigest(Sha256(Field(req, "token")), Sha256(page_token))) {
      return Html(403, Page(view, "Request refused",
                            "<p>Nothing changed: the form did not carry this session's page "
                            "token. Open the page again and send it from there.</p>\n"));
    }
    // Logging out sits behind the page token as well, so another site cannot end the manager's
    // session.
    if (what == "/logout") return Logout(req);
    Notice done;
    // Change runs without the lock, as it reads and writes files. The session is therefore looked
    // up afresh afterwards: it may have expired or been pushed out meanwhile, and then the notice
    // is dropped though the change stands.
    HttpResponse res = Change(req, what, done);
    std::lock_guard<std::mutex> lock(mutex_);
    if (Session* session = SessionOf(req)) session->notice = std::move(done);
    return res;
  }
  return Show(req, view, what, page_token, std::move(notice));
}

// ---- the changes: each a POST answered by a 303 ----

HttpResponse ManagerPages::Change(const HttpRequest& req, const string& what, Notice& notice) {
  const string& dir = settings_.pool_dir;
  // Stores a one-line warning and returns the redirect, so a branch can refuse in a single return.
  // `line` is shown to the browser, so text that may name the pool's directory goes through `hide`
  // first.
  auto refuse = [&notice](string title, string line, const string& back) {
    notice = {std::move(title), {std::move(line)}, true};
    return Redirect(back);
  };
  auto hide = [&dir](const string& text) { return WithoutPoolDirectory(text, dir); };
  if (what == "/result") {
    const GameParse parse = ParseGame(Field(req, "game"));
    if (!parse.game) return refuse("Nothing changed", parse.error, "/manage");
    std::optional<int64_t> points;
    // An empty field means that no points were given, which differs from a typed 0. Nine digits at
    // most keeps the number well inside what stoll can take, and the digit test rules out signs
    // and spaces.
    if (const string typed = Field(req, "points"); !typed.empty()) {
      if (typed.size() > 9 || typed.find_first_not_of("0123456789") != string::npos)
        return refuse("Nothing changed", "The final's points are a whole number, 0 to 999999999.",
                      "/manage");
      points = std::stoll(typed);
    }
    string problem;
    const std::optional<DecidedResults> pool = ReadResults(dir, problem);
    if (!pool) return refuse("Nothing changed", problem, "/manage");
    const string winner = Field(req, "winner");
    const ResultPlan plan = PlanResult(dir, *pool, *parse.game, winner, points);
    if (plan.refusal != ResultPlan::Refusal::kNone)
      return refuse("Nothing changed", hide(plan.error), "/manage");
    // A second tap on the same winner ends here: the plan finds nothing left to change, and no
    // file is written.
    if (plan.changes.empty())
      return refuse("Nothing changed", "nothing to change: it is recorded already", "/manage");
    // Text coming back is the reason for a failure; empty text means that it was committed.
    const string failure = CommitResult(dir, *parse.game, winner, points, plan.changes);
    if (!failure.empty()) return refuse("Nothing changed", hide(failure), "/manage");
    notice = {"Recorded", plan.review, false};
    return Redirect("/manage");
  }
  if (what == "/correct" || what == "/undo") {
    const bool undo = what == "/undo";
    const std::optional<GameRef> game = GameOf(req);
    const string winner = Field(req, "winner");
    const bool clear_later = Field(req, "clear_later") == "1";
    // Undo names no game, so only a correction needs one. The later uses of *game in this branch
    // rest on this check.
    if (!undo && !game) return refuse("Nothing changed", "No such game.", "/manage");
    // A refusal leads back to the review page, which plans again and carries a new digest, so the
    // manager can confirm what is true now.
    const string back = undo ? "/manage/undo" : CorrectAddress(*game, winner, clear_later);
    string problem;
    const std::optional<DecidedResults> pool = ReadResults(dir, problem);
    if (!pool) return refuse("Nothing changed", problem, "/manage");
    const std::vector<GameChoice> choices =
        undo ? std::vector<GameChoice>{} : std::vector<GameChoice>{{*game, winner}};
    // The plan is passed to the commit as a function of the decided results, not just as its
    // outcome. It captures `dir` and `choices` by reference, so it must not be kept beyond this
    // branch.
    const std::function<ResultsEdit(const DecidedResults&)> plan =
        [&dir, &choices, clear_later, undo](const DecidedResults& now) {
          return undo ? PlanUndo(dir, now) : PlanCorrection(dir, now, choices, clear_later);
        };
    const ResultsEdit edit = plan(*pool);
    const StandingsReview standings = ReviewStandingsChanges(dir, *pool, edit.after);
    // The order must stay as Show builds it, the edit's review first and then the standings, or
    // the digests would never agree and every confirmation would be refused.
    std::vector<string> lines = edit.review;
    lines.insert(lines.end(), standings.lines.begin(), standings.lines.end());
    if (edit.refusal != ResultsEdit::Refusal::kNone || edit.changes.empty() ||
        !standings.problem.empty() ||
        ShownDigest(lines, ChangesText(edit.changes)) != Field(req, "shown"))
      return refuse("Nothing changed",
                    "The pool changed since the review was shown; this is what it would "
                    "change now.",
                    back);
    if (const string failure = CommitResultsEdit(dir, plan, edit.changes); !failure.empty())
      return refuse("Nothing changed", hide(failure), back);
    notice = {undo ? "Taken back" : "Corrected", edit.review, false};
    return Redirect("/manage");
  }
  if (what == "/waiting") {
    const PoolBasics basics = ReadPoolBasics(dir);
    if (!basics.results_problem.empty())
      return refuse("Nothing added", hide(basics.results_problem), "/manage/waiting");
    // One import at a time, option F's included.
    const PixImportLock import_lock(dir);
    // The import lock is taken before the pool's write lock, and both are held to the end of the
    // branch. Busy means that somebody else has it; the request is refused rather than made to
    // wait.
    if (import_lock.Busy())
      return refuse("Nothing added",
                    "Another import is adding this pool's .PIX files (option F, or tournix-pool "
                    "entry import); try again when it is done.",
                    "/manage/waiting");
    // One hold covers the check, the digest test and the import, so no other holder of this lock
    // can come between them. It must precede the check, which needs the list of files not removed
    // from its recovery.
    const PoolWrite held(dir);
    if (held.Busy()) return refuse("Nothing added", hide(held.BusyMessage()), "/manage/waiting");
    const Bracket& field = basics.results.results;
    const WaitingChecks waiting =
        CheckWaitingPixFiles(dir, field, held.Recovered().batch.not_removed);
    const ImportReview review = ReviewImport(dir, waiting, field);
    // The digest covers the review's lines. If a file arrived or left, or its verdict changed,
    // those lines differ and the manager sees the new list before anything is added.
    if (review.fits == 0 || ShownDigest(review.lines) != Field(req, "shown"))
      return refuse("Nothing added",
                    "The waiting files changed since the list was shown; this is the list now.",
                    "/manage/waiting");
    const PixImportOutcome outcome = ImportWaitingPixFiles(held, field, true);
    std::vector<string> lines = ImportReport(outcome);
    if (outcome.failure) lines.push_back(hide(IoProblem(*outcome.failure)));
    // The report is shown even when something failed; a failure or a file that could not be
    // deleted turns the notice into a warning.
    notice = {"Imported", lines, outcome.failure.has_value() || !outcome.not_deleted.empty()};
    return Redirect("/manage/waiting");
  }
  if (what == "/remove") {
    const string line_text = Field(req, "line");
    int64_t line = 0;
    // Twelve digits fit easily in 64 bits, so stoll below cannot overflow. As the text is digits
    // alone, it can go into the address at `back` without encoding.
    if (line_text.empty() || line_text.size() > 12 ||
        line_text.find_first_not_of("0123456789") != string::npos)
      return refuse("Nothing changed", "No entry is named.", "/manage/entries");
    line = std::stoll(line_text);
    const string back = "/manage/remove?line=" + line_text;
    const PoolWrite held(dir);
    if (held.Busy()) return refuse("Nothing changed", hide(held.BusyMessage()), back);
    if (const string left = ImportedFilesLeftProblem(held); !left.empty())
      return refuse("Nothing changed", hide(left) + "; delete them, then try again.", back);
    // Must be the same request Show makes for this line, since the review text in the digest is
    // built from it.
    const EntryEditRequest request{line, std::nullopt, true, ""};
    const EntryEditPlan plan = PlanEntryEdit(dir, request);
    if (plan.refusal != EntryEditPlan::Refusal::kNone)
      return refuse("Nothing changed", hide(plan.error), "/manage/entries");
    // The line number alone is not enough: if an earlier entry was removed meanwhile, it would
    // name another player. The digest also takes in plan.bytes, the file's whole new content, so a
    // change elsewhere in the picks file is noticed too.
    if (ShownDigest(EntryEditReview(dir, request, plan), plan.bytes) != Field(req, "shown"))
      return refuse("Nothing changed",
                    "The entries changed since the review was shown; this is what it would "
                    "change now.",
                    back);
    PoolChange change(dir);
    change.Replace(kPicksFileName, plan.bytes);
    // Commits under the lock taken before planning, so the bytes written come from the file as it
    // was under that same hold. A code other than 0 is a failure.
    if (const int code = change.Commit(held); code != 0)
      return refuse("Nothing changed", hide(CommitFailure(dir, code)), back);
    notice = {"Removed",
              {"Removed the entry at line " + IntText(line) + ": \"" + plan.old_player + "\"."},
              false};
    return Redirect("/manage/entries");
  }
  return ErrorResponse(404);
}

// ---- the pages: each a GET that changes nothing ----

HttpResponse ManagerPages::Show(const HttpRequest& req, const PoolView& view, const string& what,
                                const string& page_token, Notice notice) {
  const string& dir = settings_.pool_dir;
  // The main page is "/" here but /manage in the menu, so it is put back into that form for its
  // item to be marked.
  const string top = ManagerMenu(page_token, what == "/" ? "/manage" : "/manage" + what) +
                     NoticeHtml(notice.title, notice.lines, notice.warn);
  auto hide = [&dir](const string& text) { return WithoutPoolDirectory(text, dir); };
  // Gives a page with a single escaped paragraph under the menu and notice, still with status 200.
  // It is used for problems and for having nothing to do.
  auto message = [&](const string& title, const string& text) {
    return Html(200, Page(view, title, top + "<p>" + HtmlEscape(text) + "</p>\n"));
  };
  if (what == "/") {
    string problem;
    const std::optional<DecidedResults> pool = ReadResults(dir, problem);
    if (!pool) return message("Record results", problem);
    string under_way, decided, final_points;
    for (int number = 1; number <= kGames; ++number) {
      const GameRef game = GameOfNumber(number);
      const string a = pool->FirstTeam(game).str(), b = pool->SecondTeam(game).str();
      if (pool->Decided(game)) {
        const string winner = pool->results[game.round][game.game].str();
        // The loser is whichever of the two teams the winner is not. The correction link names the
        // loser, as making it the winner is the one other outcome.
        const string loser = winner == a ? b : a;
        // The link starts without clearing later results; if the plan finds some in the way, the
        // review page offers that as a separate step.
        decided += "<tr><td>" + GameText(game) + "</td><td>" + HtmlEscape(winner) + "</td><td>" +
                   HtmlEscape(loser) + "</td><td class=\"actions\"><a href=\"" +
                   HtmlEscape(CorrectAddress(game, loser, false)) +
                   "\">Correct: " + HtmlEscape(loser) + " won</a></td></tr>\n";
        // The final's points may come after its winner, as `result 6.1 WINNER --points N`.
        if (game.round == kRounds && !pool->final_points)
          final_points = ChangeForm(
              "/manage/result", page_token,
              Hidden("game", GameText(game)) + Hidden("winner", winner) +
                  "<div class=\"field\"><label for=\"points\">The final's total points, for "
                  "the tiebreaker</label><input type=\"text\" class=\"short\" id=\"points\" "
                  "name=\"points\" inputmode=\"numeric\"></div><button "
                  "type=\"submit\">Record the points</button>");
      } else if (pool->TeamsKnown(game)) {
        // One form per game, with a submit button for each team: the button pressed sends its team
        // as `winner`. Games whose teams are not both known appear in neither list.
        string inner = Hidden("game", GameText(game));
        if (game.round == kRounds)
          inner +=
              "<div class=\"field\"><label for=\"points\">The final's total points (for the "
              "tiebreaker; may be left empty)</label><input type=\"text\" class=\"short\" "
              "id=\"points\" name=\"points\" inputmode=\"numeric\"></div>";
        for (const string& team : {a, b})
          inner += "<button type=\"submit\" name=\"winner\" value=\"" + HtmlEscape(team) + "\">" +
                   HtmlEscape(team) + " won</button>";
        under_way += "<fieldset class=\"game\"><legend>Round " + IntText(game.round) + ", " +
                     HtmlEscape(GameName(game)) + ": " + HtmlEscape(a) + " v " + HtmlEscape(b) +
                     "</legend>" + ChangeForm("/manage/result", page_token, inner) +
                     "</fieldset>\n";
      }
    }
    string body = top + "<h2>Games under way</h2>\n";
    body += under_way.empty() ? "<p>No game is under way: every game whose teams are known has "
                                "its result.</p>\n"
                              : "<p>Tap the winner as soon as a game ends; the round's file is "
                                "made when its last game is in.</p>\n<div class=\"games\">" +
                                    under_way + "</div>\n";
    body += "<h2>Decided games</h2>\n";
    body += decided.empty() ? "<p>No game has a result yet.</p>\n"
                            : "<div class=\"scroll\"><table><thead><tr><th>Game</th><th>Winner</th>"
                              "<th>Loser</th><th>Correct it</th></tr></thead><tbody>\n" +
                                  decided +
                                  "</tbody></table></div>\n"
                                  "<p class=\"actions\"><a href=\"/manage/undo\">Take back the "
                                  "newest result</a></p>\n";
    if (!final_points.empty()) body += "<h2>The final's points</h2>\n" + final_points;
    return Html(200, Page(view, "Record results", body));
  }
  if (what == "/correct" || what == "/undo") {
    const bool undo = what == "/undo";
    const std::optional<GameRef> game = GameOf(req);
    const string winner = Field(req, "winner");
    const bool clear_later = Field(req, "clear_later") == "1";
    const string title = undo ? "Take back the newest result" : "Correct a result";
    if (!undo && !game) return message(title, "No such game.");
    string problem;
    const std::optional<DecidedResults> pool = ReadResults(dir, problem);
    if (!pool) return message(title, problem);
    const ResultsEdit edit =
        undo ? PlanUndo(dir, *pool) : PlanCorrection(dir, *pool, {{*game, winner}}, clear_later);
    // Some later results stand in the way. The link leads to this same page with clear_later=1, so
    // the manager sees what would be cleared before confirming it.
    if (edit.refusal == ResultsEdit::Refusal::kLater) {
      return Html(200, Page(view, title,
                            top + "<p>" + HtmlEscape(hide(edit.error)) +
                                "</p>\n<p class=\"actions\"><a href=\"" +
                                HtmlEscape(CorrectAddress(*game, winner, true)) +
                                "\">Review the correction with the later results "
                                "cleared</a></p>\n"));
    }
    if (edit.refusal != ResultsEdit::Refusal::kNone) return message(title, hide(edit.error));
    if (edit.changes.empty()) return message(title, "Nothing to change: it is recorded already.");
    const StandingsReview standings = ReviewStandingsChanges(dir, *pool, edit.after);
    if (!standings.problem.empty()) return message(title, hide(standings.problem));
    std::vector<string> lines = edit.review;
    lines.insert(lines.end(), standings.lines.begin(), standings.lines.end());
    // Covers the text shown and also the planned file contents, so a change that leaves the
    // wording alike but the bytes different is still caught.
    string inner = Hidden("shown", ShownDigest(lines, ChangesText(edit.changes)));
    if (!undo)
      inner += Hidden("game", GameText(*game)) + Hidden("winner", winner) +
               (clear_later ? Hidden("clear_later", "1") : "");
    inner +=
        "<button type=\"submit\">Write these changes</button> <span class=\"actions\"><a "
        "href=\"/manage\">Cancel</a></span>";
    return Html(200,
                Page(view, title,
                     top + "<p>What it changes:</p>\n" + Lines(lines) +
                         ChangeForm(undo ? "/manage/undo" : "/manage/correct", page_token, inner)));
  }
  if (what == "/waiting") {
    const PoolBasics basics = ReadPoolBasics(dir);
    if (!basics.results_problem.empty())
      return message("Waiting .PIX files", hide(basics.results_problem));
    const Bracket& field = basics.results.results;
    // Listed under the pool's lock, as the import lists them: without the
    // files an earlier import added but could not delete.
    WaitingChecks waiting;
    {
      // The lock is held just for the check and released before the page is built, so a manager
      // reading the list does not block an import. The digest in the form covers the time until it
      // is sent.
      const PoolWrite held(dir);
      if (held.Busy()) return message("Waiting .PIX files", hide(held.BusyMessage()));
      waiting = CheckWaitingPixFiles(dir, field, held.Recovered().batch.not_removed);
    }
    const ImportReview review = ReviewImport(dir, waiting, field);
    string body = top;
    if (waiting.files.empty()) {
      body += "<p>No .PIX file waits for option F.</p>\n";
    } else {
      body +=
          "<div class=\"scroll\"><table><thead><tr><th>File</th><th>Player</th><th>What "
          "adding does</th></tr></thead><tbody>\n";
      // Files, checks and the review's lines go by the same index. The review may have one line
      // more than there are files: with 3 files and 4 lines, the fourth is printed under the
      // table.
      for (size_t i = 0; i < waiting.files.size(); ++i) {
        const PixFileCheck& check = waiting.checks[i];
        body += "<tr><td>" + HtmlEscape(waiting.files[i].name) + "</td><td>" +
                HtmlEscape(check.player_line_read ? string(check.PlayerLine()) : "") + "</td><td>" +
                HtmlEscape(review.lines[i]) + "</td></tr>\n";
      }
      body += "</tbody></table></div>\n";
      if (review.lines.size() > waiting.files.size()) body += Lines({review.lines.back()});
      if (review.fits > 0)
        body += ChangeForm("/manage/waiting", page_token,
                           Hidden("shown", ShownDigest(review.lines)) +
                               "<button type=\"submit\">Add the " + IntText(review.fits) +
                               (review.fits == 1 ? " file" : " files") +
                               " that fit to the pool</button>");
      else
        body += "<p>No waiting file fits the field: nothing to add.</p>\n";
    }
    return Html(200, Page(view, "Waiting .PIX files", body));
  }
  if (what == "/entries") {
    PicksFileText text;
    if (const int code = ReadPicksFileText(dir, text); code != 0)
      return message("Entries", "No entries yet: " + string(kPicksFileName) +
                                    " cannot be opened (error " + IntText(code) + ").");
    // A page of entries at a time, so that a large pool's list stays quick.
    const int64_t pages =
        std::max<int64_t>(1, (text.Entries() + kEntriesPerPage - 1) / kEntriesPerPage);
    const string page_text = Field(req, "page");
    int64_t page = 1;
    // Text that is not a plain number of up to nine digits leaves page 1, and a number out of
    // range is clamped: with 3 pages, 0 becomes 1 and 99 becomes 3.
    if (!page_text.empty() && page_text.size() <= 9 &&
        page_text.find_first_not_of("0123456789") == string::npos)
      page = std::clamp<int64_t>(std::stoll(page_text), 1, pages);
    // Entries count from 0 here, and `end` is one past the last. Page 3 of 1001 entries runs from
    // 1000 to min(1001, 1500) = 1001, shown to the reader as 1001 to 1001.
    const int64_t first = (page - 1) * kEntriesPerPage;
    const int64_t end = std::min(text.Entries(), first + kEntriesPerPage);
    string turn;
    if (pages > 1) {
      turn = "<p class=\"actions\">Entries " + IntText(first + 1) + " to " + IntText(end) + " of " +
             IntText(text.Entries()) + ". ";
      if (page > 1)
        turn += "<a href=\"/manage/entries?page=" + IntText(page - 1) + "\">Previous</a> ";
      if (page < pages)
        turn += "<a href=\"/manage/entries?page=" + IntText(page + 1) + "\">Next</a>";
      turn += "</p>\n";
    }
    string body = top + turn +
                  "<div class=\"scroll\"><table class=\"standings\"><thead><tr><th "
                  "class=\"num\">Line</th><th>Player</th><th class=\"num wide\">Tiebreaker</th>"
                  "<th>Champion</th><th>Remove</th>"
                  "</tr></thead><tbody>\n";
    for (int64_t e = first; e < end; ++e) {
      const int64_t line = PlayerLineNumber(e);
      // The champion is the last line of an entry's block: entry 0 ends at index kEntryLines - 1,
      // entry 1 at 2 * kEntryLines - 1. A file cut short may lack that line for its last entry,
      // hence the bounds test and the empty cell.
      const size_t last = static_cast<size_t>(e) * kEntryLines + kEntryLines - 1;
      const string champion = last < text.lines.lines.size()
                                  ? string(Scorer::PickText(text.lines.lines[last].text))
                                  : "";
      // No value leaves the cell blank, so that a missing tiebreaker is not mistaken for 0.
      const std::optional<int64_t> tiebreaker = TiebreakerOf(text.PlayerLine(e));
      body += "<tr><td class=\"num\">" + IntText(line) + "</td><td>" +
              HtmlEscape(text.PlayerLine(e)) + "</td><td class=\"num wide\">" +
              (tiebreaker ? IntText(*tiebreaker) : "") + "</td><td>" + HtmlEscape(champion) +
              "</td><td class=\"actions\"><a href=\"/manage/remove?line=" + IntText(line) +
              "\">Remove</a></td></tr>\n";
    }
    body += "</tbody></table></div>\n" + turn;
    return Html(200, Page(view, "Entries", body));
  }
  if (what == "/remove") {
    const string line_text = Field(req, "line");
    if (line_text.empty() || line_text.size() > 12 ||
        line_text.find_first_not_of("0123456789") != string::npos)
      return message("Remove an entry", "No entry is named.");
    // The text has passed the digit and length test above, so stoll neither throws nor overflows.
    // Whether the number names an entry is left to the plan, whose refusal is shown.
    const EntryEditRequest request{std::stoll(line_text), std::nullopt, true, ""};
    const EntryEditPlan plan = PlanEntryEdit(dir, request);
    if (plan.refusal != EntryEditPlan::Refusal::kNone)
      return message("Remove an entry", hide(plan.error));
    // Planning and reviewing write nothing; the form sends back the line and the digest, and
    // Change plans the removal anew from them.
    const std::vector<string> lines = EntryEditReview(dir, request, plan);
    return Html(
        200,
        Page(view, "Remove an entry",
             top + "<p>What it changes:</p>\n" + Lines(lines) +
                 ChangeForm(
                     "/manage/remove", page_token,
                     Hidden("line", line_text) + Hidden("shown", ShownDigest(lines, plan.bytes)) +
                         "<button type=\"submit\">Remove this entry</button> "
                         "<span class=\"actions\"><a href=\"/manage/entries\">Cancel</a></span>")));
  }
  return ManagerResponse(ErrorResponse(404));
}

}  // namespace web
