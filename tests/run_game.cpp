/*
 * Runs a program with pipes on its standard streams and reports its output, errors, exit status
 * and time. One poll loop both feeds the input and collects the output, so neither side can block
 * the other; then the child is waited for and its error pipe emptied. A single deadline, counted
 * from before the fork, bounds the loop and the wait. The rest are helpers for files, temporary
 * files and splitting or counting text.
 */
#include "run_game.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void setNonBlocking(int fd)
{
    // F_SETFL replaces the status flags as a whole, so the present ones are read first and kept.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

}  // namespace

// argv[0] must be a path, as execv does not search PATH; a failed exec shows as exit code 127.
GameRun runProgram(const std::vector<std::string>& argv,
                   const std::string& input, const RunOptions& options)
{
    GameRun run;
    int toChild[2];
    int fromChild[2];
    int errorsFromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0 ||
        pipe(errorsFromChild) != 0) {
        run.output = "pipe failed";
        return run;
    }
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        dup2(errorsFromChild[1], STDERR_FILENO);
        for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1],
                       errorsFromChild[0], errorsFromChild[1]}) {
            // The originals must go: a child holding the write end of its own input pipe would
            // never see end of input.
            close(fd);
        }
        if (!options.inputPath.empty()) {
            dup2(open(options.inputPath.c_str(), O_RDONLY), STDIN_FILENO);
        }
        if (!options.outputPath.empty()) {
            dup2(open(options.outputPath.c_str(), O_WRONLY), STDOUT_FILENO);
        }
        if (options.closeInput) {
            close(STDIN_FILENO);
        }
        // Set either way, because the parent ignores SIGPIPE from its first run on and exec would
        // pass that to the game.
        signal(SIGPIPE, options.ignoreBrokenPipe ? SIG_IGN : SIG_DFL);
        if (options.closeOutput) {
            close(STDOUT_FILENO);
        }
        // Comes after the redirections, so the flag lands on the file or pipe that the game will
        // really use.
        if (options.nonBlockingInput) {
            setNonBlocking(STDIN_FILENO);
        }
        if (options.nonBlockingOutput) {
            setNonBlocking(STDOUT_FILENO);
        }
        // This limit governs regular files, so it bears on outputPath and not on the pipe.
        if (options.fileSizeLimit > 0) {
            const rlimit limit{static_cast<rlim_t>(options.fileSizeLimit),
                               static_cast<rlim_t>(options.fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        std::vector<char*> args;
        for (const std::string& arg : argv) {
            args.push_back(const_cast<char*>(arg.c_str()));
        }
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    // With these ends still open here, the output pipe would never report its end, nor the input
    // pipe a reader that has gone.
    close(toChild[0]);
    close(fromChild[1]);
    close(errorsFromChild[1]);
    int inFd = toChild[1];
    int outFd = fromChild[0];
    // A blocking write of a long input could wait on a game that is itself waiting for its output
    // to be read.
    setNonBlocking(inFd);
    setNonBlocking(outFd);
    // Writing to a game that has stopped reading must not kill the test.
    signal(SIGPIPE, SIG_IGN);

    std::size_t written = 0;
    if (input.empty()) {
        close(inFd);
        inFd = -1;
    }
    const auto deadline = start + options.limit;
    std::this_thread::sleep_for(options.quietStart);
    // Input keeps flowing after the output is cut off, until the game
    // stops taking it.
    while (outFd >= 0 || inFd >= 0) {
        auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            run.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        pollfd fds[2];
        int count = 0;
        // Positions in fds, or -1 for a closed pipe: once the output is closed, the input sits at
        // index 0.
        int outAt = -1;
        int inAt = -1;
        if (outFd >= 0) {
            outAt = count;
            fds[count++] = pollfd{outFd, POLLIN, 0};
        }
        if (inFd >= 0) {
            inAt = count;
            fds[count++] = pollfd{inFd, POLLOUT, 0};
        }
        int waitMs = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                  now)
                .count());
        // After EINTR the revents are still zero, so both branches below are skipped and the loop
        // tries again.
        if (poll(fds, static_cast<nfds_t>(count), waitMs) < 0 &&
            errno != EINTR) {
            break;
        }
        if (inAt >= 0 && (fds[inAt].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t n =
                write(inFd, input.data() + written, input.size() - written);
            if (n > 0) {
                written += static_cast<std::size_t>(n);
            }
            // EAGAIN only means that the pipe is full for now. Closing after the last byte gives
            // the game its end of input.
            if ((n < 0 && errno != EAGAIN) || written == input.size()) {
                close(inFd);
                inFd = -1;
            }
        }
        // A pipe closed with nothing left in it may raise POLLHUP alone; the read then returns 0
        // and ends this side.
        if (outAt >= 0 &&
            (fds[outAt].revents & (POLLIN | POLLHUP | POLLERR))) {
            char buffer[65536];
            if (options.slowReader) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            ssize_t n =
                read(outFd, buffer, options.slowReader ? 512 : sizeof buffer);
            if (n > 0) {
                run.output.append(buffer, static_cast<std::size_t>(n));
                // One read can overshoot: with a limit of 300 and 4096 bytes read, 300 are kept.
                // Closing the pipe makes the game's next write fail. A negative limit turns this
                // off.
                if (options.stopReadingAfter >= 0 &&
                    static_cast<long>(run.output.size()) >=
                        options.stopReadingAfter) {
                    run.output.resize(
                        static_cast<std::size_t>(options.stopReadingAfter));
                    close(outFd);
                    outFd = -1;
                }
            } else if (n == 0 || errno != EAGAIN) {
                close(outFd);
                outFd = -1;
            }
        }
    }
    // Counts what the pipe accepted, which can be more than the game read.
    run.inputTaken = written;
    if (outFd >= 0) {
        close(outFd);
    }
    if (inFd >= 0) {
        close(inFd);
    }
    int status = 0;
    // The game may still be running after its output was cut off; it gets
    // what is left of the time limit to end on its own.
    while (true) {
        // Does not block, so the deadline can still be checked every two milliseconds.
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            run.timedOut = true;
            kill(pid, SIGKILL);
            // Blocking is fine after SIGKILL, and it fills status for the signal reported below.
            waitpid(pid, &status, 0);
            break;
        }
        usleep(2000);
    }
    // A few lines at most: the pipe held them all while the game ran.
    setNonBlocking(errorsFromChild[0]);
    char errors[4096];
    ssize_t got;
    // Stops at end of file, or at EAGAIN should another process still hold the pipe open.
    while ((got = read(errorsFromChild[0], errors, sizeof errors)) > 0) {
        run.errors.append(errors, static_cast<std::size_t>(got));
    }
    close(errorsFromChild[0]);
    run.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    if (WIFEXITED(status)) {
        run.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        run.signal = WTERMSIG(status);
    }
    return run;
}

GameRun runGame(const std::string& input, const RunOptions& options)
{
    return runProgram({ESKERWYN_BINARY}, input, options);
}

// A file that cannot be opened reads as an empty string.
std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

void writeFile(const std::string& path, const std::string& contents)
{
    std::ofstream file(path, std::ios::binary);
    file << contents;
}

TempFile::TempFile(const std::string& contents)
{
    const char* folder = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkstemp overwrites the X's in this string, so it then holds
    // the real name.
    std::string name =
        std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") +
        "/eskerwyn-test-XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd >= 0) {
        close(fd);
        path_ = name;
        writeFile(path_, contents);
    }
}

TempFile::~TempFile()
{
    // path_ is empty when no file could be created, and then there is nothing to remove.
    if (!path_.empty()) {
        unlink(path_.c_str());
    }
}

std::string dataPath(const std::string& relative)
{
    return std::string(ESKERWYN_TEST_DATA) + "/" + relative;
}

// "a\n\nb" gives "a", "" and "b"; a newline at the very end adds no empty line, and empty text
// gives no lines.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string::size_type begin = 0;
    while (begin < text.size()) {
        std::string::size_type end = text.find('\n', begin);
        if (end == std::string::npos) {
            lines.push_back(text.substr(begin));
            break;
        }
        lines.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return lines;
}

std::vector<std::string> screenLines(const std::string& text)
{
    std::vector<std::string> lines = splitLines(text);
    for (std::string& line : lines) {
        // Takes off one form feed at most, so "\fHall" becomes "Hall".
        if (!line.empty() && line.front() == '\f') {
            line.erase(0, 1);
        }
    }
    return lines;
}

// Matches do not overlap: "aa" is found once in "aaa". The text sought must not be empty, since
// the search moves on by its length.
std::size_t countOf(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos;
         at = text.find(what, at + what.size())) {
        ++n;
    }
    return n;
}
