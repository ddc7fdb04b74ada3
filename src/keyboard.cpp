#include "keyboard.h"

#include "keys.h"
#include "posix_io.h"
#include "terminal_mode.h"

#include <cerrno>

#include <poll.h>
#include <unistd.h>

namespace posix {

namespace {

// How long the bytes of one key (an arrow's ESC [ A) may straggle.
constexpr int kKeyByteTimeoutMs = 100;

constexpr int kNoByte = -1;
constexpr int kInputEnded = -2;
constexpr int kInputFailed = -3;
constexpr int kContinued = -4;

}  // namespace

Keyboard& keyboard()
{
    static Keyboard theKeyboard;
    return theKeyboard;
}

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
        if (terminalMode().takeContinued()) {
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

void Keyboard::expectKey(bool ownPrompt)
{
    if (found().inputIsTerminal && !terminalMode().inKeyMode()) {
        takeTyped(true);
        terminalMode().enterKeyMode();
    }
    // Before the prompt is written: a signal can come the moment it
    // shows, while the write is still returning.
    terminalMode().setOwnPrompt(ownPrompt && terminalMode().inKeyMode() &&
                                found().canClear);
}

platform::KeyWait Keyboard::waitForKey(bool ownPrompt)
{
    if (!found().inputIsTerminal) {
        return platform::KeyWait::CannotWait;
    }
    expectKey(ownPrompt);
    if (!terminalMode().inKeyMode()) {
        return platform::KeyWait::CannotWait;
    }
    // Stopped after the prompt was written, before the wait began: as a
    // stop during it, the prompt is shown again.
    if (terminalMode().takeContinued()) {
        return platform::KeyWait::Continued;
    }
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
            terminalMode().setOwnPrompt(false);
            return platform::KeyWait::Continued;
        } else if (byte == kInputEnded) {
            key = keys::Key{keys::Kind::InputEnded, 0};
        } else {
            failure = errno != 0 ? errno : EIO;
            break;
        }
    }
    terminalMode().setOwnPrompt(false);
    ahead_.giveBack(bytes + key.length, echoed + key.length,
                    count - key.length);
    // What was typed with echo off goes with the type-ahead, unechoed.
    if (failure == 0) {
        takeTyped(false);
    }
    terminalMode().leaveKeyMode();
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
        // A terminal reading lines hands over one line at a time.  Stopped
        // since the prompt was written: it is shown again first.
        const int ready =
            terminalMode().takeContinued() ? kContinued : awaitInput(-1);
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
    if (line.echoSize > 0 && terminalMode().echoes() &&
        found().outputIsTerminal) {
        writeAll(STDOUT_FILENO, echo, line.echoSize);
    }
    return line.size;
}

}  // namespace posix
