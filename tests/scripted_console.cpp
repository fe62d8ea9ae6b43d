// The scripted console backend of the tests.
#include "tests/scripted_console.h"

#include <cctype>
#include <map>

#include "platform/errors.h"
#include "platform/screen.h"

// Walks the script once, turning each character or braced name into its codes: "{UP}a" gives 0,
// 72, 97.
std::vector<int> ParseKeyScript(std::string_view script) {
  static const std::map<std::string, std::vector<int>> kNames = {
      {"ESC", {27}},     {"ENTER", {13}},   {"BS", {8}},      {"TAB", {9}},
      {"UP", {0, 72}},   {"DOWN", {0, 80}}, {"LEFT", {0, 75}}, {"RIGHT", {0, 77}},
      {"HOME", {0, 71}}, {"END", {0, 79}},  {"PGUP", {0, 73}}, {"PGDN", {0, 81}},
      {"INS", {0, 82}},  {"DEL", {0, 83}},
  };
  // The PC keyboard's letter rows begin at scan codes 16, 30 and 44.
  static const std::pair<std::string_view, int> kLetterRows[] = {
      {"QWERTYUIOP", 16}, {"ASDFGHJKL", 30}, {"ZXCVBNM", 44}};
  std::vector<int> keys;
  for (size_t i = 0; i < script.size(); ++i) {
    char c = script[i];
    if (c == '\n') {
      keys.push_back(13);
      continue;
    }
    size_t close = c == '{' ? script.find('}', i) : std::string_view::npos;
    // A brace that is not closed, or closed at once as in "{}", is typed as a plain character.
    if (close == std::string_view::npos || close == i + 1) {
      keys.push_back(static_cast<unsigned char>(c));
      continue;
    }
    std::string name(script.substr(i + 1, close - i - 1));
    i = close;
    if (auto it = kNames.find(name); it != kNames.end()) {
      keys.insert(keys.end(), it->second.begin(), it->second.end());
    } else if (name.size() >= 2 && name[0] == 'F' && std::isdigit(static_cast<unsigned char>(name[1]))) {
      keys.push_back(0);
      // F1 gives 59 and F10 gives 68, each after a 0.
      keys.push_back(58 + std::stoi(name.substr(1)));
    } else if (name.rfind("ALT-", 0) == 0 && name.size() == 5) {
      for (auto [letters, first] : kLetterRows) {
        // The scan code is the row's first code plus the place in the row: {ALT-X} is second in
        // the row from 44, so 45. The letter must be a capital.
        if (size_t k = letters.find(name[4]); k != std::string_view::npos) {
          keys.push_back(0);
          keys.push_back(first + static_cast<int>(k));
        }
      }
    } else if (name.rfind("0x", 0) == 0) {
      keys.push_back(std::stoi(name.substr(2), nullptr, 16));
    } else {
      // An unknown name is typed as it stands, braces included, so a misspelt key shows up as
      // text.
      for (char n : "{" + name + "}") keys.push_back(static_cast<unsigned char>(n));
    }
  }
  return keys;
}

ScriptedConsole::ScriptedConsole(std::string_view script) : keys_(ParseKeyScript(script)) {
  // The backend holds this object's address, so the console must stay where it is for as long as
  // it is installed.
  SetConsoleBackend(this);
}

ScriptedConsole::~ScriptedConsole() {
  // Another console may have been installed since; that one is left in place.
  if (GetConsoleBackend() == this) SetConsoleBackend(nullptr);
}

// Appends behind the keys not yet read and leaves the read position alone, so it also works in the
// middle of a run.
void ScriptedConsole::AddKeys(std::string_view script) {
  std::vector<int> more = ParseKeyScript(script);
  keys_.insert(keys_.end(), more.begin(), more.end());
}

void ScriptedConsole::Present(const ScreenModel& screen) { snapshots_.push_back(screen); }

int ScriptedConsole::ReadKeyCode() {
  // Ends a program that asks for more keys than planned, where waiting would hang the test.
  if (next_ >= keys_.size()) throw RuntimeError::Io(kReadError, "script");
  return keys_[next_++];
}

namespace {
std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
std::string TextOf(const ScreenModel& screen) {
  std::string text;
  // Empty rows between text stay as empty lines; the loop below takes off those at the end.
  for (int r = 1; r <= kScreenRows; ++r) text += Trimmed(screen.Row(r)) + "\n";
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}
}  // namespace

// at() throws std::out_of_range for a snapshot that was not recorded.
std::string ScriptedConsole::RowAt(size_t i, int r) const { return Trimmed(snapshots_.at(i).Row(r)); }
std::string ScriptedConsole::TextAt(size_t i) const { return TextOf(snapshots_.at(i)); }
std::string ScriptedConsole::CurrentText() { return TextOf(Screen()); }
