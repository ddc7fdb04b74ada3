/*
 * Runs the game as a child on a new pseudo-terminal, either directly or as the job of a small
 * shell that can stop and resume it. The parent holds the master end: send types into it, and
 * readSome appends what comes back to output_. Waiting functions go through readSome, so the
 * game's output keeps draining while they wait. expectFirst searches output_ from matched_ on, and
 * reaped stores the exit status that the destructor and waitForExit depend on.
 */
#include "pty_session.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

namespace {

[[noreturn]] void execGame(bool ignoreHangup)
{
    // An ignored signal stays ignored across exec, so the SIGTTOU that runShell ignores would
    // otherwise be ignored in the game too.
    for (int sig :
         {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGTSTP, SIGTTOU}) {
        ::signal(sig, SIG_DFL);
    }
    if (ignoreHangup) {
        ::signal(SIGHUP, SIG_IGN);
    }
    // Ctrl-\ must not leave core files behind.
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    execl(ESKERWYN_BINARY, ESKERWYN_BINARY, static_cast<char*>(nullptr));
    // Reached only when exec fails; 127 is the status shells use for that.
    _exit(127);
}

// Just enough of a job-control shell to stop the game and bring it back.
[[noreturn]] void runShell(bool ignoreHangup)
{
    ::signal(SIGTTOU, SIG_IGN);
    pid_t job = fork();
    if (job == 0) {
        setpgid(0, 0);
        execGame(ignoreHangup);
    }
    // Parent and child both set the group, so it exists whichever runs first, before the terminal
    // is given to it.
    setpgid(job, job);
    tcsetpgrp(STDIN_FILENO, job);
    while (true) {
        int status = 0;
        if (waitpid(job, &status, WUNTRACED) != job) {
            _exit(126);
        }
        if (WIFEXITED(status)) {
            _exit(WEXITSTATUS(status));
        }
        if (WIFSIGNALED(status)) {
            // A job killed by SIGINT (2) exits here as 130, so PtySession sees an exit code and
            // signal_ stays 0.
            _exit(128 + WTERMSIG(status));
        }
        // Done from the background, this would raise SIGTTOU, hence its being ignored above. It
        // comes before kStopped is printed, so whoever sees that text can type "fg" to the shell.
        tcsetpgrp(STDIN_FILENO, getpgrp());
        dprintf(STDOUT_FILENO, "%s\n", kStopped);
        char line[64];
        // End of input or a failed read also leaves the loop and resumes the job.
        while (read(STDIN_FILENO, line, sizeof line) > 0 &&
               std::strncmp(line, "fg", 2) != 0) {
        }
        // The terminal goes back before SIGCONT: a game resumed in the background would be stopped
        // again at its next read.
        tcsetpgrp(STDIN_FILENO, job);
        kill(-job, SIGCONT);
    }
}

}  // namespace

PtySession::PtySession(PtyOptions options)
{
    int slave = -1;
    rows_ = options.rows;
    winsize size{options.rows, options.columns, 0, 0};
    if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) {
        return;
    }
    if (!options.echo) {
        termios quiet{};
        tcgetattr(slave, &quiet);
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(slave, TCSANOW, &quiet);
    }
    // Taken after the echo change and before the fork, so it holds what the game finds at its
    // start.
    tcgetattr(slave, &before_);
    pid_ = fork();
    if (pid_ == 0) {
        // A master left open in the child would keep the terminal alive after hangUp closes the
        // parent's end.
        close(master_);
        // Makes the child leader of a new session with this terminal as its standard streams, so
        // pid_ is also its process group. A replacement input file must come after it.
        login_tty(slave);
        if (options.term != nullptr) {
            setenv("TERM", options.term, 1);
        } else {
            unsetenv("TERM");
        }
        if (options.inputFile != nullptr) {
            int input = open(options.inputFile, O_RDONLY);
            dup2(input, STDIN_FILENO);
            close(input);
        }
        if (options.jobControl) {
            runShell(options.ignoreHangup);
        }
        execGame(options.ignoreHangup);
    }
    close(slave);
}

PtySession::~PtySession()
{
    // Once reaped, the pid may belong to another process and must not be signalled.
    if (pid_ > 0 && !exited_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) {
        close(master_);
    }
}

bool PtySession::readSome(std::chrono::milliseconds limit)
{
    // After hangUp the descriptor is -1, which poll skips, so this just waits out the limit.
    pollfd fd{master_, POLLIN, 0};
    int ready = poll(&fd, 1, static_cast<int>(limit.count()));
    if (ready <= 0) {
        return false;
    }
    char buffer[4096];
    ssize_t n = read(master_, buffer, sizeof buffer);
    // poll reports a closed terminal at once, so without a pause the callers' loops would spin.
    if (n <= 0) {
        // The slave side closed: the game has gone.
        usleep(1000);
        return false;
    }
    output_.append(buffer, static_cast<std::size_t>(n));
    return true;
}

bool PtySession::expect(std::string_view text, std::chrono::milliseconds limit)
{
    return expectFirst({text}, limit) == 0;
}

int PtySession::expectFirst(std::initializer_list<std::string_view> texts,
                            std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        int first = -1;
        std::size_t firstAt = std::string::npos;
        int index = 0;
        for (std::string_view text : texts) {
            // The whole unmatched part is searched again each round, so a text split between two
            // reads is found. The earliest place wins, and a tie goes to the text listed first: in
            // "xxab", "ab" at 2 beats "b" at 3, and matched_ becomes 4.
            const std::size_t at = output_.find(text, matched_);
            if (at < firstAt) {
                first = index;
                firstAt = at;
            }
            ++index;
        }
        if (first >= 0) {
            matched_ = firstAt + texts.begin()[first].size();
            return first;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return -1;
        }
        if (!readSome(left) && std::chrono::steady_clock::now() < deadline) {
            // Nothing more will come once the game has gone.
            if (reaped()) {
                return -1;
            }
        }
    }
}

bool PtySession::reaped()
{
    if (exited_) {
        return true;
    }
    int status = 0;
    // Zero means still running. A status can be collected only once, so it is kept and exited_
    // answers later calls.
    if (waitpid(pid_, &status, WNOHANG) != pid_) {
        return false;
    }
    exited_ = true;
    if (WIFEXITED(status)) {
        exitCode_ = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        signal_ = WTERMSIG(status);
    }
    return true;
}

bool PtySession::quietFor(std::chrono::milliseconds time)
{
    std::size_t size = output_.size();
    readSome(time);
    return output_.size() == size;
}

void PtySession::send(std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // The rest is dropped without a report, as when the terminal is already closed.
        if (n <= 0) {
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

void PtySession::hangUp()
{
    if (master_ >= 0) {
        close(master_);
        master_ = -1;
    }
}

void PtySession::resize(unsigned short columns)
{
    resize(columns, rows_);
}

void PtySession::resize(unsigned short columns, unsigned short rows)
{
    rows_ = rows;
    winsize size{rows, columns, 0, 0};
    ioctl(master_, TIOCSWINSZ, &size);
}

termios PtySession::now() const
{
    termios settings{};
    tcgetattr(master_, &settings);
    return settings;
}

bool PtySession::waitForForegroundJob(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The shell leads the session: its group is the terminal's foreground
    // until it gives the terminal to the job.
    while (tcgetpgrp(master_) == pid_) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        readSome(5ms);
    }
    return true;
}

bool PtySession::waitForExit(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Checked before the deadline, so a limit of 0ms still notices a game that has ended.
    while (!reaped()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        // Keep draining, or a game blocked on a full terminal never ends.
        readSome(10ms);
    }
    // What the game wrote just before it ended is still on its way.
    while (readSome(10ms)) {
    }
    return true;
}

bool sameSettings(const termios& a, const termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
           a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

std::vector<std::string> wordsOf(std::string_view text)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\f') {
            // Runs of separators give no empty words: "a \r\nb" yields "a" and "b".
            if (!word.empty()) {
                words.push_back(word);
            }
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) {
        words.push_back(word);
    }
    return words;
}

std::string asPiped(const std::string& screen)
{
    const std::string more = std::string(kMore) + kErase;
    const std::string clear = kClear;
    std::string out;
    for (std::size_t i = 0; i < screen.size(); ++i) {
        // Only a prompt already erased is removed; one still showing stays. The index moves by one
        // less than the length because the loop adds the last step.
        if (screen.compare(i, more.size(), more) == 0) {
            i += more.size() - 1;
        } else if (screen.compare(i, clear.size(), clear) == 0) {
            out += '\f';
            // At "\r\n" just the "\r" is skipped, and the "\n" is copied on the next round; a lone
            // "\r" is kept.
            i += clear.size() - 1;
        } else if (screen.compare(i, 2, "\r\n") != 0) {
            out += screen[i];
        }
    }
    return out;
}
