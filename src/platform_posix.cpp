// POSIX keyboard, window, reads and writes.  This file is the one place
// that touches the terminal's settings and the one place that writes
// escape sequences.
#include "platform.h"

#include "keys.h"
#include "typeahead.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Every escape sequence the game writes, and only ever to a terminal:
// ESC [ H  moves the cursor to the top-left corner (CUP, no arguments);
// ESC [ 2 J  erases the whole display (ED 2);
// CR, then ESC [ K  erases the cursor's line from its start (EL).
constexpr std::string_view kClearScreen = "\x1b[H\x1b[2J";
constexpr std::string_view kEraseLine = "\r\x1b[K";

// How long the bytes of one key (an arrow's ESC [ A) may straggle.
constexpr int kKeyByteTimeoutMs = 100;

// Every call that a signal may interrupt is tried again: a signal never
// counts as the end of input or a failed write.
template <typename Call> auto retryInterrupted(Call call)
{
    decltype(call()) result;
    do {
        result = call();
    } while (result < 0 && errno == EINTR);
    return result;
}

// Waits until a descriptor left non-blocking can go on; false when the
// wait failed.  Out of line: the usual read or write never needs it.
[[gnu::noinline]] bool waitUntilReady(int fd, short events)
{
    pollfd ready{fd, events, 0};
    return retryInterrupted([&] { return poll(&ready, 1, -1); }) >= 0;
}

// A read or write on a descriptor that may have been left non-blocking
// (by a parent that crashed, say): where it would block, wait until it
// can go on, as on a blocking one.
template <typename Call> ssize_t onDescriptor(int fd, short events, Call call)
{
    while (true) {
        const ssize_t result = retryInterrupted(call);
        if (result >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            return result;
        }
        if (!waitUntilReady(fd, events)) {
            return -1;
        }
    }
}

bool writeAll(int fd, const char* data, std::int32_t size)
{
    auto left = static_cast<std::size_t>(size);
    // Almost every write goes whole at the first try.
    const ssize_t first = write(fd, data, left);
    if (first == static_cast<ssize_t>(left)) {
        return true;
    }
    if (first > 0) {
        data += first;
        left -= static_cast<std::size_t>(first);
    } else if (first == 0 ||
               (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
        if (first == 0) {
            errno = EIO;
        }
        return false;
    }
    while (left > 0) {
        const ssize_t done =
            onDescriptor(fd, POLLOUT, [&] { return write(fd, data, left); });
        if (done <= 0) {
            if (done == 0) {
                errno = EIO;
            }
            return false;
        }
        data += done;
        left -= static_cast<std::size_t>(done);
    }
    return true;
}

// The terminal's settings as found, the mode of a pause, and what the
// signal handlers note: the only state the handlers touch, all of it safe
// for them.  It lives in static storage, set up by no constructor.
class TerminalMode {
public:
    // Takes the settings to hand back, once; false where there are none.
    bool save();
    bool echoes() const { return haveSaved_ && (saved_.c_lflag & ECHO) != 0; }
    // Canonical mode and echo off, one byte at a time; nothing else is
    // changed and no typed-ahead input is discarded.
    bool enterKeyMode();
    void leaveKeyMode();
    bool inKeyMode() const { return pausing_ != 0; }
    // Puts back the settings found.  Safe to call twice, and from a
    // signal handler.
    void restore();
    // A pause still in progress takes up its mode again: after a stop and
    // continue, or after a stop that could not stop.
    void resumeKeyMode();

    // A prompt of the console's own is on the cursor's row: a signal that
    // ends the game erases it first.
    void setOwnPrompt(bool own) { ownPrompt_ = own ? 1 : 0; }
    void eraseOwnPrompt();

    void noteResize() { resized_ = 1; }
    bool takeResized() { return exchange(resized_); }
    // The game was stopped and has been continued.
    void noteContinue()
    {
        resized_ = 1;
        continued_ = 1;
    }
    bool takeContinued() { return exchange(continued_); }

private:
    static bool exchange(volatile std::sig_atomic_t& flag)
    {
        const bool was = flag != 0;
        flag = 0;
        return was;
    }
    termios keyMode() const;

    termios saved_{};
    volatile std::sig_atomic_t haveSaved_ = 0;
    volatile std::sig_atomic_t pausing_ = 0;
    volatile std::sig_atomic_t ownPrompt_ = 0;
    volatile std::sig_atomic_t resized_ = 1;
    volatile std::sig_atomic_t continued_ = 0;
};

TerminalMode mode;

bool TerminalMode::save()
{
    if (!haveSaved_ && tcgetattr(STDIN_FILENO, &saved_) == 0) {
        haveSaved_ = 1;
    }
    return haveSaved_ != 0;
}

termios TerminalMode::keyMode() const
{
    termios keys = saved_;
    keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    return keys;
}

bool TerminalMode::enterKeyMode()
{
    if (!save()) {
        return false;
    }
    const termios keys = keyMode();
    pausing_ = 1;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &keys) != 0) {
        leaveKeyMode();
        return false;
    }
    return true;
}

void TerminalMode::leaveKeyMode()
{
    pausing_ = 0;
    restore();
}

void TerminalMode::resumeKeyMode()
{
    if (pausing_) {
        const termios keys = keyMode();
        tcsetattr(STDIN_FILENO, TCSANOW, &keys);
    }
}

void TerminalMode::restore()
{
    if (haveSaved_) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
    }
}

void TerminalMode::eraseOwnPrompt()
{
    if (ownPrompt_) {
        ownPrompt_ = 0;
        // write() is safe in a handler; a failure leaves the prompt.
        if (write(STDOUT_FILENO, kEraseLine.data(), kEraseLine.size()) < 0) {
            return;
        }
    }
}

// Every signal whose default action ends the game, and that can be
// caught, hands the terminal back first.  A broken pipe and a file too
// large are not among them: those writes fail and are reported.
constexpr int kEndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,
    SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV, SIGUSR2, SIGALRM,
    SIGTERM,   SIGXCPU, SIGPROF, SIGSYS,  SIGPOLL, SIGVTALRM,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

void restoreAtExit()
{
    mode.restore();
}

void setDefault(int signal)
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

void unblock(int signal)
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void install(int signal, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

// The terminal first, then the signal does what it always does, so that
// the exit status still names it.
void onEndingSignal(int signal)
{
    mode.eraseOwnPrompt();
    mode.restore();
    setDefault(signal);
    unblock(signal);
    raise(signal);
}

// Ctrl-Z: hand the shell a normal terminal, then stop.  Where nothing can
// stop the game (no shell with job control above it: the process group is
// orphaned and the stop is discarded), it goes on at once, and a pause
// must have its mode back.
void onStop(int signal)
{
    const int savedErrno = errno;
    mode.restore();
    setDefault(signal);
    unblock(signal);
    raise(signal);
    install(signal, onStop);
    mode.resumeKeyMode();
    errno = savedErrno;
}

// On `fg` (or any continue) a pause in progress takes up its mode again,
// and the window, which may have been resized meanwhile, is asked again:
// a stopped game is sent no resize.
void onContinue(int)
{
    const int savedErrno = errno;
    mode.noteContinue();
    mode.resumeKeyMode();
    errno = savedErrno;
}

void onResize(int)
{
    mode.noteResize();
}

// Only a signal left at its default is taken over: one ignored when the
// game started (nohup, a background job) stays ignored, and one that a
// tool has a handler for (a sanitizer's) keeps it.
void installOverDefault(int signal, void (*handler)(int))
{
    struct sigaction old {};
    if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_DFL &&
        (old.sa_flags & SA_SIGINFO) == 0) {
        install(signal, handler);
    }
}

// Once the terminal's settings are saved: the handlers that hand them
// back before a signal ends or stops the game, and at exit.
void installTerminalHandlers()
{
    std::atexit(restoreAtExit);
    for (int signal : kEndingSignals) {
        installOverDefault(signal, onEndingSignal);
    }
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        installOverDefault(signal, onEndingSignal);
    }
    installOverDefault(SIGTSTP, onStop);
    install(SIGCONT, onContinue);
}

// What standard input and output are, asked once, at the first need.
struct Found {
    bool inputIsTerminal;
    bool outputIsTerminal;
    // The output takes escape sequences.
    bool canClear;
};

const Found& found()
{
    static bool probed = false;
    static Found what{false, false, false};
    if (probed) {
        return what;
    }
    probed = true;
    what.inputIsTerminal = isatty(STDIN_FILENO) == 1;
    what.outputIsTerminal = isatty(STDOUT_FILENO) == 1;
    // The one thing read from the environment: whether the terminal
    // understands escape sequences at all.
    const char* type = std::getenv("TERM");
    what.canClear = what.outputIsTerminal && type != nullptr &&
                    *type != '\0' && std::strcmp(type, "dumb") != 0;
    if (what.outputIsTerminal) {
        installOverDefault(SIGWINCH, onResize);
    }
    // Settings saved and handlers in place before the first prompt shows.
    if (what.inputIsTerminal && mode.save()) {
        installTerminalHandlers();
    }
    return what;
}

platform::WindowSize windowSize()
{
    static platform::WindowSize size{0, 0};
    if (!found().outputIsTerminal) {
        return platform::WindowSize{0, 0};
    }
    if (mode.takeResized()) {
        winsize window{};
        size = platform::WindowSize{0, 0};
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &window) == 0) {
            size = platform::WindowSize{window.ws_col, window.ws_row};
        }
    }
    return size;
}

constexpr int kNoByte = -1;
constexpr int kInputEnded = -2;
constexpr int kInputFailed = -3;
constexpr int kContinued = -4;

// The keyboard of a terminal: keys at a pause, lines at a prompt, and what
// was typed ahead of either.
class Keyboard {
public:
    void expectKey();
    platform::KeyWait waitForKey(bool ownPrompt);
    bool typedAhead();
    std::int32_t readLine(char* buffer, std::int32_t size);

private:
    // Takes the lines the player has finished typing while the terminal
    // still reads lines: a Ctrl-D among them is then still the end of
    // input, where turning line reading off would make it nothing.
    void takeTyped(bool echoed);
    // Until input is there or the time is up (negative: no limit): 1, 0
    // when it is up, kContinued after a stop, kInputFailed.
    int awaitInput(int timeoutMs);
    // One byte of a key: the typed-ahead ones first, then the terminal's
    // within the time.  kNoByte when none came in time, kInputEnded,
    // kInputFailed or kContinued.
    int nextKeyByte(int timeoutMs, bool& echoed);

    TypeAhead ahead_;
};

Keyboard keyboard;

void Keyboard::takeTyped(bool echoed)
{
    while (!ahead_.ended() && ahead_.room() > 0) {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        if (retryInterrupted([&] { return poll(&input, 1, 0); }) <= 0 ||
            (input.revents & POLLIN) == 0) {
            return;
        }
        const ssize_t got = retryInterrupted([&] {
            return read(STDIN_FILENO, ahead_.space(),
                        static_cast<std::size_t>(ahead_.room()));
        });
        if (got < 0) {
            return;  // the read that waits will tell
        }
        if (got == 0) {
            ahead_.setEnded(true);
        }
        ahead_.added(static_cast<std::int32_t>(got), echoed);
    }
}

int Keyboard::awaitInput(int timeoutMs)
{
    while (true) {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        const int ready = poll(&input, 1, timeoutMs);
        if (ready >= 0) {
            return ready;
        }
        if (errno != EINTR) {
            return kInputFailed;
        }
        if (mode.takeContinued()) {
            return kContinued;
        }
    }
}

int Keyboard::nextKeyByte(int timeoutMs, bool& echoed)
{
    const int kept = ahead_.take(echoed);
    if (kept >= 0) {
        return kept;
    }
    echoed = false;
    if (ahead_.ended()) {
        // Only a key's first byte meets it: a key cut short ends first.
        if (timeoutMs >= 0) {
            return kNoByte;
        }
        ahead_.setEnded(false);
        return kInputEnded;
    }
    const int ready = awaitInput(timeoutMs);
    if (ready == 0) {
        return kNoByte;
    }
    if (ready < 0) {
        return ready;
    }
    unsigned char byte = 0;
    const ssize_t got = onDescriptor(
        STDIN_FILENO, POLLIN, [&] { return read(STDIN_FILENO, &byte, 1); });
    if (got == 0) {
        return kInputEnded;
    }
    return got == 1 ? byte : kInputFailed;
}

void Keyboard::expectKey()
{
    if (found().inputIsTerminal && !mode.inKeyMode()) {
        takeTyped(true);
        mode.enterKeyMode();
    }
}

platform::KeyWait Keyboard::waitForKey(bool ownPrompt)
{
    if (!found().inputIsTerminal) {
        return platform::KeyWait::CannotWait;
    }
    expectKey();
    if (!mode.inKeyMode()) {
        return platform::KeyWait::CannotWait;
    }
    mode.takeContinued();
    mode.setOwnPrompt(ownPrompt && found().canClear);
    unsigned char bytes[keys::kLongestKey];
    bool echoed[keys::kLongestKey];
    std::int32_t count = 0;
    keys::Key key{keys::Kind::Incomplete, 0};
    int failure = 0;
    while (key.kind == keys::Kind::Incomplete) {
        bool byteEchoed = false;
        const int byte =
            nextKeyByte(count == 0 ? -1 : kKeyByteTimeoutMs, byteEchoed);
        if (byte >= 0) {
            echoed[count] = byteEchoed;
            bytes[count++] = static_cast<unsigned char>(byte);
            key = keys::decode(bytes, count, count == keys::kLongestKey);
        } else if (count > 0) {
            // A key cut short is taken as it stands.
            key = keys::decode(bytes, count, true);
        } else if (byte == kContinued) {
            // Still in key mode: the console shows its prompt again.
            mode.setOwnPrompt(false);
            return platform::KeyWait::Continued;
        } else if (byte == kInputEnded) {
            key = keys::Key{keys::Kind::InputEnded, 0};
        } else {
            failure = errno != 0 ? errno : EIO;
            break;
        }
    }
    mode.setOwnPrompt(false);
    ahead_.giveBack(bytes + key.length, echoed + key.length,
                    count - key.length);
    // What was typed with echo off goes with the type-ahead, unechoed.
    if (failure == 0) {
        takeTyped(false);
    }
    mode.leaveKeyMode();
    if (failure != 0) {
        errno = failure;
        return platform::KeyWait::Failed;
    }
    return key.kind == keys::Kind::InputEnded ? platform::KeyWait::InputEnded
                                              : platform::KeyWait::Pressed;
}

bool Keyboard::typedAhead()
{
    if (!found().inputIsTerminal) {
        return false;
    }
    takeTyped(true);
    return !ahead_.empty() || ahead_.ended();
}

std::int32_t Keyboard::readLine(char* buffer, std::int32_t size)
{
    if (ahead_.empty() && !ahead_.ended()) {
        // A terminal reading lines hands over one line at a time.
        mode.takeContinued();
        const int ready = awaitInput(-1);
        if (ready == kContinued) {
            errno = EINTR;
            return -1;
        }
        const ssize_t got =
            ready < 0 ? -1 : onDescriptor(STDIN_FILENO, POLLIN, [&] {
                return read(STDIN_FILENO, ahead_.space(),
                            static_cast<std::size_t>(ahead_.room()));
            });
        if (got <= 0) {
            return static_cast<std::int32_t>(got);
        }
        ahead_.added(static_cast<std::int32_t>(got), true);
    }
    char echo[2 * TypeAhead::kSize];
    const TypeAhead::Line line = ahead_.takeLine(buffer, size, echo);
    if (line.size == 0 && ahead_.ended()) {
        ahead_.setEnded(false);
    }
    // What the terminal did not echo shows as it would have, so that the
    // answer stands after its prompt.
    if (line.echoSize > 0 && mode.echoes() && found().outputIsTerminal) {
        writeAll(STDOUT_FILENO, echo, line.echoSize);
    }
    return line.size;
}

// The table of primitives.
struct Posix {
    static std::int32_t read(void*, char* buffer, std::int32_t size)
    {
        if (found().inputIsTerminal) {
            return keyboard.readLine(buffer, size);
        }
        return static_cast<std::int32_t>(
            onDescriptor(STDIN_FILENO, POLLIN, [&] {
                return ::read(STDIN_FILENO, buffer,
                              static_cast<std::size_t>(size));
            }));
    }
    static bool write(void*, const char* data, std::int32_t size)
    {
        return writeAll(STDOUT_FILENO, data, size);
    }
    static void writeError(void*, const char* data, std::int32_t size)
    {
        writeAll(STDERR_FILENO, data, size);
    }
    static bool inputIsInteractive(void*) { return found().inputIsTerminal; }
    static void expectKey(void*) { keyboard.expectKey(); }
    static platform::KeyWait waitForKey(void*, bool ownPrompt)
    {
        return keyboard.waitForKey(ownPrompt);
    }
    static bool endIsTyped(void*) { return found().inputIsTerminal; }
    static bool canClear(void*) { return found().canClear; }
    static bool clear(void* context)
    {
        return write(context, kClearScreen.data(),
                     static_cast<std::int32_t>(kClearScreen.size()));
    }
    static platform::WindowSize size(void*) { return windowSize(); }
    static bool typedAhead(void*) { return keyboard.typedAhead(); }
    static bool eraseLine(void* context)
    {
        return write(context, kEraseLine.data(),
                     static_cast<std::int32_t>(kEraseLine.size()));
    }
    // A terminal's text is reflowed by the console itself.
    static void flow(void*, bool) {}
    static const char* errorText(void*, int error)
    {
        return std::strerror(error);
    }
};

}  // namespace

namespace platform {

ConsoleDevice device()
{
    // A reader that went away, or a file grown to its limit, makes the
    // write fail, which the game reports, where the signals would end it
    // without a word.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    return deviceOf<Posix>(nullptr);
}

}  // namespace platform
