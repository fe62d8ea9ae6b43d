// The progress row: drawn straight into the last row of the model, so that
// neither the cursor nor the scrolling of the screen's own text moves.
#include <algorithm>
#include <cstring>
#include <string>

#include "console/console.h"
#include "platform/screen.h"
#include "platform/text.h"

unsigned PassThreadCount = 0;

namespace {
constexpr auto kRedrawPeriod = std::chrono::milliseconds(100);
}

ProgressRow::ProgressRow(std::string what, std::string unit, int64_t total)
    : what_(std::move(what)), unit_(std::move(unit)), total_(total) {}

void ProgressRow::Show(int64_t count) {
  const auto now = std::chrono::steady_clock::now();
  if (shown_ && now - drawn_ < kRedrawPeriod) return;
  drawn_ = now;
  ScreenModel& screen = Screen();
  ScreenCell* row = screen.cells[kScreenRows - 1];
  if (!shown_) std::copy(row, row + kScreenColumns, saved_);
  shown_ = true;
  std::string text = "  " + what_ + ": " + IntText(count);
  if (total_ > 0) text += " of " + IntText(total_);
  if (!unit_.empty()) text += " " + unit_;
  // The last column stays as it was: a DOS console scrolls when it is written.
  text.resize(kScreenColumns - 1, ' ');
  for (int c = 0; c < kScreenColumns - 1; ++c)
    row[c] = ScreenCell{static_cast<uint8_t>(text[static_cast<size_t>(c)]), screen.attr};
  if (ConsoleBackend* console = GetConsoleBackend()) console->Refresh(screen);
}

void ProgressRow::Clear() {
  if (!shown_) return;
  shown_ = false;
  ScreenModel& screen = Screen();
  std::copy(saved_, saved_ + kScreenColumns, screen.cells[kScreenRows - 1]);
  if (ConsoleBackend* console = GetConsoleBackend()) console->Refresh(screen);
}

PassOptions ReportPassOptions(ProgressRow* progress) {
  PassOptions options;
  if (ReportFile.IsScreen()) {
    options.threads = 1;  // the report's own text goes on the screen, from this thread
    return options;
  }
  options.threads = PassThreadCount;
  if (progress) options.progress = [progress](int64_t done, uint64_t) { progress->Show(done); };
  return options;
}
