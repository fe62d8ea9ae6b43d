/*
 * Splits CSV text into records and matches them by name to the teams, giving one rating for each
 * team in the order of the names. CsvRecords handles quotes and line counting, ParseRating judges
 * a single number, and ParseRatingsCsv applies the rules on rows, header and repeats. A bad row
 * ends the parse with its line in the reason; missing teams can only be told after the last row.
 */
#include "apps/tournix-pool/ratings_csv.h"

#include <charconv>
#include <cmath>

#include "platform/text.h"

namespace {

// RFC 4180 records of `text`, each with the line it starts on; CR LF or LF
// ends a record outside quotes. False when a quote is left open.
struct CsvRecord {
  int line = 0;
  std::vector<std::string> fields;
};
bool CsvRecords(std::string_view text, std::vector<CsvRecord>* records, int* bad_line) {
  int line = 1;
  size_t i = 0;
  while (i < text.size()) {
    CsvRecord rec;
    rec.line = line;
    std::string field;
    bool record_done = false;
    while (!record_done) {
      if (i < text.size() && text[i] == '"') {
        ++i;
        // Inside quotes commas and line ends belong to the field; line ends are still counted, so
        // later records keep their true line.
        for (;;) {
          if (i >= text.size()) {
            *bad_line = rec.line;
            return false;
          }
          if (text[i] == '"') {
            // A doubled quote stands for one quote character: "a""b" in quotes reads as a"b.
            if (i + 1 < text.size() && text[i + 1] == '"') {
              field += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          if (text[i] == '\n') ++line;
          field += text[i++];
        }
      }
      // Reads an unquoted field, or whatever follows a closing quote, which is added to the same
      // field.
      while (i < text.size() && text[i] != ',' && text[i] != '\n' && text[i] != '\r')
        field += text[i++];
      rec.fields.push_back(std::move(field));
      field.clear();
      // A comma promises another field even at the end of the text, so "Duke," gives two fields,
      // the second empty.
      if (i < text.size() && text[i] == ',') {
        ++i;
        continue;
      }
      if (i < text.size() && text[i] == '\r') ++i;
      if (i < text.size() && text[i] == '\n') ++i;
      ++line;
      record_done = true;
    }
    // A blank line reads as one empty field and is dropped here, after it has been counted.
    if (!(rec.fields.size() == 1 && rec.fields[0].empty())) records->push_back(std::move(rec));
  }
  return true;
}

bool ParseRating(const std::string& text, double* value) {
  size_t b = text.find_first_not_of(' '), e = text.find_last_not_of(' ');
  if (b == std::string::npos) return false;
  const char* first = text.data() + b;
  const char* last = text.data() + e + 1;
  // from_chars takes no leading plus sign, so it is stepped over.
  if (*first == '+') ++first;
  auto [end, ec] = std::from_chars(first, last, *value);
  // The whole trimmed text must be used, which refuses "1500x"; isfinite refuses "inf" and "nan",
  // which from_chars accepts.
  return ec == std::errc() && end == last && std::isfinite(*value);
}

}  // namespace

bool ParseRatingsCsv(std::string_view text, const std::vector<std::string>& team_names,
                     std::vector<double>* ratings, std::string* error) {
  // Spreadsheets often save CSV as UTF-8 with a byte-order mark.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<CsvRecord> records;
  int bad_line = 0;
  if (!CsvRecords(text, &records, &bad_line)) {
    *error = "line " + std::to_string(bad_line) + ": a quoted field is not closed";
    return false;
  }
  // Ratings gather here and are moved to the caller only on success, so a failed parse leaves
  // `ratings` as it was.
  std::vector<double> by_id(team_names.size(), 0);
  // The line that gave each team its rating; 0 means none yet, as lines count from 1.
  std::vector<int> line_of(team_names.size(), 0);
  for (size_t n = 0; n < records.size(); ++n) {
    const CsvRecord& rec = records[n];
    const std::string where = "line " + std::to_string(rec.line) + ": ";
    if (rec.fields.size() != 2) {
      *error =
          where + "expected two fields, team,rating; found " + std::to_string(rec.fields.size());
      return false;
    }
    double rating = 0;
    if (!ParseRating(rec.fields[1], &rating)) {
      // The header is looked for only when the first record's rating is no number, so a file
      // without one loses no row.
      if (n == 0 && UpCaseString(rec.fields[0]) == "TEAM" &&
          UpCaseString(rec.fields[1]) == "RATING")
        continue;  // the header
      *error = where + "\"" + rec.fields[1] + "\" is not a rating (a number such as 1500)";
      return false;
    }
    for (size_t id = 0; id < team_names.size(); ++id) {
      if (team_names[id] != rec.fields[0]) continue;
      // A repeated row with the same rating passes; only a different one is refused.
      if (line_of[id] != 0 && by_id[id] != rating) {
        *error = where + "a second rating for " + team_names[id] + " (the first on line " +
                 std::to_string(line_of[id]) + ")";
        return false;
      }
      by_id[id] = rating;
      line_of[id] = rec.line;
    }
  }
  std::vector<std::string> missing;
  for (size_t id = 0; id < team_names.size(); ++id)
    if (line_of[id] == 0) missing.push_back(team_names[id]);
  if (!missing.empty()) {
    *error = "no rating for " + missing[0];
    if (missing.size() > 1)
      *error += " (and " + std::to_string(missing.size() - 1) + " more teams of the field)";
    return false;
  }
  *ratings = std::move(by_id);
  return true;
}
