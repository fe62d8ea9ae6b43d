// The terminal driver: paints the screen model onto the controlling terminal
// with ncurses and turns the terminal's keys into the key protocol. The only
// file that includes curses.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <map>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/screen.h"
#include "platform/terminal.h"
#include "platform/terminal_keys.h"
#include "platform/terminal_text.h"

namespace {

constexpr int kInputPollMs = 100;  // how often a wait for a key looks at the signals
constexpr int kEscDelayMs = 50;    // longest wait to tell ESC from a key sequence
constexpr int kFailedReadsForHangUp = 3;
// The notice while the terminal is too small; the second row names its size.
constexpr const char* kTooSmallNotice[] = {
    "tournix needs a terminal of at least 80x25 - please enlarge it",
    nullptr,
    "Where the window cannot be dragged larger, start one of 80x25",
    "(xterm -geometry 80x25) or set this one with: resize -s 25 80",
    "Ctrl-C leaves tournix.",
};

// The first of SIGINT, SIGTERM, SIGHUP that arrived (Ctrl-C counts as
// SIGINT); 0 while none has.
volatile sig_atomic_t g_signal = 0;

void NoteSignal(int sig) {
  if (g_signal == 0) g_signal = sig;
}

// Handlers only note the signal: the wait for a key sees it and unwinds the
// program. A signal ignored when tournix started stays ignored.
void InstallSignalHandlers() {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old = {};
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction action = {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: a wait ends at once
    sigaction(sig, &action, nullptr);
  }
}

// The terminal taken over, while it is.
struct Terminal {
  SCREEN* screen = nullptr;
  FILE* out = nullptr;
  FILE* in = nullptr;
  int fd = -1;
  bool hung_up = false;  // reads fail: nothing more is painted
};
Terminal* g_terminal = nullptr;

void NoteHangUp() {
  if (g_terminal) g_terminal->hung_up = true;
  NoteSignal(SIGHUP);
}

std::terminate_handler g_previous_terminate = nullptr;

// An exception that nothing caught still gives the terminal back first.
[[noreturn]] void RestoreThenTerminate() {
  RestoreTerminal();
  if (g_previous_terminate) g_previous_terminate();
  std::abort();
}

void RestoreOnEveryExit() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  std::atexit(RestoreTerminal);
  g_previous_terminate = std::set_terminate(RestoreThenTerminate);
}

// The curses key as an input unit of the key decoder.
int InputUnit(int key) {
  if (key >= 0 && key <= 255) return key;
  if (key >= KEY_F(1) && key <= KEY_F(12)) return kKeyF1 + (key - KEY_F(1));
  switch (key) {
    case KEY_UP: return kKeyUp;
    case KEY_DOWN: return kKeyDown;
    case KEY_LEFT: return kKeyLeft;
    case KEY_RIGHT: return kKeyRight;
    case KEY_HOME: return kKeyHome;
    case KEY_END: return kKeyEnd;
    case KEY_PPAGE: return kKeyPageUp;
    case KEY_NPAGE: return kKeyPageDown;
    case KEY_IC: return kKeyInsert;
    case KEY_DC: return kKeyDelete;
    case KEY_BTAB: return kKeyBackTab;
    case KEY_BACKSPACE: return kKeyBackspace;
    case KEY_ENTER: return kKeyEnter;
    default: return kKeyUnknown;
  }
}

// DOS colour numbers 0..7 as curses colours.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

class TerminalConsole : public ConsoleBackend {
 public:
  explicit TerminalConsole(bool stdout_is_terminal)
      : stdout_is_terminal_(stdout_is_terminal), utf8_(LocaleIsUtf8()) {}
  ~TerminalConsole() override { RestoreTerminal(); }

  void Present(const ScreenModel& screen) override {
    model_ = screen;
    Paint();
  }
  void Refresh(const ScreenModel& screen) override { Present(screen); }
  int ReadKeyCode() override;
  void Bell() override {
    if (CanPaint()) beep();
  }
  bool StandardOutputIsConsole() const override { return stdout_is_terminal_; }
  void DropPendingInput() override;

 private:
  static bool CanPaint() { return g_terminal && !g_terminal->hung_up && g_signal != SIGHUP; }
  static bool TooSmall() { return LINES < kScreenRows || COLS < kScreenColumns; }
  void Paint();
  void PaintModel();
  // A cell of `text` drawn with DOS attribute `attr`.
  cchar_t Cell(const std::u32string& text, uint8_t attr);
  short PairFor(short foreground, short background);
  // Waits up to kInputPollMs for input and moves all that has arrived into
  // input_. Notes a hang-up when the terminal is gone.
  void ReceiveInput();
  int DrainCurses();

  bool stdout_is_terminal_;
  bool utf8_;
  ScreenModel model_;
  std::deque<int> input_;  // units received, not yet decoded
  std::deque<int> codes_;  // protocol bytes decoded, not yet read
  std::map<int, short> pairs_;
  int failed_reads_ = 0;
};

short TerminalConsole::PairFor(short foreground, short background) {
  int key = foreground * 256 + background;
  if (auto it = pairs_.find(key); it != pairs_.end()) return it->second;
  short pair = 0;
  int next = static_cast<int>(pairs_.size()) + 1;
  if (next < COLOR_PAIRS && init_pair(static_cast<short>(next), foreground, background) == OK) {
    pair = static_cast<short>(next);
  }
  pairs_[key] = pair;
  return pair;
}

cchar_t TerminalConsole::Cell(const std::u32string& text, uint8_t attr) {
  int foreground = attr & 0x0F;
  int background = (attr >> 4) & 0x07;
  bool bright = foreground >= 8;
  attr_t attrs = A_NORMAL;
  short pair = 0;
  if (has_colors()) {
    short fg = kCursesColour[foreground & 7];
    if (bright && COLORS >= 16) {
      fg = static_cast<short>(fg + 8);
    } else if (bright) {
      attrs |= A_BOLD;
    }
    pair = PairFor(fg, kCursesColour[background]);
  } else if (bright) {
    attrs |= A_BOLD;
  }
  wchar_t wide[CCHARW_MAX + 1] = {};
  for (size_t i = 0; i < text.size() && i < CCHARW_MAX; ++i)
    wide[i] = static_cast<wchar_t>(text[i]);
  cchar_t cell;
  setcchar(&cell, wide, attrs, pair, nullptr);
  return cell;
}

void TerminalConsole::Paint() {
  if (!CanPaint()) return;
  if (TooSmall()) {
    cchar_t blank = Cell(U" ", model_.attr);
    wbkgrndset(stdscr, &blank);
    werase(stdscr);
    int row = 0;
    for (const char* line : kTooSmallNotice) {
      std::string text = line ? std::string(line)
                              : "This terminal is " + std::to_string(COLS) + "x" +
                                    std::to_string(LINES) + ".";
      mvwaddstr(stdscr, row++, 0, text.c_str());
    }
  } else {
    PaintModel();
  }
  wnoutrefresh(stdscr);
  doupdate();
}

void TerminalConsole::PaintModel() {
  // Beyond the 80x25 model the terminal looks like a cleared screen.
  cchar_t blank = Cell(U" ", model_.attr);
  wbkgrndset(stdscr, &blank);
  werase(stdscr);
  int cursor_column = model_.column - 1;
  for (int r = 0; r < kScreenRows; ++r) {
    const ScreenCell* cells = model_.cells[r];
    std::vector<TextPiece> pieces = LayOutText(model_.Row(r + 1), utf8_, TerminalCharWidth);
    int column = 0;
    for (const TextPiece& piece : pieces) {
      // Columns skipped to line text up take the colour of the blank before.
      cchar_t pad = Cell(U" ", cells[piece.first_byte > 0 ? piece.first_byte - 1 : 0].attr);
      for (; column < piece.column; ++column) mvwadd_wch(stdscr, r, column, &pad);
      if (r == model_.row - 1 && piece.first_byte <= static_cast<size_t>(model_.column - 1)) {
        cursor_column = column;
      }
      cchar_t cell = Cell(piece.chars, cells[piece.first_byte].attr);
      mvwadd_wch(stdscr, r, column, &cell);
      column += piece.width;
    }
    // Characters of several bytes leave columns over at the end of the row.
    cchar_t pad = Cell(U" ", cells[kScreenColumns - 1].attr);
    for (; column < kScreenColumns; ++column) mvwadd_wch(stdscr, r, column, &pad);
  }
  wmove(stdscr, model_.row - 1, cursor_column);
}

int TerminalConsole::DrainCurses() {
  int received = 0;
  for (int key = wgetch(stdscr); key != ERR; key = wgetch(stdscr)) {
    ++received;
    if (key == KEY_RESIZE) {
      Paint();
    } else {
      input_.push_back(InputUnit(key));
    }
  }
  return received;
}

void TerminalConsole::ReceiveInput() {
  if (!g_terminal || g_terminal->hung_up) {
    NoteHangUp();
    return;
  }
  // Curses may hold input it has read already (or a resize).
  if (DrainCurses() > 0) return;
  struct pollfd wait = {g_terminal->fd, POLLIN, 0};
  int ready = poll(&wait, 1, kInputPollMs);
  if (ready < 0) {
    if (errno != EINTR) NoteHangUp();
    return;  // a signal: noted by its handler, or a resize for curses
  }
  if (ready == 0) return;
  if (wait.revents & (POLLERR | POLLHUP | POLLNVAL)) {
    NoteHangUp();
    return;
  }
  // Readable yet nothing to read: the end of the terminal's input.
  if (DrainCurses() > 0) {
    failed_reads_ = 0;
  } else if (++failed_reads_ >= kFailedReadsForHangUp) {
    NoteHangUp();
  }
}

int TerminalConsole::ReadKeyCode() {
  for (;;) {
    if (g_signal != 0) throw RuntimeError::Interrupted(g_signal);
    if (!codes_.empty()) {
      int code = codes_.front();
      codes_.pop_front();
      return code;
    }
    if (input_.empty()) {
      ReceiveInput();
      continue;
    }
    if (TooSmall()) {
      // Keys typed while the screen cannot be seen are dropped; Ctrl-C is not.
      for (int unit : input_) {
        if (unit == kCtrlC) NoteSignal(SIGINT);
      }
      input_.clear();
      continue;
    }
    DecodedKey key = DecodeKey(input_);
    if (key.interrupt) NoteSignal(SIGINT);
    codes_.assign(key.codes.begin(), key.codes.end());
  }
}

void TerminalConsole::DropPendingInput() {
  if (g_terminal && !g_terminal->hung_up) DrainCurses();
  for (int unit : input_) {
    if (unit == kCtrlC) NoteSignal(SIGINT);
  }
  input_.clear();
  codes_.clear();
}

// True when standard output is our controlling terminal. A descriptor opened
// through /dev/tty reports the device of /dev/tty itself, not the terminal
// behind it, so devices cannot be compared; the terminal's session can.
bool StandardOutputIsTerminal() {
  if (!isatty(STDOUT_FILENO)) return false;
  pid_t session = tcgetsid(STDOUT_FILENO);
  return session != -1 && session == getsid(0);
}


constexpr const char* kChooseType = "set TERM to your terminal's type, for example: TERM=xterm tournix";

// A terminal description that can show the screen: it places the cursor.
bool CanShowScreen() {
  char* cup = tigetstr("cup");
  return cup != nullptr && cup != reinterpret_cast<char*>(-1);
}

// The types to try for `type`: itself, then its root names by the terminfo
// naming rule (a root, then "-feature" suffixes): an emulator whose own entry
// is not installed here ("xterm-kitty") is shown as the family it extends.
std::vector<std::string> TypesToTry(const std::string& type) {
  std::vector<std::string> types = {type};
  for (size_t cut = type.find_last_of("-."); cut != std::string::npos && cut > 0;
       cut = type.find_last_of("-.", cut - 1)) {
    types.push_back(type.substr(0, cut));
  }
  return types;
}

}  // namespace

std::unique_ptr<ConsoleBackend> OpenTerminalConsole(std::string* problem) {
  if (problem) problem->clear();
  if (g_terminal) return nullptr;
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  const char* term = std::getenv("TERM");
  std::string type = term ? term : "";
  auto unusable = [&](const std::string& why) {
    if (problem) {
      *problem = why + "\n" + kChooseType;
    }
    close(fd);
    return nullptr;
  };
  if (type.empty()) return unusable("the terminal type is not set (TERM)");
  int in_fd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  FILE* out = fdopen(fd, "w");
  FILE* in = in_fd >= 0 ? fdopen(in_fd, "r") : nullptr;
  if (!out || !in) {
    if (out) {
      std::fclose(out);
    } else {
      close(fd);
    }
    if (in) {
      std::fclose(in);
    } else if (in_fd >= 0) {
      close(in_fd);
    }
    return nullptr;
  }
  std::setlocale(LC_CTYPE, "");
  // Installed first, so that curses leaves these signals to us.
  g_signal = 0;
  InstallSignalHandlers();
  use_tioctl(TRUE);
  SCREEN* screen = nullptr;
  bool known = false;
  for (const std::string& candidate : TypesToTry(type)) {
    screen = newterm(candidate.c_str(), out, in);
    if (!screen) continue;
    set_term(screen);
    if (CanShowScreen()) break;
    endwin();
    delscreen(screen);
    screen = nullptr;
    // A type that is known but cannot place the cursor ("dumb") is what the
    // user said the terminal is: no other is tried.
    if (candidate == type) {
      known = true;
      break;
    }
  }
  if (!screen) {
    std::fclose(out);
    std::fclose(in);
    if (problem) {
      *problem = "the terminal type '" + type + "' (TERM) " +
                 (known ? "cannot show the screen" : "is not known here") + "\n" + kChooseType;
    }
    return nullptr;
  }
  g_terminal = new Terminal{screen, out, in, fd};
  RestoreOnEveryExit();
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  // The keypad's keys reach the key decoder as their own sequences, which
  // name the key whatever the terminal's description calls it: keypad 1 is
  // "ESC O q" on every terminal in application keypad mode.
  for (int key : {KEY_A1, KEY_A3, KEY_B2, KEY_C1, KEY_C3}) keyok(key, FALSE);
  nodelay(stdscr, TRUE);
  set_escdelay(kEscDelayMs);
  if (has_colors()) start_color();
  return std::make_unique<TerminalConsole>(StandardOutputIsTerminal());
}

int PendingSignal() { return g_signal; }

void RestoreTerminal() {
  if (!g_terminal) return;
  Terminal* terminal = g_terminal;
  g_terminal = nullptr;
  // On a hung-up terminal the writes fail at once; nothing waits.
  // A terminal without an alternate screen ("linux", "vt100") would keep the
  // last screen of tournix: it is cleared, in the terminal's own colours,
  // with the cursor at the top.
  char* rmcup = tigetstr("rmcup");
  if (!terminal->hung_up && (rmcup == nullptr || rmcup == reinterpret_cast<char*>(-1))) {
    wbkgdset(stdscr, ' ' | A_NORMAL);
    wattrset(stdscr, A_NORMAL);
    wclear(stdscr);
    wmove(stdscr, 0, 0);
    wrefresh(stdscr);
  }
  endwin();
  delscreen(terminal->screen);
  std::fclose(terminal->out);
  std::fclose(terminal->in);
  delete terminal;
}
