/*
 * Turns the fields of a GET into fixed winners, finds the outlook of the pool under them, and
 * renders it above a form of the games left. Answer takes the pool last read, or reads it again
 * when its files changed, tries the choices one by one, and then shows the conflicts, a request
 * for more winners, or the chances, kept or newly computed. One mutex guards the pool read, the
 * kept answers, the clients computing, the counter and the hook; it is let go while files are read
 * and chances computed, so other requests go on meanwhile.
 */
#include "web/what_if_page.h"

#include <algorithm>

#include "pool/game_syntax.h"
#include "pool/outlook_words.h"
#include "pool/pool_problems.h"
#include "pool/what_if.h"
#include "web/limits.h"
#include "web/pool_loader.h"
#include "web/pool_watch.h"
#include "web/prize_columns.h"

namespace web {
namespace {

using std::string;

string Num(long n) { return std::to_string(n); }

// The form's field of game g (0..62): "g1" .. "g63", by the game's number.
string FieldOf(int game) { return "g" + Num(game + 1); }

// Games count from 0 here but GameOfNumber takes numbers from 1: game 48 is number 49, "Round 3,
// game 1".
string GameWords(int game) {
  const GameRef ref = GameOfNumber(game + 1);
  return "Round " + Num(ref.round) + ", game " + Num(ref.game);
}

// A team of the field as the entry form shows it: seed, name, region.
string TeamRow(const OutlookPool& pool, int slot) {
  // The remainder is the team's line within its region, which sets the seed; the quotient is the
  // region, counted from 0 and shown from 1.
  return "<span class=\"seed\">" + Num(SeedOfLine(slot % kRegionSize)) +
         "</span><span class=\"team\">" + HtmlEscape(pool.team_names[pool.field[slot]]) +
         "</span><span class=\"region\">Region " + Num(slot / kRegionSize + 1) + "</span>";
}

// One game's rows: its two teams when known (else the game whose winner it
// will be), and "not fixed"; the whole row the button.
string GameRows(const OutlookPool& shown, int game, const string& problem) {
  const string id = FieldOf(game);
  const int round = RoundOfGame(game), j = game - FirstGameOfRound(round);
  // The error summary in Answer links to this "row-gN" id, so the two must be spelled alike.
  string html = string("<fieldset class=\"field game") + (problem.empty() ? "" : " has-error") +
                "\" id=\"row-" + id + "\"";
  if (!problem.empty()) html += " aria-describedby=\"" + id + "-error\"";
  html += "><legend>" + GameWords(game) + "</legend>";
  if (!problem.empty())
    html += "<span class=\"error\" id=\"" + id + "-error\">" + HtmlEscape(problem) + "</span>";
  const int winner = WinnerSlotOf(shown, game);
  for (int side = 0; side < 2; ++side) {
    int slot = -1;
    string feed;
    if (round == 1) {
      slot = 2 * j + side;
    } else {
      // Game j of a round is fed by games 2j and 2j + 1 of the round before: number 57 (round 4, j
      // = 0) by numbers 49 and 50.
      const int before = FirstGameOfRound(round - 1) + 2 * j + side;
      slot = WinnerSlotOf(shown, before);
      if (slot < 0) {
        const GameRef ref = GameOfNumber(before + 1);
        feed = "Winner of round " + Num(ref.round) + ", game " + Num(ref.game);
      }
    }
    const string value = slot >= 0 ? shown.team_names[shown.field[slot]] : "";
    // An unknown team and an unfixed game are both negative, so the test slot >= 0 keeps an
    // unknown side from being checked along with "Not fixed".
    html += "<label class=\"choice\"><input type=\"radio\" name=\"" + id + "\" value=\"" +
            HtmlEscape(value) + "\"" + (slot >= 0 && slot == winner ? " checked" : "") +
            (slot < 0 ? " disabled" : "") + "><span class=\"what\">" +
            (slot >= 0 ? TeamRow(shown, slot) : HtmlEscape(feed)) + "</span></label>";
  }
  // Answer skips an empty value as if the field were not sent, so this button leaves the game
  // open.
  html += "<label class=\"choice\"><input type=\"radio\" name=\"" + id + "\" value=\"\"" +
          (winner < 0 ? " checked" : "") +
          "><span class=\"what\"><span class=\"team\">Not fixed</span></span></label>";
  return html + "</fieldset>\n";
}

// With script a tap sends the form at once, without the games left open.
const char kWhatIfScript[] = R"JS(
(function(){
var f=document.getElementById('what-if');
if(!f)return;
f.addEventListener('change',function(){
var r=f.querySelectorAll('input[type=radio]:checked');
for(var i=0;i<r.length;i++)if(r[i].value==='')r[i].disabled=true;
f.submit();
});
})();
)JS";

// A game the form names a winner for: `fix` is set when the choice holds, `problem` when it does
// not.
struct Choice {
  int game = 0;
  std::optional<WhatIfFix> fix;
  string problem;
};

// Clears a client's mark when its computation ends, however it ends.
class Running {
 public:
  // The caller has already put the client in the set, under the mutex. The destructor locks that
  // mutex itself, so it must not be held when this object goes.
  Running(std::mutex& mutex, std::set<string>& computing, string client)
      : mutex_(mutex), computing_(computing), client_(std::move(client)) {}
  ~Running() {
    std::lock_guard<std::mutex> lock(mutex_);
    computing_.erase(client_);
  }

 private:
  std::mutex& mutex_;
  std::set<string>& computing_;
  string client_;
};

}  // namespace

WhatIfPages::WhatIfPages(std::string dir, OutlookOptions options, size_t kept_rows)
    : dir_(std::move(dir)), options_(std::move(options)), kept_rows_(kept_rows) {}

// The count goes up when a computation starts, so one still running or one that failed is in it.
uint64_t WhatIfPages::Computations() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return computations_;
}

void WhatIfPages::SetComputeHookForTesting(std::function<void(const std::string&)> hook) {
  std::lock_guard<std::mutex> lock(mutex_);
  hook_ = std::move(hook);
}

// The signature is taken before the files are read: if they change in between, the input is kept
// under the old signature and the next call reads again. Two requests may both read the pool, and
// the later one to finish is kept; the shared pointer keeps a request's own pool alive after it is
// replaced.
std::shared_ptr<const WhatIfPages::Input> WhatIfPages::CurrentInput() {
  std::string signature = PoolSignature(dir_);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (input_ && input_->signature == signature) return input_;
  }
  auto input = std::make_shared<Input>();
  input->signature = std::move(signature);
  input->input = ReadOutlookInput(dir_, ReadPoolBasics(dir_));
  std::lock_guard<std::mutex> lock(mutex_);
  input_ = input;
  return input;
}

Reply WhatIfPages::Answer(const PoolView& view, const FormValues& fields, const std::string& client,
                          const PageContext& ctx) {
  const string title = "What if";
  string body = "<h1>What if</h1>\n";
  const std::shared_ptr<const Input> input = CurrentInput();
  const OutlookPool& pool = input->input.pool;
  if (!input->input.problem.empty() || pool.entries.empty() || OutlookGamesLeft(pool) == 0) {
    const string why = !input->input.problem.empty()
                           ? "The chances cannot be computed now: the pool cannot be read whole."
                       : pool.entries.empty() ? "No entries yet."
                                              : "Every game is decided.";
    body += "<div class=\"notice warn\"><p>" + why + "</p></div>\n";
    return {200, SitePage(view, ctx, title, body), ""};
  }

  // The choices in game order; each that does not hold with those before
  // it is shown as such.
  std::vector<Choice> choices;
  std::vector<WhatIfFix> held;
  for (int g = 0; g < kGames; ++g) {
    const auto at = fields.find(FieldOf(g));
    if (at == fields.end() || at->second.empty()) continue;
    Choice c;
    c.game = g;
    const WhatIfParse parse = MatchWhatIfFix(Num(g + 1), at->second, pool);
    if (!parse.fix) {
      c.problem = parse.error;
    } else {
      // Tried on a copy, so that a choice that fails leaves `held` as it was. With g49=Florida
      // Atlantic held, g57=Tennessee would need Tennessee to win game 49 too, so the problem is
      // put at game 57, the later one.
      std::vector<WhatIfFix> with = held;
      with.push_back(*parse.fix);
      const WhatIf tried = ApplyWhatIf(pool, with);
      if (tried.problems.empty()) {
        held = std::move(with);
        c.fix = parse.fix;
      } else {
        c.problem = tried.problems.front();
      }
    }
    choices.push_back(std::move(c));
  }
  // Holds the games implied as well as those chosen: with 15 games left after round 2, g63=Houston
  // alone fixes four and leaves 11 open.
  const WhatIf shown = ApplyWhatIf(pool, held);
  std::vector<const Choice*> problems;
  for (const Choice& c : choices)
    if (!c.problem.empty()) problems.push_back(&c);
  const int open = OutlookGamesLeft(shown.pool);

  string result;
  if (!problems.empty()) {
    result +=
        "<div class=\"error-summary\" role=\"alert\" tabindex=\"-1\" "
        "aria-labelledby=\"error-summary-title\"><h2 id=\"error-summary-title\">These winners do "
        "not go together</h2><p>Nothing was computed. Change or clear these games:</p><ul>";
    for (const Choice* c : problems)
      result += "<li><a href=\"#row-" + FieldOf(c->game) + "\">" + GameWords(c->game) + ": " +
                HtmlEscape(c->problem) + "</a></li>";
    result += "</ul></div>\n";
  } else if (open > kWhatIfMaxOpenGames) {
    // With 31 open and a limit of 20 this asks for 11 more, though one winner of a late round may
    // fix several games at once.
    const int more = open - kWhatIfMaxOpenGames;
    result += "<div class=\"notice\"><p>" + Num(open) +
              " games are still open. Choose the winners of " + Num(more) + " more game" +
              (more == 1 ? "" : "s") + " to see the chances: they are computed when at most " +
              Num(kWhatIfMaxOpenGames) + " games are open.</p></div>\n";
  } else {
    // Made from the games fixed, not from the fields sent, so g57 alone and g49 with g57 for the
    // same team share one answer. The signature in front makes answers from older files miss; they
    // drop off the end of the list in time.
    string key = input->signature + "\n";
    for (const WhatIfFix& f : shown.fixed) key += Num(f.game) + "=" + Num(f.slot) + ",";
    std::shared_ptr<const OutlookResult> answer;
    std::function<void(const std::string&)> hook;
    {
      // The search, both refusals and the marking of the client go under one lock, so two requests
      // cannot both pass the checks. Kept answers are looked for first, and so reach a client that
      // would be refused a computation.
      std::lock_guard<std::mutex> lock(mutex_);
      for (auto at = cache_.begin(); at != cache_.end(); ++at) {
        if (at->first != key) continue;
        answer = at->second;
        // Moves the entry to the front without copying it, which keeps the list in order of last
        // use for the trimming below.
        cache_.splice(cache_.begin(), cache_, at);
        break;
      }
      if (!answer) {
        if (computing_.count(client)) {
          return {429,
                  SitePage(view, ctx, "Busy",
                           "<h1>Busy</h1>\n<div class=\"notice\"><p>Your last what-if is still "
                           "being computed. Try again in a moment.</p></div>\n"),
                  ""};
        }
        // A client is in the set once at most, so its size is the number of computations running.
        if (computing_.size() >= kWhatIfComputations) {
          return {503,
                  SitePage(view, ctx, "Busy",
                           "<h1>Busy</h1>\n<div class=\"notice\"><p>Other what-ifs are being "
                           "computed. Try again in a moment.</p></div>\n"),
                  ""};
        }
        computing_.insert(client);
        ++computations_;
        // Copied out so that it is called without the lock: a hook that waits, as the tests' do,
        // then holds up no other request.
        hook = hook_;
      }
    }
    if (!answer) {
      // Takes the client's mark off at the end of this block, at the early return below, or on an
      // exception; without it the address would be answered 429 from then on.
      Running running(mutex_, computing_, client);
      if (hook) hook(client);
      auto computed = std::make_shared<OutlookResult>();
      OutlookOptions run = options_;
      // Rooting and progress are off for this run, whatever options the constructor was given.
      run.rooting = false;
      run.progress = nullptr;
      // The money as well, as the site's outlook counts it.
      run.place_amounts = PoolPlaceAmounts(dir_, pool.entries.size());
      string error;
      // A run that fails is not kept, so the same winners are tried again at the next request.
      if (!ComputeOutlook(shown.pool, run, computed.get(), &error)) {
        body +=
            "<div class=\"notice warn\"><p>The chances cannot be computed: " + HtmlEscape(error) +
            "</p></div>\n";
        return {200, SitePage(view, ctx, title, body), ""};
      }
      answer = computed;
      // Declared after `running` and so released before it: the destructor of `running` locks the
      // same mutex and would otherwise wait for itself.
      std::lock_guard<std::mutex> lock(mutex_);
      cache_.emplace_front(key, answer);
      size_t rows = 0;
      for (const auto& kept : cache_) rows += kept.second->entries.size();
      // Drops the least recently used until both limits hold: at 24 rows, three answers of 12 make
      // 36, and dropping one is enough. The newest stays even when it alone is over the limit.
      while (cache_.size() > 1 && (cache_.size() > kWhatIfCachedAnswers || rows > kept_rows_)) {
        rows -= cache_.back().second->entries.size();
        cache_.pop_back();
      }
    }
    // The chances are filled into a copy, as the caller's view holds the pool as it stands.
    PoolView under = view;
    FillOutlook(under, *answer, pool.team_names, "");
    // By pages of kRowsPerPage, as the outlook page: the page's address
    // keeps the winners chosen.
    const int pages = ListPages(answer->entries.size());
    int page = 1;
    // Seven digits at most keep stoi within an int. With two pages, "99" gives page 2, "0" gives
    // page 1, and "x" is passed over for page 1.
    if (const auto at = fields.find("page");
        at != fields.end() && !at->second.empty() && at->second.size() <= 7 &&
        at->second.find_first_not_of("0123456789") == string::npos)
      page = std::clamp(std::stoi(at->second), 1, pages);
    // Each choice came from a field that was found, so at() finds it again; the values are
    // repeated as they were sent.
    string chosen = ctx.root + kWhatIfPage + "?";
    for (const Choice& c : choices)
      chosen += FieldOf(c.game) + "=" + UrlEncode(fields.at(FieldOf(c.game))) + "&";
    const string pager = ListPager(page, pages, [&](int to) { return chosen + "page=" + Num(to); });
    // With 100 rows a page, page 2 of 120 starts at row 100 and shows the last 20.
    const size_t begin = static_cast<size_t>(page - 1) * kRowsPerPage;
    result += "<h2>The chances if these win</h2>\n";
    if (shown.fixed.empty()) {
      result += "<p>No game is fixed: the chances as the pool stands.</p>\n";
    } else {
      result += "<ul>";
      for (const WhatIfFix& f : shown.fixed)
        result += "<li>" + GameWords(f.game) + ": " +
                  HtmlEscape(pool.team_names[pool.field[f.slot]]) + "</li>";
      result += "</ul>\n";
    }
    result += "<dl class=\"summary\"><dt>Method</dt><dd>" +
              HtmlEscape(OutlookMethodWords(*answer)) + "</dd><dt>Model</dt><dd>" +
              HtmlEscape(OutlookModelWords(answer->model)) + "</dd><dt>Games</dt><dd>" +
              HtmlEscape(GamesLeftWords(answer->games_left)) + "</dd></dl>\n" + pager +
              OutlookChancesTable(under, ctx, begin, begin + kRowsPerPage);
  }

  body +=
      "<p>Choose the winners of some of the games left: the chances of every entry are "
      "computed as if they had won, and the pool is not changed.</p>\n" +
      result;
  body += "<form method=\"get\" action=\"" + ctx.root + kWhatIfPage + "\" id=\"what-if\">\n";
  const string buttons =
      "<div class=\"actions\"><button type=\"submit\">Show the chances</button><a href=\"" +
      ctx.root + kWhatIfPage + "\">Clear every choice</a></div>\n";
  body += buttons;
  std::vector<string> problem_of(kGames);
  for (const Choice* c : problems) problem_of[c->game] = c->problem;
  for (int r = pool.results_through_round + 1; r <= kRounds; ++r) {
    string games;
    for (int j = 0; j < GamesInRound(r); ++j) {
      const int g = FirstGameOfRound(r) + j;
      // Asks the real pool, not the one with the choices in it, so that a game fixed by a choice
      // keeps its row and can be changed. The row itself is drawn from the latter, which checks
      // the implied winners too.
      if (!pool.decided[g]) games += GameRows(shown.pool, g, problem_of[g]);
    }
    if (!games.empty())
      body += "<h2>Round " + Num(r) + "</h2>\n<div class=\"games\">\n" + games + "</div>\n";
  }
  body += buttons + "</form>\n";
  return {200, SitePage(view, ctx, title, body, kWhatIfScript), ""};
}

}  // namespace web
