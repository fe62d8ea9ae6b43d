/*
 * Finds one entry in the picks file and builds the file's new bytes without it or with another
 * player line. A caller fills a PicksFileText, gets an index from one of the two lookups, and
 * passes it to WithoutEntry or WithPlayerLine. Both return a new string and leave the text they
 * were given unchanged; nothing here writes to disk. PlayerLineProblem is a separate check, which
 * WithPlayerLine does not make itself.
 */
#include "pool/entry_edit.h"

#include <vector>

#include "platform/text.h"
#include "pool/picks_file.h"
#include "pool/pool_files.h"
#include "pool/typed_text.h"

// Rounds up, so a last entry cut short still counts: 192 lines give 3 entries, and so do 130, the
// third having 2 lines.
int64_t PicksFileText::Entries() const {
  return static_cast<int64_t>((lines.lines.size() + kEntryLines - 1) / kEntryLines);
}

bool PicksFileText::Whole() const { return lines.lines.size() % kEntryLines == 0; }

// `entry` must be from 0 to Entries() - 1. Even an entry cut short has this line, as it is the
// entry's first.
std::string_view PicksFileText::PlayerLine(int64_t entry) const {
  return lines.lines[static_cast<size_t>(entry) * kEntryLines].text;
}

int ReadPicksFileText(std::string_view dir, PicksFileText& text) {
  const int code = ReadWholeFile(PoolFilePath(dir, kPicksFileName), text.bytes);
  // The lines are views into text.bytes, so the bytes must not change once they are split.
  text.lines = SplitTextLines(text.bytes);
  return code;
}

int64_t PlayerLineNumber(int64_t entry) { return entry * static_cast<int64_t>(kEntryLines) + 1; }

namespace {

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string EntryName(const PicksFileText& text, int64_t entry) {
  return "the entry at line " + IntText(PlayerLineNumber(entry)) + " (" +
         Quoted(text.PlayerLine(entry)) + ")";
}

}  // namespace

EntryLookup FindEntryAtLine(const PicksFileText& text, int64_t line, std::string_view file) {
  EntryLookup lookup;
  const int64_t entries = text.Entries();
  const int64_t lines = static_cast<int64_t>(text.lines.lines.size());
  if (entries == 0) {
    lookup.error = std::string(file) + " holds no entry";
  } else if (line < 1 || line > lines) {
    lookup.error = std::string(file) + " has no line " + IntText(line) + ": its " +
                   IntText(entries) + (entries == 1 ? " entry is" : " entries are") +
                   " on lines 1 to " + IntText(lines);
  } else if ((line - 1) % static_cast<int64_t>(kEntryLines) != 0) {
    const int64_t entry = (line - 1) / static_cast<int64_t>(kEntryLines);
    lookup.error = "line " + IntText(line) + " of " + std::string(file) + " is a pick of " +
                   EntryName(text, entry) + ": name an entry by the line of its player line (" +
                   IntText(PlayerLineNumber(entry)) + ")";
  } else {
    lookup.entry = (line - 1) / static_cast<int64_t>(kEntryLines);
  }
  return lookup;
}

EntryLookup FindEntryOfPlayer(const PicksFileText& text, std::string_view player,
                              std::string_view file) {
  EntryLookup lookup;
  std::vector<int64_t> found;
  // Goes through all entries rather than stopping at the first match, since a second match makes
  // the name ambiguous.
  for (int64_t entry = 0; entry < text.Entries(); ++entry)
    if (text.PlayerLine(entry) == player) found.push_back(entry);
  if (found.size() == 1) {
    lookup.entry = found.front();
  } else if (found.empty()) {
    lookup.error = "no entry of " + std::string(file) + " has the player line " + Quoted(player) +
                   " (exactly: letter case and blanks count)";
  } else {
    std::string lines;
    // Two matches read "1 and 129", three "1, 65 and 129".
    for (size_t k = 0; k < found.size(); ++k)
      lines += (k == 0                  ? ""
                : k + 1 == found.size() ? " and "
                                        : ", ") +
               IntText(PlayerLineNumber(found[k]));
    lookup.error = Quoted(player) + " is the player line of " + IntText(found.size()) +
                   " entries of " + std::string(file) + ", on lines " + lines +
                   ": name one with --line";
  }
  return lookup;
}

std::string WithoutEntry(const PicksFileText& text, int64_t entry) {
  TextLines rest;
  // What follows the last line, such as a Ctrl-Z and the bytes after it, belongs to no entry and
  // is carried over.
  rest.rest = text.lines.rest;
  const size_t begin = static_cast<size_t>(entry) * kEntryLines;
  // Entry 1 covers indexes 64 to 127. The end is capped at the last line, so removing an entry cut
  // short stays within the file.
  const size_t end = std::min(begin + kEntryLines, text.lines.lines.size());
  rest.lines.reserve(text.lines.lines.size() - (end - begin));
  rest.lines.insert(rest.lines.end(), text.lines.lines.begin(), text.lines.lines.begin() + begin);
  rest.lines.insert(rest.lines.end(), text.lines.lines.begin() + end, text.lines.lines.end());
  return JoinTextLines(rest);
}

std::string WithPlayerLine(const PicksFileText& text, int64_t entry, std::string_view player) {
  TextLines changed = text.lines;
  // Only the text is replaced; the line end is stored apart and stays. `player` need only live
  // until the join has built the result.
  changed.lines[static_cast<size_t>(entry) * kEntryLines].text = player;
  return JoinTextLines(changed);
}

std::string PlayerLineProblem(std::string_view player) {
  switch (CheckTypedText(player, kMaxLineLength)) {
    case TypedTextFault::kNone: return "";
    case TypedTextFault::kBlank: return "the new player line is blank";
    case TypedTextFault::kNotUtf8: return "the new player line has bytes that are not UTF-8 text";
    case TypedTextFault::kControl:
      return "the new player line must not contain tabs, line breaks or control characters";
    case TypedTextFault::kTooLong:
      // The length is in bytes, not letters: "Zoë" counts as 4.
      return "the new player line has " + IntText(static_cast<long long>(player.size())) +
             " bytes; a player line holds at most " + IntText(kMaxLineLength);
  }
  return "";
}
