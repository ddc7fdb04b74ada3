// POSIX pause and clear.  This file is the one place that touches the
// terminal's settings and the one place that writes escape sequences.
#include "platform.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string_view>

#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Every escape sequence the game writes, and only ever to a terminal:
// ESC [ H  moves the cursor to the top-left corner (CUP, no arguments);
// ESC [ 2 J  erases the whole display (ED 2).
constexpr std::string_view kClearScreen = "\x1b[H\x1b[2J";
// Off a terminal a form feed marks where one screen ends.
constexpr char kFormFeed = '\f';

constexpr std::string_view kPausePrompt = "Press any key to continue . . .";

constexpr unsigned char kEscape = 0x1b;
// How long the bytes of one key (an arrow's ESC [ A) may straggle.
constexpr int kKeyByteTimeoutMs = 100;

// The one owner of the terminal's settings.  It lives in static storage
// because the signal handlers below must reach it; everything in it is
// safe to touch from a handler.
class Terminal {
public:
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

constexpr int kNoByte = -1;
constexpr int kInputGone = -2;

// One byte from the terminal, or kNoByte when none came within the
// timeout (a negative timeout waits for ever).  A signal never counts as
// the end of input.
int readByte(int timeoutMs)
{
    if (timeoutMs >= 0) {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        int ready;
        do {
            ready = poll(&input, 1, timeoutMs);
        } while (ready < 0 && errno == EINTR);
        if (ready == 0) {
            return kNoByte;
        }
        if (ready < 0) {
            return kInputGone;
        }
    }
    unsigned char byte = 0;
    ssize_t got;
    do {
        got = read(STDIN_FILENO, &byte, 1);
    } while (got < 0 && errno == EINTR);
    return got == 1 ? byte : kInputGone;
}

// ESC [ ... final, ESC O x, or ESC and one other byte (Alt and a key).
void swallowEscapeSequence()
{
    int byte = readByte(kKeyByteTimeoutMs);
    if (byte == '[') {
        // Parameters and intermediates up to the final byte, 0x40 to 0x7E.
        do {
            byte = readByte(kKeyByteTimeoutMs);
        } while (byte >= 0 && (byte < 0x40 || byte > 0x7e));
    } else if (byte == 'O') {
        readByte(kKeyByteTimeoutMs);
    }
}

// The rest of a UTF-8 letter whose first byte was `lead`.
void swallowUtf8Tail(int lead)
{
    int tail = lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : 1;
    while (tail-- > 0) {
        int byte = readByte(kKeyByteTimeoutMs);
        if (byte < 0 || (byte & 0xc0) != 0x80) {
            return;
        }
    }
}

void waitForOneKey()
{
    int first = readByte(-1);
    if (first == kEscape) {
        swallowEscapeSequence();
    } else if (first >= 0xc0 && first <= 0xf7) {
        swallowUtf8Tail(first);
    }
}

}  // namespace

namespace platform {

void pauseForKey()
{
    // Nobody waits for a key on a screen that could not be written.
    bool atTerminal =
        std::cout && isatty(STDIN_FILENO) && terminal.enterKeyMode();
    std::cout << kPausePrompt;
    if (atTerminal) {
        std::cout.flush();
        waitForOneKey();
        terminal.leaveKeyMode();
    }
    std::cout << '\n';
    std::cout.flush();
}

void clearScreen()
{
    if (isatty(STDOUT_FILENO)) {
        std::cout << kClearScreen;
    } else {
        std::cout << kFormFeed;
    }
    std::cout.flush();
}

}  // namespace platform
