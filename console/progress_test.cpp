#include <cstring>
#include <string>
#include <thread>

#include "console/console.h"
#include "platform/screen.h"
#include "pool/standings.h"
#include "tests/pools.h"
#include "tests/scripted_console.h"

namespace {

class ProgressRowTest : public PoolTest {};

// The row shows between key reads only, and the screen is whole after it:
// the last row's text and colours, the cursor and the colour written next.
TEST_F(ProgressRowTest, ShownBetweenKeysAndRestored) {
  ScriptedConsole console;
  for (int i = 1; i <= 30; ++i) WriteLn("line " + std::to_string(i));  // scrolls
  Write("last row");
  TextColor(14);
  const ScreenModel before = Screen();
  {
    ProgressRow row("Writing the standings", "players", 90000);
    row.Show(5000);
    row.Show(6000);  // too soon: not drawn
    ASSERT_EQ(console.Refreshes().size(), 1u);
    EXPECT_EQ(console.Refreshes()[0].Row(25),
              "  Writing the standings: 5000 of 90000 players" + std::string(33, ' ') + " ");
    EXPECT_EQ(console.Refreshes()[0].Row(24), before.Row(24));
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    row.Show(7000);
    ASSERT_EQ(console.Refreshes().size(), 2u);
    EXPECT_EQ(console.Refreshes()[1].Row(25).substr(0, 30), "  Writing the standings: 7000 ");
  }  // cleared on the way out
  ASSERT_EQ(console.Refreshes().size(), 3u);
  for (const ScreenModel* screen :
       {static_cast<const ScreenModel*>(&Screen()), &console.Refreshes()[2]}) {
    EXPECT_EQ(std::memcmp(screen->cells, before.cells, sizeof before.cells), 0);
    EXPECT_EQ(screen->row, before.row);
    EXPECT_EQ(screen->column, before.column);
    EXPECT_EQ(screen->attr, before.attr);
  }
  EXPECT_TRUE(console.Snapshots().empty());
  ProgressRow unused("Scoring the entries", "entries");
  unused.Clear();  // never shown: nothing to restore, nothing shown
  EXPECT_EQ(console.Refreshes().size(), 3u);
}

// A report to the screen is written by the console's thread with no row; to
// a file, on the pass threads with the row.
TEST_F(ProgressRowTest, ReportPassOptionsByDestination) {
  ScriptedConsole console;
  ProgressRow row("Writing all picks", "entries");
  ASSERT_EQ(ReportFile.OpenStandardOutput(), 0);
  PassOptions screen = ReportPassOptions(&row);
  EXPECT_EQ(screen.threads, 1u);
  EXPECT_FALSE(screen.progress);
  ASSERT_EQ(ReportFile.Rewrite("report.txt"), 0);
  PassOptions file = ReportPassOptions(&row);
  EXPECT_EQ(file.threads, 0u);
  ASSERT_TRUE(file.progress);
  file.progress(12, 1000);
  ASSERT_EQ(console.Refreshes().size(), 1u);
  EXPECT_EQ(console.Refreshes()[0].Row(25).substr(0, 33), "  Writing all picks: 12 entries  ");
  ReportFile.Close();
}

}  // namespace
