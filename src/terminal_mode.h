// The terminal's settings as the game found them, the mode of a pause,
// and the signal handlers that hand the settings back before a signal
// ends or stops the game.  With platform_posix.cpp, the only code that
// touches the terminal's settings or writes escape sequences.
#ifndef ESKERWYN_TERMINAL_MODE_H
#define ESKERWYN_TERMINAL_MODE_H

#include <csignal>
#include <string_view>

#include <termios.h>

namespace posix {

// CR, then ESC [ K: erases the cursor's line from its start (EL).
constexpr std::string_view kEraseLine = "\r\x1b[K";

// The settings as found, the mode of a pause, and what the signal
// handlers note: the only state the handlers touch, all of it safe for
// them.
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

// The one mode there is.  It lives in static storage, set up by no
// constructor, because the signal handlers must reach it.
TerminalMode& terminalMode();

// Once the settings are saved: the handlers that hand them back before a
// signal ends or stops the game, and at exit; a continue is noted.
void installTerminalHandlers();
// Where the output is a terminal: a resize is noted.
void installResizeHandler();

}  // namespace posix

#endif
