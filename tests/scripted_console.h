// scripted_console.h: a console backend for tests. Keys come from a script;
// the screen is recorded each time a key is asked for.
#pragma once

#include <string>
#include <vector>

#include "platform/screen.h"

// Script syntax: plain characters are keys; names in braces are special keys:
// {ESC} {ENTER} {BS} {TAB} {UP} {DOWN} {LEFT} {RIGHT} {HOME} {END} {PGUP}
// {PGDN} {INS} {DEL} {F1}..{F10} {ALT-X}, and {0xNN} for any byte. "\n" is
// Enter too. Keys without a character give 0 and then their scan code.
class ScriptedConsole : public ConsoleBackend {
 public:
  explicit ScriptedConsole(std::string_view script = "");
  // Installs itself as the console backend; the destructor uninstalls it.
  ~ScriptedConsole() override;

  void AddKeys(std::string_view script);
  void Present(const ScreenModel& screen) override;
  // The screens shown between key reads (progress rows), apart from Snapshots().
  void Refresh(const ScreenModel& screen) override { refreshes_.push_back(screen); }
  const std::vector<ScreenModel>& Refreshes() const { return refreshes_; }
  // Throws RuntimeError 100 at "script" once the script is used up.
  int ReadKeyCode() override;
  void Bell() override { ++bells_; }
  bool StandardOutputIsConsole() const override { return stdout_is_console_; }
  void SetStandardOutputIsConsole(bool v) { stdout_is_console_ = v; }

  // The screen as it was when key number i (0-based) was asked for.
  const std::vector<ScreenModel>& Snapshots() const { return snapshots_; }
  // Row r (1-based) of snapshot i, trailing blanks removed.
  std::string RowAt(size_t i, int r) const;
  // All rows of snapshot i joined by "\n", trailing blanks and trailing
  // empty rows removed.
  std::string TextAt(size_t i) const;
  // The same for the current screen.
  static std::string CurrentText();
  size_t KeysLeft() const { return keys_.size() - next_; }
  int Bells() const { return bells_; }

 private:
  std::vector<int> keys_;
  size_t next_ = 0;
  std::vector<ScreenModel> snapshots_;
  std::vector<ScreenModel> refreshes_;
  int bells_ = 0;
  bool stdout_is_console_ = true;
};

// Decodes a script into key codes (see above).
std::vector<int> ParseKeyScript(std::string_view script);
