// POSIX keyboard, window, reads and writes.  With terminal_mode.cpp, the
// only code that touches the terminal's settings or writes escape
// sequences.
#include "platform.h"

#include "keys.h"
#include "terminal_mode.h"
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
// CR, then ESC [ K erases the cursor's line (terminal_mode.h).
constexpr std::string_view kClearScreen = "\x1b[H\x1b[2J";
using posix::kEraseLine;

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
        posix::installResizeHandler();
    }
    // Settings saved and handlers in place before the first prompt shows.
    if (what.inputIsTerminal && posix::terminalMode().save()) {
        posix::installTerminalHandlers();
    }
    return what;
}

platform::WindowSize windowSize()
{
    static platform::WindowSize size{0, 0};
    if (!found().outputIsTerminal) {
        return platform::WindowSize{0, 0};
    }
    if (posix::terminalMode().takeResized()) {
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
        if (posix::terminalMode().takeContinued()) {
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
    if (found().inputIsTerminal && !posix::terminalMode().inKeyMode()) {
        takeTyped(true);
        posix::terminalMode().enterKeyMode();
    }
}

platform::KeyWait Keyboard::waitForKey(bool ownPrompt)
{
    if (!found().inputIsTerminal) {
        return platform::KeyWait::CannotWait;
    }
    expectKey();
    if (!posix::terminalMode().inKeyMode()) {
        return platform::KeyWait::CannotWait;
    }
    posix::terminalMode().takeContinued();
    posix::terminalMode().setOwnPrompt(ownPrompt && found().canClear);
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
            posix::terminalMode().setOwnPrompt(false);
            return platform::KeyWait::Continued;
        } else if (byte == kInputEnded) {
            key = keys::Key{keys::Kind::InputEnded, 0};
        } else {
            failure = errno != 0 ? errno : EIO;
            break;
        }
    }
    posix::terminalMode().setOwnPrompt(false);
    ahead_.giveBack(bytes + key.length, echoed + key.length,
                    count - key.length);
    // What was typed with echo off goes with the type-ahead, unechoed.
    if (failure == 0) {
        takeTyped(false);
    }
    posix::terminalMode().leaveKeyMode();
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
    // A Ctrl-D is no key: the wait that comes to it ends the game.
    return !ahead_.empty() && !ahead_.endComesFirst();
}

std::int32_t Keyboard::readLine(char* buffer, std::int32_t size)
{
    if (ahead_.empty() && !ahead_.ended()) {
        // A terminal reading lines hands over one line at a time.
        posix::terminalMode().takeContinued();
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
    if (line.echoSize > 0 && posix::terminalMode().echoes() &&
        found().outputIsTerminal) {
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
