// The terminal backend: the model in a terminal of at least 80 x 25, keys and the mouse from it
// through libtermkey. The shell installs it for --backend=tty; screens reach it only through the
// key buffer and the mouse. The terminal is given back as it was found on every way out: the
// normal end, std::exit, SIGTERM, SIGHUP and the crash signals.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <memory>

#include "host/backends.h"
#include "host/compositor.h"
#include "host/pointer_feed.h"
#include "store/sjis.h"
#include "host/tty/tty_keys.h"
#include "host/tty/tty_screen.h"
#include "machine/keyboard.h"
#include "machine/model.h"
#include "machine/mouse.h"

namespace qxm {
namespace {

constexpr int kEscapeWaitMs = 25;
constexpr size_t kTermKeyBuffer = 4096;
// Keys read ahead of the program; past this the terminal keeps the rest until they are wanted.
constexpr size_t kPendingLimit = 256;
constexpr int kKeyBufferSize = 16;
constexpr int kBeepGapMs = 200;
// A paste whose end mark never comes ends when the input has been quiet this long.
constexpr int kPasteQuietMs = 300;
// A control string whose end never comes ends when the input has been quiet this long (a
// terminal sends one in a single write; a pause this long is a person typing again).
constexpr int kStringQuietMs = 1000;
constexpr int kHangUpExit = 128 + SIGHUP;
// Polls that come at once after a frame that changed the picture (more in a row, and the
// screen is one that changes on every poll: it waits as usual).
constexpr int kQuickTurns = 2;

// What is sent on the way in and on every way out: the alternate screen, no line wrap (the last
// cell is written without a scroll), the cursor hidden, bracketed paste, and the keypad in its
// application mode, so that its keys are told from the main block's. The cursor keys stay in
// their normal mode (libtermkey reads both forms); the way out sets it all the same, so that a
// terminal left in the application mode by anything gives the shell its arrows back. Only these
// strings change the terminal's modes: libtermkey is opened without the terminal, so that it
// sends nothing of its own.
constexpr char kEnter[] = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[?2004h\x1b=\x1b[0m\x1b[2J";
constexpr char kLeave[] =
    "\x1b[0m\x1b[?1006l\x1b[?1003l\x1b[?1000l\x1b[?2004l\x1b[?1l\x1b>\x1b[0 q\x1b[?25h\x1b[?7h\x1b[?1049l";
constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1003h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1006l\x1b[?1003l\x1b[?1000l";

int64_t WallMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Everything the way out needs, in a form a signal handler may use.
struct TerminalState {
  volatile sig_atomic_t active = 0;
  int in = -1;             // the terminal standard input reads
  int out = -1;            // the terminal (a copy of standard output)
  termios saved{};         // its modes as found
  termios raw{};           // and as the editor wants them
  int realOut = -1, realErr = -1;         // standard output and error as found
  int capturedOut = -1, capturedErr = -1;  // what the program wrote to them meanwhile
  int wakeRead = -1, wakeWrite = -1;      // a resize or a continue after a stop wakes the wait
};
TerminalState Term;

void WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    data += written;
    size -= static_cast<size_t>(written);
  }
}

// Copies a capture file to fd: raw in a signal handler, else Shift-JIS made UTF-8 where asked.
void Replay(int capture, int fd, bool fromShiftJis, bool inHandler) {
  if (capture < 0 || lseek(capture, 0, SEEK_SET) < 0) return;
  char buffer[4096];
  if (inHandler) {
    for (ssize_t n; (n = read(capture, buffer, sizeof buffer)) > 0;) WriteAll(fd, buffer, static_cast<size_t>(n));
    return;
  }
  std::string text;
  for (ssize_t n; (n = read(capture, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  if (fromShiftJis) text = SjisToUtf8(text);
  WriteAll(fd, text.data(), text.size());
}

// Gives the terminal back: modes, screen, cursor, mouse reporting, and standard output and error
// with what the program wrote to them while the editor had the screen. Safe in a signal handler
// (inHandler) and more than once.
void RestoreTerminal(bool inHandler) {
  if (!Term.active) return;
  Term.active = 0;
  WriteAll(Term.out, kLeave, sizeof kLeave - 1);
  tcsetattr(Term.in, TCSANOW, &Term.saved);
  if (!inHandler) {
    std::fflush(stdout);
    std::fflush(stderr);
  }
  if (Term.realOut >= 0) dup2(Term.realOut, STDOUT_FILENO);
  if (Term.realErr >= 0) dup2(Term.realErr, STDERR_FILENO);
  Replay(Term.capturedOut, STDOUT_FILENO, true, inHandler);
  Replay(Term.capturedErr, STDERR_FILENO, false, inHandler);
}

void RestoreAtExit() { RestoreTerminal(false); }

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t kEndingSignalCount = std::size(kEndingSignals);
// What each of them did before: done again once the terminal is back.
struct sigaction PreviousEnding[kEndingSignalCount];

void OnEndingSignal(int signal) {
  const int savedErrno = errno;
  RestoreTerminal(true);
  // The handler that was there before (the default, or a sanitizer's report) then ends the
  // program as it would have: a crash leaves its core, a TERM the exit status of a TERM.
  for (size_t i = 0; i < kEndingSignalCount; ++i)
    if (kEndingSignals[i] == signal) sigaction(signal, &PreviousEnding[i], nullptr);
  errno = savedErrno;
  raise(signal);
}

// SIGTSTP (a job-control stop sent from outside; CTRL+Z itself is a key): the terminal as found
// while the program is stopped, the editor's screen again, redrawn whole, when it goes on.
void OnStop(int) {
  const int savedErrno = errno;
  if (Term.active) {
    WriteAll(Term.out, kLeave, sizeof kLeave - 1);
    tcsetattr(Term.in, TCSANOW, &Term.saved);
  }
  raise(SIGSTOP);
  if (Term.active) {
    tcsetattr(Term.in, TCSANOW, &Term.raw);
    WriteAll(Term.out, kEnter, sizeof kEnter - 1);
    const char byte = 1;
    if (Term.wakeWrite >= 0) (void)!write(Term.wakeWrite, &byte, 1);
  }
  errno = savedErrno;
}

void OnResize(int) {
  const int savedErrno = errno;
  const char byte = 1;
  if (Term.wakeWrite >= 0) (void)!write(Term.wakeWrite, &byte, 1);
  errno = savedErrno;
}

bool TerminalSize(int fd, int& columns, int& rows) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
  columns = size.ws_col;
  rows = size.ws_row;
  return true;
}

bool TrueColourTerminal() {
  const char* colourTerm = std::getenv("COLORTERM");
  return colourTerm && (std::strcmp(colourTerm, "truecolor") == 0 || std::strcmp(colourTerm, "24bit") == 0);
}

// One key waiting for room in the BIOS buffer: a KeyCode, or Shift-JIS text bytes.
struct PendingKey {
  KeyCode key = 0;
  std::string bytes;
  int flags = 0;
};

class TtyBackend final : public Backend {
 public:
  TtyBackend() : painter_(TrueColourTerminal()), picture_(std::make_unique<TermPicture>()) {}

  ~TtyBackend() override {
    RestoreTerminal(false);
    if (handlersInstalled_) {
      for (size_t i = 0; i < kEndingSignalCount; ++i)
        if (endingHandled_[i]) sigaction(kEndingSignals[i], &PreviousEnding[i], nullptr);
      sigaction(SIGWINCH, &previousResize_, nullptr);
      sigaction(SIGTSTP, &previousStop_, nullptr);
    }
    if (termkey_) termkey_destroy(termkey_);
    for (int* fd : {&Term.out, &Term.realOut, &Term.realErr, &Term.capturedOut, &Term.capturedErr, &Term.wakeRead,
                    &Term.wakeWrite}) {
      if (*fd >= 0) close(*fd);
      *fd = -1;
    }
    if (altStack_.ss_sp) {
      sigaltstack(&previousStack_, nullptr);
      std::free(altStack_.ss_sp);
    }
  }

  bool Open(std::string& error) {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
      error = "the terminal backend needs a terminal on standard input and output";
      return false;
    }
    Term.in = STDIN_FILENO;
    Term.out = dup(STDOUT_FILENO);
    if (!TerminalSize(Term.out, columns_, rows_)) {
      error = "cannot tell the size of the terminal";
      return false;
    }
    if (columns_ < kTextColumns || rows_ < kTextRows) {
      error = "the terminal is " + std::to_string(columns_) + " x " + std::to_string(rows_) +
              "; the editor needs at least 80 x 25 (make the window larger, or use --backend=sdl)";
      return false;
    }
    if (tcgetattr(Term.in, &Term.saved) != 0) {
      error = std::string("cannot read the terminal's modes: ") + std::strerror(errno);
      return false;
    }
    termkey_ = OpenTermKey(std::getenv("TERM"));
    if (!termkey_) {
      error = "cannot read keys from the terminal (libtermkey refused it)";
      return false;
    }
    termkey_set_buffer_size(termkey_, kTermKeyBuffer);
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
      error = std::string("cannot make a pipe: ") + std::strerror(errno);
      return false;
    }
    Term.wakeRead = pipeFds[0];
    Term.wakeWrite = pipeFds[1];

    // Raw input: every key reaches the program (CTRL+C and CTRL+S too), nothing is echoed.
    termios raw = Term.saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;

    InstallSignalHandlers();
    static bool atExitRegistered = false;
    if (!atExitRegistered) atExitRegistered = std::atexit(RestoreAtExit) == 0;

    // What the program prints while the editor has the screen is shown after it leaves.
    std::fflush(stdout);
    std::fflush(stderr);
    Term.realOut = dup(STDOUT_FILENO);
    Term.realErr = dup(STDERR_FILENO);
    Term.capturedOut = memfd_create("qxmcust-stdout", MFD_CLOEXEC);
    Term.capturedErr = memfd_create("qxmcust-stderr", MFD_CLOEXEC);
    Term.active = 1;
    if (Term.capturedOut >= 0) dup2(Term.capturedOut, STDOUT_FILENO);
    if (Term.capturedErr >= 0) dup2(Term.capturedErr, STDERR_FILENO);
    Term.raw = raw;
    tcsetattr(Term.in, TCSANOW, &raw);
    WriteAll(Term.out, kEnter, sizeof kEnter - 1);
    return true;
  }

  void InputDemand() override {
    pointer_.BeginInputDemand();
    // Shift flags belong to the key they came with; it has been read.
    SetShiftFlags(0);
    Feed();
    if (PendingKeyCount() > 0) return;
    Present();
    Wait();
    Feed();
  }

  void Beep(int hz, int milliseconds) override {
    const int64_t now = WallMilliseconds();
    if (now - lastBeep_ < kBeepGapMs) return;
    lastBeep_ = now;
    WriteAll(Term.out, "\a", 1);
  }

  void AfterMouseRead() override { pointer_.AfterMouseRead(); }
  void TextInput(bool on, int col, int row) override { textInput_ = on; }
  void MouseActive(bool on) override { mouseActive_ = on; }

 private:
  void InstallSignalHandlers() {
    altStack_.ss_size = std::max<size_t>(SIGSTKSZ, 64 * 1024);
    altStack_.ss_sp = std::malloc(altStack_.ss_size);
    // A crash from a stack overflow still finds a stack for its handler. (A stack some other
    // part of the process set up is taken back at the end.)
    if (altStack_.ss_sp && sigaltstack(&altStack_, &previousStack_) != 0) {
      std::free(altStack_.ss_sp);
      altStack_.ss_sp = nullptr;
    }
    struct sigaction ending {};
    ending.sa_handler = OnEndingSignal;
    sigemptyset(&ending.sa_mask);
    ending.sa_flags = SA_ONSTACK;
    for (size_t i = 0; i < kEndingSignalCount; ++i) {
      // A signal ignored when the program started (nohup) stays ignored.
      if (sigaction(kEndingSignals[i], nullptr, &PreviousEnding[i]) != 0 || PreviousEnding[i].sa_handler == SIG_IGN)
        continue;
      endingHandled_[i] = sigaction(kEndingSignals[i], &ending, nullptr) == 0;
    }
    struct sigaction resize {};
    resize.sa_handler = OnResize;
    sigemptyset(&resize.sa_mask);
    resize.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &resize, &previousResize_);
    struct sigaction stop {};
    stop.sa_handler = OnStop;
    sigemptyset(&stop.sa_mask);
    stop.sa_flags = SA_RESTART;
    sigaction(SIGTSTP, &stop, &previousStop_);
    handlersInstalled_ = true;
  }

  // ---- output --------------------------------------------------------------------------------
  void Present() {
    std::string out;
    const bool wantMouse = mouseActive_ || Mouse.installed;
    if (wantMouse != mouseReporting_) {
      out += wantMouse ? kMouseOn : kMouseOff;
      mouseReporting_ = wantMouse;
    }
    if (small_) {
      changedFrames_ = 0;
      Send(out);
      return;
    }
    const BlinkPhase phase = PhaseAt(WallMilliseconds());
    bool painted = false;
    if (!built_ || Screen.version != builtVersion_ || (picture_->anyBlink && phase.glyphsShown != builtGlyphs_)) {
      BuildTermPicture(Screen, phase, *picture_);
      builtVersion_ = Screen.version;
      builtGlyphs_ = phase.glyphsShown;
      built_ = true;
      const size_t before = out.size();
      painter_.Paint(*picture_, out);
      painted = out.size() != before;
    }
    // The terminal's own cursor is the PC-98's: its place, its shape, shown or hidden.
    const bool visible = Screen.cursorVisible && Screen.cursorCol >= 1 && Screen.cursorCol <= kTextColumns &&
                         Screen.cursorRow >= 1 && Screen.cursorRow <= kTextRows;
    // A screen draws some of itself (its clock boxes) on its polls: after a frame that changed
    // what the terminal shows, the next polls come at once (as the window's do, with the key's
    // release), so that a page just closed is whole before the wait.
    changedFrames_ = painted ? std::min(changedFrames_ + 1, kQuickTurns + 1) : 0;
    const CursorState cursor{visible, Screen.cursorCol, Screen.cursorRow, Screen.cursorUnderline};
    // Only what changed of it: painting moves the terminal's cursor, not its shape or whether
    // it shows.
    if (painted || !cursorKnown_ || !(cursor == cursor_)) {
      if (visible) {
        out += "\x1b[" + std::to_string(cursor.row) + ";" + std::to_string(cursor.col) + "H";
        if (!cursorKnown_ || !cursor_.visible || cursor.underline != cursor_.underline)
          out += cursor.underline ? "\x1b[3 q" : "\x1b[1 q";
        if (!cursorKnown_ || !cursor_.visible) out += "\x1b[?25h";
      } else if (!cursorKnown_ || cursor_.visible) {
        out += "\x1b[?25l";
      }
      cursor_ = cursor;
      cursorKnown_ = true;
    }
    Send(out);
  }

  void Send(const std::string& out) {
    if (!out.empty()) WriteAll(Term.out, out.data(), out.size());
  }

  // The terminal changed its size, or the program goes on after a stop: a full redraw, or a
  // one-line notice while the terminal is too small.
  void Resized() {
    mouseReporting_ = false;  // sent again with the next frame
    char drain[64];
    while (read(Term.wakeRead, drain, sizeof drain) > 0) {
    }
    int columns = 0, rows = 0;
    if (!TerminalSize(Term.out, columns, rows)) return;
    columns_ = columns;
    rows_ = rows;
    std::string out = "\x1b[0m\x1b[2J\x1b[H";
    small_ = columns < kTextColumns || rows < kTextRows;
    if (small_) {
      std::string notice = "qxmcust: the terminal is " + std::to_string(columns) + " x " + std::to_string(rows) +
                           "; make it at least 80 x 25";
      if (static_cast<int>(notice.size()) > columns) notice.resize(static_cast<size_t>(columns));
      out += notice + "\x1b[?25l";
      cursorKnown_ = false;
    } else {
      painter_.Invalidate();
      built_ = false;
      cursorKnown_ = false;
    }
    Send(out);
  }

  // ---- waiting and input ---------------------------------------------------------------------
  // Until input, a resize, the clock's next second or the next blink change.
  void Wait() {
    const int64_t now = WallMilliseconds();
    int64_t wake = (now / 1000 + 1) * 1000 + 2;
    if (picture_->anyBlink && !small_) wake = std::min(wake, NextPhaseChange(now) + 1);
    if (escapePending_ || filter_.Holding()) wake = std::min(wake, lastInput_ + kEscapeWaitMs);
    if (filter_.InString()) wake = std::min(wake, lastInput_ + kStringQuietMs);
    if (!toPush_.empty() || pointer_.Holding() || (changedFrames_ > 0 && changedFrames_ <= kQuickTurns)) wake = now;
    if (pasting_) wake = std::min(wake, lastInput_ + kPasteQuietMs);
    const int timeout = static_cast<int>(std::clamp<int64_t>(wake - now, 0, 1000));
    pollfd fds[2] = {{Term.in, POLLIN, 0}, {Term.wakeRead, POLLIN, 0}};
    const int ready = poll(fds, 2, timeout);
    if (ready > 0 && (fds[1].revents & POLLIN)) Resized();
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      ReadInput(fds[0].revents);
    } else {
      const int64_t quiet = WallMilliseconds() - lastInput_;
      // A lone ESC (or the start of a sequence that never came whole); a string never ended.
      if (filter_.Holding() && quiet >= kEscapeWaitMs) filter_.Pause(toPush_);
      if (filter_.InString() && quiet >= kStringQuietMs) filter_.Flush(toPush_);
      PushAndTake();
      if (escapePending_ && toPush_.empty()) {
        TermKeyKey key{};
        escapePending_ = false;
        while (termkey_getkey_force(termkey_, &key) == TERMKEY_RES_KEY) Take(key);
      }
      if (pasting_ && WallMilliseconds() - lastInput_ >= kPasteQuietMs) EndPaste();
    }
  }

  void ReadInput(short events) {
    PushAndTake();
    if (pending_.size() >= kPendingLimit || toPush_.size() >= kTermKeyBuffer) return;
    char bytes[kTermKeyBuffer];
    const ssize_t n = read(Term.in, bytes, sizeof bytes);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
      // The terminal is gone: end as its hang-up does.
      RestoreTerminal(false);
      raise(SIGHUP);
      std::_Exit(kHangUpExit);
    }
    if (n > 0) {
      lastInput_ = WallMilliseconds();
      filter_.Filter(bytes, static_cast<size_t>(n), toPush_);
    }
    PushAndTake();
  }

  // The filtered bytes into libtermkey as far as it takes them, and the keys out.
  void PushAndTake() {
    while (!toPush_.empty()) {
      const size_t pushed = termkey_push_bytes(termkey_, toPush_.data(), toPush_.size());
      if (pushed == 0 || pushed == static_cast<size_t>(-1)) break;
      toPush_.erase(0, pushed);
      TakeKeys();
    }
    TakeKeys();
  }

  void TakeKeys() {
    TermKeyKey key{};
    for (;;) {
      const TermKeyResult result = termkey_getkey(termkey_, &key);
      if (result == TERMKEY_RES_KEY) {
        Take(key);
        continue;
      }
      escapePending_ = result == TERMKEY_RES_AGAIN;
      return;
    }
  }

  void Take(const TermKeyKey& key) {
    const TtyInput input = TranslateTermKey(termkey_, key);
    if (input.kind == TtyInput::kPasteStart) {
      pasting_ = true;
      pasteDropped_ = false;
      return;
    }
    if (input.kind == TtyInput::kPasteEnd) {
      EndPaste();
      return;
    }
    if (input.kind == TtyInput::kMouse) {
      Pointer(input);
      return;
    }
    // While the terminal is too small the screen is not seen: its keys would act unseen.
    if (small_) return;
    if (pasting_) {
      Pasted(input);
      return;
    }
    if (input.kind == TtyInput::kKey) Queue(input.key, input.flags);
    if (input.kind == TtyInput::kText) Text(input.text);
  }

  // Pasted text is text: it goes into an open field as typed characters and does nothing
  // anywhere else, so a paste can neither give commands nor leave a field.
  void Pasted(const TtyInput& input) {
    if (!textInput_) {
      pasteDropped_ = pasteDropped_ || input.kind != TtyInput::kNothing;
      return;
    }
    if (input.kind == TtyInput::kText) {
      Text(input.text);
      return;
    }
    const uint8_t character = input.key & 0xFF;
    if (input.kind == TtyInput::kKey && !(input.flags & (kCtrlFlag | kGrphFlag)) && character >= 0x20 &&
        character != 0x7F)
      Queue(input.key, 0);
  }

  void EndPaste() {
    if (pasting_ && pasteDropped_) Beep(BeepToneHz(), 100);
    pasting_ = false;
    pasteDropped_ = false;
  }

  // Text of the terminal's input method: Shift-JIS bytes into an open field, as the window's
  // input method gives them; outside a field there is nothing for it to go to.
  void Text(const std::string& utf8) {
    if (!textInput_) return;
    const std::string bytes = Utf8ToSjis(utf8);
    if (bytes.empty() || bytes == "?") return;  // no Shift-JIS form
    PendingKey pending;
    pending.bytes = bytes;
    pending_.push_back(std::move(pending));
  }

  void Queue(KeyCode key, int flags) {
    PendingKey pending;
    pending.key = key;
    pending.flags = flags;
    pending_.push_back(std::move(pending));
  }

  // Pending keys into the BIOS buffer while they fit, each with its shift flags.
  void Feed() {
    while (!pending_.empty()) {
      const PendingKey& next = pending_.front();
      const int size = next.bytes.empty() ? 1 : static_cast<int>(next.bytes.size());
      if (PendingKeyCount() + size > kKeyBufferSize) return;
      if (next.flags != ShiftState()) {
        if (PendingKeyCount() > 0) return;
        SetShiftFlags(next.flags);
      }
      if (next.bytes.empty()) PostKey(next.key);
      else PostTextBytes(next.bytes);
      pending_.pop_front();
    }
  }

  // ---- the mouse -----------------------------------------------------------------------------
  // The pointer at the reported cell's centre pixel; the buttons as the terminal reports them.
  void Pointer(const TtyInput& input) {
    if (!(mouseActive_ || Mouse.installed) || small_) return;
    const int x = 8 * (std::clamp(input.col, 1, kTextColumns) - 1) + 4;
    const int y = 16 * (std::clamp(input.row, 1, kTextRows) - 1) + 8;
    const bool down = input.mouse == TERMKEY_MOUSE_PRESS || input.mouse == TERMKEY_MOUSE_DRAG;
    bool changed = false;
    auto set = [&](bool left, bool& held, bool now) {
      if (held == now) return;
      held = now;
      pointer_.Button(left, now, x, y);
      changed = true;
    };
    if (input.mouse == TERMKEY_MOUSE_RELEASE && input.button == 0) {
      // Motion with no button down (or a release that does not say which): none is down.
      set(true, leftDown_, false);
      set(false, rightDown_, false);
    } else if (input.button == 1) {
      set(true, leftDown_, down);
    } else if (input.button == 3) {
      set(false, rightDown_, down);
    }
    if (!changed) pointer_.Motion(x, y);
  }

  struct CursorState {
    bool visible = false;
    int col = 0, row = 0;
    bool underline = false;
    bool operator==(const CursorState&) const = default;
  };

  TermKey* termkey_ = nullptr;
  TermPainter painter_;
  std::unique_ptr<TermPicture> picture_;
  bool built_ = false;
  uint64_t builtVersion_ = 0;
  bool builtGlyphs_ = true;
  CursorState cursor_;
  bool cursorKnown_ = false;  // cursor_ is what the terminal shows
  int columns_ = 0, rows_ = 0;
  bool small_ = false;
  int changedFrames_ = 0;  // frames in a row that changed the picture (to one past kQuickTurns)
  bool mouseReporting_ = false;
  bool mouseActive_ = false;
  bool textInput_ = false;
  bool escapePending_ = false;
  bool pasting_ = false;
  bool pasteDropped_ = false;
  int64_t lastInput_ = 0;
  int64_t lastBeep_ = 0;
  std::deque<PendingKey> pending_;
  PointerFeed pointer_;
  bool leftDown_ = false, rightDown_ = false;  // as the terminal last reported them
  TermInputFilter filter_;
  std::string toPush_;  // filtered bytes libtermkey has not taken yet
  bool endingHandled_[kEndingSignalCount] = {};
  struct sigaction previousResize_ {};
  struct sigaction previousStop_ {};
  stack_t altStack_{};
  stack_t previousStack_{};
  bool handlersInstalled_ = false;
};

}  // namespace

bool TerminalAvailable() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

std::unique_ptr<Backend> CreateTtyBackend(std::string& error) {
  auto backend = std::make_unique<TtyBackend>();
  if (!backend->Open(error)) return nullptr;
  return backend;
}

}  // namespace qxm
