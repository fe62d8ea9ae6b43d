// Option P: scoring every entry of the picks file and the pool standings.
//
// A pool may hold a million entries (700 MB), so the pass runs at close to
// the speed of reading the file once: a second thread reads and splits the
// lines in large blocks, each pick is compared in whole words with the
// winner of its game or looked up in a small table of the teams still in,
// the standings are compact records put in order by a linear stable sort,
// and the report is formatted by hand into large writes.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "entries/entries.h"
#include "platform/screen.h"
#include "platform/short_text.h"
#include "platform/text.h"
#include "platform/text_file.h"
#include "scoring/scoring.h"
#include "shell/shell.h"

int64_t PlayerCount = 0;

namespace {

const char kPicksFileName[] = "TOURNIX.DAT";
constexpr size_t kEntryLines = kFieldSize;  // the player line and 63 picks
constexpr size_t kPrefetch = 16;            // standings fetched ahead when printing
constexpr size_t kLineStart = 64;           // room for the start of a standings line

// Standings in file order, kept in blocks so that a million of them are
// never moved as they grow.
class StandingList {
 public:
  void Add(const StandingEntry& entry) {
    if ((size_ & kMask) == 0) blocks_.push_back(std::make_unique<StandingEntry[]>(kMask + 1));
    blocks_.back()[size_ & kMask] = entry;
    ++size_;
  }
  size_t size() const { return size_; }
  const StandingEntry& operator[](size_t i) const { return blocks_[i >> kShift][i & kMask]; }
  void Clear() {
    std::vector<std::unique_ptr<StandingEntry[]>>().swap(blocks_);
    size_ = 0;
  }

 private:
  static constexpr int kShift = 14;
  static constexpr size_t kMask = (size_t{1} << kShift) - 1;
  std::vector<std::unique_ptr<StandingEntry[]>> blocks_;
  size_t size_ = 0;
};

// The standings, and the order to print them in once sorted.
StandingList g_standings;
std::vector<uint32_t> g_order;
// The entry being scored: its record and its lines, with the next to read.
StandingEntry g_working;
LineSpan g_entry;
size_t g_next_line = 0;

// By the line of a pick in an entry (1..63): the winner of its game if the
// round is decided, for comparing picks in whole words, and the weight of its
// round. The picks of the decided rounds come first.
ShortText g_pick_winner[kEntryLines];
int32_t g_pick_weight[kEntryLines];
int g_decided_picks = 0;

// How many slots of round ResultsThroughRound hold each team, that is the
// teams still in: a pick of an undecided round earns its weight once per
// slot. At most 64 names, in a table so sparse that nearly every look-up
// ends at the first place looked, with no branch to guess.
class TeamsStillIn {
 public:
  void Count(int k) {
    std::fill(std::begin(index_), std::end(index_), 0);
    teams_[0] = Team();  // index 0: no team
    size_t teams = 1;
    if (k < 0 || k >= kRounds) return;
    for (int i = 1; i <= GamesInRound(k); ++i) {
      ShortText text = ShortText::Copy(Results[k][i].str());
      size_t at = text.Hash() >> kShift;
      while (index_[at] != 0 && !(teams_[index_[at]].text == text)) at = (at + 1) % kTableSize;
      if (index_[at] == 0) {
        index_[at] = static_cast<uint8_t>(teams);
        teams_[teams++] = Team{text, 0};
      }
      ++teams_[index_[at]].slots;
    }
  }
  // The number of slots that hold `team`.
  int Slots(const ShortText& team) const {
    for (size_t at = team.Hash() >> kShift;; at = (at + 1) % kTableSize) {
      const Team& t = teams_[index_[at]];
      const bool found = t.text == team;
      if (found | (index_[at] == 0)) return found ? t.slots : 0;
    }
  }

 private:
  static constexpr int kShift = 52;
  static constexpr size_t kTableSize = size_t{1} << (64 - kShift);
  struct Team {
    ShortText text{0, 0, 0, ~0ull};  // no text has this length
    int slots = 0;
  };
  uint8_t index_[kTableSize];  // 0, or where the team of this place is
  Team teams_[kFieldSize + 1];
};
TeamsStillIn g_still_in;

void PrepareTables() {
  const int k = ResultsThroughRound;
  g_decided_picks = 0;
  int line = 1;
  for (int r = 1; r <= kRounds; ++r) {
    for (int g = 1; g <= GamesInRound(r); ++g, ++line) {
      g_pick_weight[line] = Weights[r];
      if (r > k) continue;
      g_pick_winner[line] = ShortText::Copy(Results[r][g].str());
      g_decided_picks = line;
    }
  }
  g_still_in.Count(k);
}

// A pick as it is compared: cut to 19, quotes stripped.
inline std::string_view PickText(std::string_view line) {
  return StripQuotes(line.substr(0, TeamName::kMaxLength));
}

// The sums of ScoreRound and AddStillPossible for a whole entry, in one
// tight loop for pools of millions of entries. Without quotes in its picks,
// a pick is its line cut to 19.
template <bool kQuotes>
[[gnu::noinline]] void ScoreWholeEntry(const LineSpan& lines) {
  auto pick = [&lines](int line) {
    std::string_view text = lines[line];
    if (kQuotes) return ShortText::Load(PickText(text));
    return ShortText::Load(text.substr(0, std::min(text.size(), TeamName::kMaxLength)));
  };
  int32_t score = 0, still = 0;
  int line = 1;
  for (const int decided = g_decided_picks; line <= decided; ++line) {
    // Without a branch: half the picks are right, and no order to guess.
    bool right = pick(line) == g_pick_winner[line];
    score += g_pick_weight[line] & -static_cast<int32_t>(right);
  }
  for (; line < static_cast<int>(kEntryLines); ++line)
    still += g_pick_weight[line] * g_still_in.Slots(pick(line));
  g_working.Score = score;
  g_working.StillPossible = still;
  g_working.MaxPossible = score + still;
}

// A whole entry without the trace; most entries' picks hold no quote.
void ScoreWholeEntry(const LineSpan& lines) {
  const char* first = lines[1].data();
  const std::string_view last = lines[kEntryLines - 1];
  if (std::memchr(first, '"', last.data() + last.size() - first)) {
    ScoreWholeEntry<true>(lines);
  } else {
    ScoreWholeEntry<false>(lines);
  }
}

void ReleaseStandings() {
  g_standings.Clear();
  std::vector<uint32_t>().swap(g_order);
}

// The sort key of a standing: it ascends as MaxPossible descends.
uint32_t SortKey(const StandingEntry& entry) {
  return ~(static_cast<uint32_t>(entry.MaxPossible) ^ 0x80000000u);
}

// Puts the standings in order, highest MaxPossible first and equal values in
// file order: a stable radix sort of the entries' numbers on 16-bit digits of
// the key, linear in the entries. The high digit is the same for all unless
// the weights are large, and then needs no pass.
void SortStandings() {
  const size_t n = g_standings.size();
  std::vector<size_t> start(size_t{1} << 16);
  g_order.resize(n);
  uint32_t high_digits = 0;  // which bits of the high digit differ
  for (size_t i = 0; i < n; ++i) {
    const uint32_t key = SortKey(g_standings[i]);
    ++start[key & 0xFFFF];
    high_digits |= (key ^ SortKey(g_standings[0])) >> 16;
  }
  size_t sum = 0;
  for (size_t& s : start) sum += std::exchange(s, sum);
  for (size_t i = 0; i < n; ++i)
    g_order[start[SortKey(g_standings[i]) & 0xFFFF]++] = static_cast<uint32_t>(i);
  if (high_digits == 0) return;
  std::vector<uint32_t> sorted(n);
  std::fill(start.begin(), start.end(), 0);
  for (uint32_t i : g_order) ++start[SortKey(g_standings[i]) >> 16];
  sum = 0;
  for (size_t& s : start) sum += std::exchange(s, sum);
  for (uint32_t i : g_order) sorted[start[SortKey(g_standings[i]) >> 16]++] = i;
  g_order.swap(sorted);
}

// Writes the decimal text of n at `out`; returns the end.
char* PutInt(char* out, int64_t n) {
  uint64_t u = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  if (n < 0) *out++ = '-';
  char digits[20];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  while (count > 0) *out++ = digits[--count];
  return out;
}

char* Put(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

}  // namespace

void ReportPoolResults() {
  ClrScr();
  ScoreAllEntries();
  if (KeepRunning) OpenReport();
  if (KeepRunning) PrintStandings();
  CloseReport();
  ReleaseStandings();  // after a fatal error the standings are not printed
}

void ScoreAllEntries() {
  LoadWeights();
  if (!KeepRunning) return;
  if (PicksFile.OpenRead(kPicksFileName) != 0) {
    WriteLn("  Not able to open file containing picks.");
    WriteLn("  You must enter at least one entry before using this option.");
    KeepRunning = false;
    return;
  }
  PlayerCount = 0;
  ReleaseStandings();
  PrepareTables();
  {
    // The only error inside an entry is met at the end of the file: a last
    // entry cut short, which ends the pass.
    LineGroupReader reader(PicksFile, kEntryLines, StandingName::kMaxLength);
    for (;;) {
      LineSpan lines = reader.Next();
      if (lines.empty()) break;
      for (size_t i = 0; i < lines.size(); i += kEntryLines)
        ScoreEntry(lines.Sub(i, std::min(kEntryLines, lines.size() - i)));
    }
  }
  PicksFile.Close();
  SortStandings();
}

void ScoreEntry(const LineSpan& lines) {
  g_entry = lines;
  g_next_line = 1;
  ++PlayerCount;
  std::string_view name = StripQuotes(lines[0].substr(0, StandingName::kMaxLength));
  g_working.NameLength = static_cast<uint8_t>(name.size());
  std::memcpy(g_working.Name, name.data(), name.size());
  if (!Debug && lines.size() == kEntryLines) {
    ScoreWholeEntry(lines);
    InsertStanding(g_working);
    return;
  }
  g_working.Score = 0;
  g_working.StillPossible = 0;
  g_working.MaxPossible = 0;
  if (Debug) WriteLn("  Processing entries for " + std::string(g_working.NameText()));
  for (int r = 1; r <= kRounds; ++r) {
    if (KeepRunning) ScoreRound(r);
  }
  if (KeepRunning) {
    if (Debug) {
      WriteLn("  Player number " + IntText(PlayerCount) + ": " + std::string(g_working.NameText()));
    }
    InsertStanding(g_working);
  }
}

void ScoreRound(int r) {
  for (int g = 1; g <= GamesInRound(r); ++g) {
    if (g_next_line < g_entry.size() && KeepRunning) {
      const size_t line = g_next_line++;
      std::string_view pick = StripQuotes(g_entry[line].substr(0, TeamName::kMaxLength));
      // Only decided rounds score: a later round's empty result slot must not
      // match an empty pick.
      if (r <= ResultsThroughRound && ShortText::Load(pick) == g_pick_winner[line])
        g_working.Score += Weights[r];
      if (r > ResultsThroughRound) AddStillPossible(r, pick);
      g_working.MaxPossible = g_working.Score + g_working.StillPossible;
    } else if (KeepRunning) {
      WriteLn("  Did not find enough picks for player " + std::string(g_working.NameText()));
      WriteLn("  This indicates a fatal error in your " + std::string(kPicksFileName) + " file");
      KeepRunning = false;
    }
  }
}

void AddStillPossible(int r, std::string_view pick) {
  if (Debug)
    WriteLn(std::string(g_working.NameText()) + " " + IntText(r) + " " + std::string(pick));
  g_working.StillPossible += Weights[r] * g_still_in.Slots(ShortText::Load(pick));
}

void InsertStanding(const StandingEntry& entry) { g_standings.Add(entry); }

void PrintStandings() {
  if (PlayerCount == 0) return;
  ReportFile.WriteLine("  There are " + IntText(PlayerCount) + " players.");
  ReportFile.WriteLine();
  // Each line is put together in one piece, from fixed-size moves: a
  // million of them are written. Its start is the same for a whole group.
  char start[kLineStart] = {};
  size_t start_length = 0;
  char line[2 * kLineStart];
  int64_t previous = 0;
  for (size_t n = 0; n < g_order.size(); ++n) {
    // The records of one group lie far apart: fetch ahead.
    if (n + kPrefetch < g_order.size()) __builtin_prefetch(&g_standings[g_order[n + kPrefetch]]);
    const StandingEntry& entry = g_standings[g_order[n]];
    if (n == 0 || entry.MaxPossible != previous) {
      if (entry.MaxPossible != previous) ReportFile.WriteLine();
      char* end = Put(start, "After round ");
      end = PutInt(end, ResultsThroughRound);
      end = Put(end, " with ");
      end = PutInt(end, entry.MaxPossible);
      end = Put(end, " possible points (");
      start_length = static_cast<size_t>(end - start);
    }
    std::memcpy(line, start, kLineStart);
    char* end = PutInt(line + start_length, entry.Score);
    end = Put(end, " so far) ");
    std::memcpy(end, entry.Name, sizeof entry.Name);
    end = Put(end + entry.NameLength, "\r\n");
    ReportFile.Write(std::string_view(line, static_cast<size_t>(end - line)));
    previous = entry.MaxPossible;
  }
  ReleaseStandings();
}

void ResetStandings() {
  PlayerCount = 0;
  g_working = StandingEntry();
  g_entry = LineSpan();
  g_next_line = 0;
  ReleaseStandings();
}
