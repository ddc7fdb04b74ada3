#include "posix_io.h"

#include "terminal_mode.h"

#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <unistd.h>

namespace posix {

// Out of line: the usual read or write never needs it.
[[gnu::noinline]] bool waitUntilReady(int fd, short events)
{
    pollfd ready{fd, events, 0};
    return retryInterrupted([&] { return poll(&ready, 1, -1); }) >= 0;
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
        installResizeHandler();
    }
    // Settings saved and handlers in place before the first prompt shows.
    if (what.inputIsTerminal && terminalMode().save()) {
        installTerminalHandlers();
    }
    return what;
}

}  // namespace posix
