// POSIX keyboard, window, reads and writes.  This file is the one place
// that touches the terminal's settings and the one place that writes
// escape sequences.
#include "platform.h"

#include "keys.h"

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

// The one owner of the terminal: its settings, what standard input and
// output were found to be, and what the player typed ahead.  It lives in
// static storage, set up by no constructor, because the signal handlers
// below must reach it; what they touch is safe from a handler.
class Terminal {
public:
    // Whether standard input and output are terminals, and whether the
    // output can take escape sequences, is asked once, at the first need.
    void probe();
    bool inputIsTerminal() const { return inputIsTerminal_; }
    bool canClear() const { return canClear_; }
    platform::WindowSize windowSize();
    void noteResize() { resized_ = 1; }

    platform::KeyWait waitForKey();
    bool typedAhead();
    std::int32_t readLine(char* buffer, std::int32_t size);

    // Puts back the settings found at the first pause.  Safe to call
    // twice, and from a signal handler.
    void restore();
    // A pause still in progress takes up its mode again: after a stop and
    // continue, or after a stop that could not stop.
    void resumeKeyMode();

private:
    bool saveOnce();
    termios keyMode() const;
    // Canonical mode and echo off, one byte at a time; nothing else is
    // changed and no typed-ahead input is discarded.
    bool enterKeyMode();
    void leaveKeyMode();

    // Takes the lines the player has finished typing while the terminal
    // still reads lines: a Ctrl-D among them is then still the end of
    // input, where turning line reading off would make it nothing.
    void takeTypedAhead();
    // One byte of a key: the typed-ahead ones first, then the terminal's
    // within the time (a negative time waits for ever).  -1 when none
    // came in time, -2 at the end of input, -3 when the read failed.
    int nextKeyByte(int timeoutMs);
    // Bytes a key did not use go back before the typed-ahead ones.
    void giveBack(const unsigned char* bytes, std::int32_t count);
    std::int32_t handOverLine(char* buffer, std::int32_t size);

    termios saved_{};
    volatile std::sig_atomic_t haveSaved_ = 0;
    volatile std::sig_atomic_t pausing_ = 0;
    volatile std::sig_atomic_t resized_ = 1;

    bool probed_ = false;
    bool inputIsTerminal_ = false;
    bool outputIsTerminal_ = false;
    bool canClear_ = false;
    platform::WindowSize size_{0, 0};

    static constexpr std::int32_t kAheadSize = 4096;
    unsigned char ahead_[kAheadSize];
    std::int32_t aheadAt_ = 0;
    std::int32_t aheadEnd_ = 0;
    // The typed-ahead bytes end in an end of input.
    bool endAhead_ = false;
};

Terminal terminal;

constexpr int kNoByte = -1;
constexpr int kInputEnded = -2;
constexpr int kInputFailed = -3;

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
    terminal.restore();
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
    terminal.restore();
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
    terminal.restore();
    setDefault(signal);
    unblock(signal);
    raise(signal);
    install(signal, onStop);
    terminal.resumeKeyMode();
    errno = savedErrno;
}

// On `fg` (or any continue) a pause in progress takes up its mode again.
void onContinue(int)
{
    const int savedErrno = errno;
    terminal.resumeKeyMode();
    errno = savedErrno;
}

void onResize(int)
{
    terminal.noteResize();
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

void Terminal::probe()
{
    if (probed_) {
        return;
    }
    probed_ = true;
    inputIsTerminal_ = isatty(STDIN_FILENO) == 1;
    outputIsTerminal_ = isatty(STDOUT_FILENO) == 1;
    // The one thing read from the environment: whether the terminal
    // understands escape sequences at all.
    const char* type = std::getenv("TERM");
    canClear_ = outputIsTerminal_ && type != nullptr && *type != '\0' &&
                std::strcmp(type, "dumb") != 0;
    if (outputIsTerminal_) {
        installOverDefault(SIGWINCH, onResize);
    }
    // Settings saved and handlers in place before the first prompt shows,
    // so that a pause turns echo off as soon as it can once it is seen.
    if (inputIsTerminal_) {
        saveOnce();
    }
}

platform::WindowSize Terminal::windowSize()
{
    probe();
    if (!outputIsTerminal_) {
        return platform::WindowSize{0, 0};
    }
    if (resized_) {
        resized_ = 0;
        winsize size{};
        size_ = platform::WindowSize{0, 0};
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) {
            size_ = platform::WindowSize{size.ws_col, size.ws_row};
        }
    }
    return size_;
}

bool Terminal::saveOnce()
{
    if (haveSaved_) {
        return true;
    }
    if (tcgetattr(STDIN_FILENO, &saved_) != 0) {
        return false;
    }
    haveSaved_ = 1;
    std::atexit(restoreAtExit);
    for (int signal : kEndingSignals) {
        installOverDefault(signal, onEndingSignal);
    }
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        installOverDefault(signal, onEndingSignal);
    }
    installOverDefault(SIGTSTP, onStop);
    install(SIGCONT, onContinue);
    return true;
}

termios Terminal::keyMode() const
{
    termios mode = saved_;
    mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    return mode;
}

bool Terminal::enterKeyMode()
{
    if (!saveOnce()) {
        return false;
    }
    const termios mode = keyMode();
    pausing_ = 1;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &mode) != 0) {
        leaveKeyMode();
        return false;
    }
    return true;
}

void Terminal::leaveKeyMode()
{
    pausing_ = 0;
    restore();
}

void Terminal::resumeKeyMode()
{
    if (!pausing_) {
        return;
    }
    const termios mode = keyMode();
    tcsetattr(STDIN_FILENO, TCSANOW, &mode);
}

void Terminal::restore()
{
    if (haveSaved_) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
    }
}

void Terminal::takeTypedAhead()
{
    if (aheadAt_ == aheadEnd_) {
        aheadAt_ = aheadEnd_ = 0;
    }
    while (!endAhead_ && aheadEnd_ < kAheadSize) {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        if (retryInterrupted([&] { return poll(&input, 1, 0); }) <= 0 ||
            (input.revents & POLLIN) == 0) {
            return;
        }
        const ssize_t got = retryInterrupted([&] {
            return read(STDIN_FILENO, ahead_ + aheadEnd_,
                        static_cast<std::size_t>(kAheadSize - aheadEnd_));
        });
        if (got < 0) {
            return;  // the read that waits for the key will tell
        }
        if (got == 0) {
            endAhead_ = true;
        }
        aheadEnd_ += static_cast<std::int32_t>(got);
    }
}

int Terminal::nextKeyByte(int timeoutMs)
{
    if (aheadAt_ < aheadEnd_) {
        return ahead_[aheadAt_++];
    }
    if (endAhead_) {
        // Only a key's first byte meets it: a key cut short ends first.
        if (timeoutMs >= 0) {
            return kNoByte;
        }
        endAhead_ = false;
        return kInputEnded;
    }
    if (timeoutMs >= 0) {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        const int ready =
            retryInterrupted([&] { return poll(&input, 1, timeoutMs); });
        if (ready == 0) {
            return kNoByte;
        }
        if (ready < 0) {
            return kInputFailed;
        }
    }
    unsigned char byte = 0;
    const ssize_t got = onDescriptor(
        STDIN_FILENO, POLLIN, [&] { return read(STDIN_FILENO, &byte, 1); });
    if (got == 0) {
        return kInputEnded;
    }
    return got == 1 ? byte : kInputFailed;
}

void Terminal::giveBack(const unsigned char* bytes, std::int32_t count)
{
    if (count <= 0) {
        return;
    }
    if (aheadAt_ < count) {
        const std::int32_t keep = aheadEnd_ - aheadAt_;
        std::memmove(ahead_ + count, ahead_ + aheadAt_,
                     static_cast<std::size_t>(keep));
        aheadAt_ = count;
        aheadEnd_ = count + keep;
    }
    aheadAt_ -= count;
    std::memmove(ahead_ + aheadAt_, bytes, static_cast<std::size_t>(count));
}

platform::KeyWait Terminal::waitForKey()
{
    probe();
    if (!inputIsTerminal_) {
        return platform::KeyWait::CannotWait;
    }
    takeTypedAhead();
    if (!enterKeyMode()) {
        return platform::KeyWait::CannotWait;
    }
    unsigned char bytes[keys::kLongestKey];
    std::int32_t count = 0;
    keys::Key key{keys::Kind::Incomplete, 0};
    int failure = 0;
    while (key.kind == keys::Kind::Incomplete) {
        const int byte = nextKeyByte(count == 0 ? -1 : kKeyByteTimeoutMs);
        if (byte >= 0) {
            bytes[count++] = static_cast<unsigned char>(byte);
            key = keys::decode(bytes, count, count == keys::kLongestKey);
        } else if (count > 0) {
            // A key cut short is taken as it stands.
            key = keys::decode(bytes, count, true);
        } else if (byte == kInputEnded) {
            key = keys::Key{keys::Kind::InputEnded, 0};
        } else {
            failure = errno != 0 ? errno : EIO;
            break;
        }
    }
    leaveKeyMode();
    if (failure != 0) {
        errno = failure;
        return platform::KeyWait::Failed;
    }
    giveBack(bytes + key.length, count - key.length);
    return key.kind == keys::Kind::InputEnded ? platform::KeyWait::InputEnded
                                              : platform::KeyWait::Pressed;
}

bool Terminal::typedAhead()
{
    probe();
    if (!inputIsTerminal_) {
        return false;
    }
    takeTypedAhead();
    return aheadAt_ < aheadEnd_ || endAhead_;
}

// The typed-ahead bytes up to and with the first line end; a Ctrl-D byte
// among them ends the input there.
std::int32_t Terminal::handOverLine(char* buffer, std::int32_t size)
{
    std::int32_t got = 0;
    while (got < size && aheadAt_ < aheadEnd_) {
        const char byte = static_cast<char>(ahead_[aheadAt_]);
        // A Ctrl-D typed while a pause had line reading off, read once it
        // was back on.
        if (static_cast<unsigned char>(byte) == keys::kEndOfFile) {
            ++aheadAt_;
            // Whatever followed it was typed after the end of input.
            aheadAt_ = aheadEnd_ = 0;
            endAhead_ = true;
            break;
        }
        buffer[got++] = byte;
        ++aheadAt_;
        if (byte == '\n') {
            break;
        }
    }
    return got;
}

std::int32_t Terminal::readLine(char* buffer, std::int32_t size)
{
    if (aheadAt_ == aheadEnd_ && !endAhead_) {
        // A terminal reading lines hands over one line at a time; but what
        // was typed while a pause had line reading off comes as one, so the
        // part after its first line end waits with the typed-ahead bytes.
        aheadAt_ = 0;
        const ssize_t got = onDescriptor(STDIN_FILENO, POLLIN, [&] {
            return read(STDIN_FILENO, ahead_, sizeof ahead_);
        });
        if (got < 0) {
            aheadEnd_ = 0;
            return -1;
        }
        aheadEnd_ = static_cast<std::int32_t>(got);
        if (got == 0) {
            return 0;
        }
    }
    const std::int32_t got = handOverLine(buffer, size);
    if (got == 0 && endAhead_) {
        endAhead_ = false;
    }
    return got;
}

bool writeAll(int fd, const char* data, std::int32_t size)
{
    auto left = static_cast<std::size_t>(size);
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

std::int32_t readInput(void*, char* buffer, std::int32_t size)
{
    terminal.probe();
    if (terminal.inputIsTerminal()) {
        return terminal.readLine(buffer, size);
    }
    return static_cast<std::int32_t>(onDescriptor(STDIN_FILENO, POLLIN, [&] {
        return read(STDIN_FILENO, buffer, static_cast<std::size_t>(size));
    }));
}

bool writeOutput(void*, const char* data, std::int32_t size)
{
    return writeAll(STDOUT_FILENO, data, size);
}

void writeErrorOutput(void*, const char* data, std::int32_t size)
{
    writeAll(STDERR_FILENO, data, size);
}

bool inputIsInteractive(void*)
{
    terminal.probe();
    return terminal.inputIsTerminal();
}

platform::KeyWait waitForKey(void*)
{
    return terminal.waitForKey();
}

bool canClear(void*)
{
    terminal.probe();
    return terminal.canClear();
}

bool clearWindow(void* context)
{
    return writeOutput(context, kClearScreen.data(),
                       static_cast<std::int32_t>(kClearScreen.size()));
}

platform::WindowSize windowSize(void*)
{
    return terminal.windowSize();
}

bool typedAhead(void*)
{
    return terminal.typedAhead();
}

bool eraseLine(void* context)
{
    return writeOutput(context, kEraseLine.data(),
                       static_cast<std::int32_t>(kEraseLine.size()));
}

// A terminal's text is reflowed by the console itself.
void flow(void*, bool)
{
}

const char* errorText(void*, int error)
{
    return std::strerror(error);
}

}  // namespace

namespace platform {

ConsoleDevice device()
{
    // A reader that went away, or a file grown to its limit, makes the
    // write fail, which the game reports, where the signals would end it
    // without a word.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    return ConsoleDevice{
        nullptr,          readInput,          writeOutput,
        writeErrorOutput, inputIsInteractive, waitForKey,
        canClear,         clearWindow,        windowSize,
        typedAhead,       eraseLine,          flow,
        errorText,
    };
}

}  // namespace platform
