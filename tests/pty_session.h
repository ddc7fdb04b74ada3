// The game on a real pseudo-terminal, as a player at a terminal has it.
#ifndef ESKERWYN_PTY_SESSION_H
#define ESKERWYN_PTY_SESSION_H

#include <chrono>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>
#include <termios.h>

using namespace std::chrono_literals;

struct PtyOptions {
    // The game ignores hang-ups, as under nohup: a terminal that goes away
    // then shows only as failing reads.
    bool ignoreHangup = false;
    // The game runs as a job of a tiny shell, so that Ctrl-Z stops it: the
    // shell writes kStopped when the job stops and resumes it on "fg".
    bool jobControl = false;
    // TERM as the game sees it; nullptr leaves it unset.
    const char* term = "xterm";
    unsigned short columns = 80;
    unsigned short rows = 24;
    // Standard input from this file, not the terminal.
    const char* inputFile = nullptr;
    // The terminal echoes what is typed while the game reads lines; off,
    // what a test types ahead does not show among the game's output.
    bool echo = true;
};

inline constexpr const char* kStopped = "[job stopped]";
// What the game writes to a terminal beside its text: the clear after a
// pause, and the prompt a full window stops at, erased once a key came.
inline constexpr const char* kClear = "\x1b[H\x1b[2J";
inline constexpr const char* kMore = "-- More --";
inline constexpr const char* kErase = "\r\x1b[K";
// The menu of a turn, as the game writes it.
inline constexpr const char* kActionMenu =
    "Actions:  (M)ove  (L)ook  (S)neak  (Q)uit  :  ";

// What a terminal shows, told the way a pipe tells it: line ends without
// the terminal's carriage returns, each clear a form feed, and no prompt
// of a full window.
std::string asPiped(const std::string& screen);

// The words of what a terminal shows, blanks and row ends aside.
std::vector<std::string> wordsOf(std::string_view text);

class PtySession {
public:
    explicit PtySession(PtyOptions options = {});
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    // Reads until `text` appears after everything already matched.
    bool expect(std::string_view text,
                std::chrono::milliseconds limit = 5000ms);
    // As expect, for whichever text comes first: its index, or -1.
    int expectFirst(std::initializer_list<std::string_view> texts,
                    std::chrono::milliseconds limit = 5000ms);
    // True when nothing at all arrives for the whole time.
    bool quietFor(std::chrono::milliseconds time);
    void send(std::string_view bytes);

    // The terminal's settings as the game found them, and as they are now.
    const termios& before() const { return before_; }
    termios now() const;

    // Closes our side of the terminal, as a closed terminal window does.
    void hangUp();
    // The window takes a new size, as when the player drags its edge.
    void resize(unsigned short columns);
    void resize(unsigned short columns, unsigned short rows);

    // With job control: waits until the shell has handed the terminal back
    // to the game's job after "fg"; false on time-out.
    bool waitForForegroundJob(std::chrono::milliseconds limit = 10000ms);

    // Waits for the game to end; false on time-out.
    bool waitForExit(std::chrono::milliseconds limit = 5000ms);
    int exitCode() const { return exitCode_; }
    int signal() const { return signal_; }
    pid_t pid() const { return pid_; }

    const std::string& output() const { return output_; }
    // Everything after the last expect's match.
    std::string unmatched() const { return output_.substr(matched_); }

private:
    // Appends what arrives within the time; false when nothing did.
    bool readSome(std::chrono::milliseconds limit);
    // Collects the exit status once the game has ended.
    bool reaped();

    int master_ = -1;
    unsigned short rows_ = 24;
    pid_t pid_ = -1;
    termios before_{};
    std::string output_;
    std::size_t matched_ = 0;
    bool exited_ = false;
    int exitCode_ = -1;
    int signal_ = 0;
};

// The settings that the game may touch and must hand back.
bool sameSettings(const termios& a, const termios& b);

#endif
