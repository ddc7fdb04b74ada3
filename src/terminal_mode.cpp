#include "terminal_mode.h"

#include <cerrno>
#include <cstdlib>

#include <unistd.h>

namespace posix {

namespace {

TerminalMode mode;

}  // namespace

TerminalMode& terminalMode()
{
    return mode;
}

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

namespace {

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

}  // namespace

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

void installResizeHandler()
{
    installOverDefault(SIGWINCH, onResize);
}

}  // namespace posix
