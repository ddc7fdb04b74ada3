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
// ESC [ 2 J  erases the whole display (ED 2).
constexpr std::string_view kClearScreen = "\x1b[H\x1b[2J";

// How long the bytes of one key (an arrow's ESC [ A) may straggle.
constexpr int kKeyByteTimeoutMs = 100;

// The one owner of the terminal: its settings, and what standard input
// and output were found to be.  It lives in static storage, set up by no
// constructor, because the signal handlers below must reach it; what they
// touch is safe from a handler.
class Terminal {
public:
    // Whether standard input and output are terminals, and whether the
    // output can take escape sequences, is asked once, at the first need.
    void probe();
    bool inputIsTerminal() const { return inputIsTerminal_; }
    bool outputIsTerminal() const { return outputIsTerminal_; }
    bool canClear() const { return canClear_; }
    std::int32_t windowWidth();
    void noteResize() { resized_ = 1; }

    // Canonical mode and echo off, one byte at a time; nothing else is
    // changed and no typed-ahead input is discarded.
    bool enterKeyMode();
    void leaveKeyMode();
    // Puts back the settings found at the first pause.  Safe to call
    // twice, and from a signal handler.
    void restore();
    // After a stop and continue, a pause still in progress needs its mode
    // back.
    void resumeKeyMode();

private:
    bool saveOnce();
    termios keyMode() const;

    termios saved_{};
    volatile std::sig_atomic_t haveSaved_ = 0;
    volatile std::sig_atomic_t pausing_ = 0;
    volatile std::sig_atomic_t resized_ = 1;

    bool probed_ = false;
    bool inputIsTerminal_ = false;
    bool outputIsTerminal_ = false;
    bool canClear_ = false;
    std::int32_t width_ = 0;
};

Terminal terminal;

constexpr int kEndingSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE};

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

// The terminal first, then the signal does what it always does.
void onEndingSignal(int signal)
{
    terminal.restore();
    setDefault(signal);
    unblock(signal);
    raise(signal);
}

// Ctrl-Z: hand the shell a normal terminal, then stop.
void onStop(int signal)
{
    const int savedErrno = errno;
    terminal.restore();
    setDefault(signal);
    unblock(signal);
    raise(signal);
    install(signal, onStop);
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

// Signals ignored when the game started (nohup, a background job) stay
// ignored.
void installUnlessIgnored(int signal, void (*handler)(int))
{
    struct sigaction old {};
    if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) {
        return;
    }
    install(signal, handler);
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
        installUnlessIgnored(SIGWINCH, onResize);
    }
}

std::int32_t Terminal::windowWidth()
{
    probe();
    if (!outputIsTerminal_) {
        return 0;
    }
    if (resized_) {
        resized_ = 0;
        winsize size{};
        width_ = 0;
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) {
            width_ = size.ws_col;
        }
    }
    return width_;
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
        installUnlessIgnored(signal, onEndingSignal);
    }
    installUnlessIgnored(SIGTSTP, onStop);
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

// One byte from the terminal, or keys::kNoByte when none came within the
// timeout (a negative timeout waits for ever).
int readByte(int timeoutMs)
{
    if (timeoutMs >= 0) {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        const int ready =
            retryInterrupted([&] { return poll(&input, 1, timeoutMs); });
        if (ready == 0) {
            return keys::kNoByte;
        }
        if (ready < 0) {
            return keys::kInputFailed;
        }
    }
    unsigned char byte = 0;
    const ssize_t got =
        retryInterrupted([&] { return read(STDIN_FILENO, &byte, 1); });
    if (got == 0) {
        return keys::kInputEnded;
    }
    return got == 1 ? byte : keys::kInputFailed;
}

int nextKeyByte(void*, bool first)
{
    return readByte(first ? -1 : kKeyByteTimeoutMs);
}

}  // namespace

namespace platform {

KeyWait waitForKey()
{
    terminal.probe();
    if (!terminal.inputIsTerminal() || !terminal.enterKeyMode()) {
        return KeyWait::CannotWait;
    }
    const keys::Key key =
        keys::readKey(keys::ByteSource{nullptr, nextKeyByte});
    const int readErrno = errno;
    terminal.leaveKeyMode();
    errno = readErrno;
    switch (key) {
    case keys::Key::InputEnded:
        return KeyWait::InputEnded;
    case keys::Key::Failed:
        return KeyWait::Failed;
    case keys::Key::Pressed:
        break;
    }
    return KeyWait::Pressed;
}

bool canClear()
{
    terminal.probe();
    return terminal.canClear();
}

bool clearWindow()
{
    return writeOutput(kClearScreen.data(),
                       static_cast<std::int32_t>(kClearScreen.size()));
}

std::int32_t readInput(char* buffer, std::int32_t size)
{
    terminal.probe();
    if (!terminal.inputIsTerminal()) {
        return static_cast<std::int32_t>(retryInterrupted([&] {
            return read(STDIN_FILENO, buffer, static_cast<std::size_t>(size));
        }));
    }
    // A byte at a time up to the line end: bytes typed beyond it belong
    // to whatever comes next, a pause above all.
    std::int32_t got = 0;
    while (got < size) {
        const int byte = readByte(-1);
        if (byte == keys::kInputEnded) {
            break;
        }
        if (byte == keys::kInputFailed) {
            return got > 0 ? got : -1;
        }
        buffer[got++] = static_cast<char>(byte);
        if (byte == '\n') {
            break;
        }
    }
    return got;
}

bool inputIsInteractive()
{
    terminal.probe();
    return terminal.inputIsTerminal();
}

namespace {

bool writeAll(int fd, const char* data, std::int32_t size)
{
    auto left = static_cast<std::size_t>(size);
    while (left > 0) {
        const ssize_t done =
            retryInterrupted([&] { return write(fd, data, left); });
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

}  // namespace

bool writeOutput(const char* data, std::int32_t size)
{
    return writeAll(STDOUT_FILENO, data, size);
}

void writeErrorOutput(const char* data, std::int32_t size)
{
    writeAll(STDERR_FILENO, data, size);
}

const char* errorText(int error)
{
    return std::strerror(error);
}

std::int32_t windowWidth()
{
    return terminal.windowWidth();
}

}  // namespace platform
