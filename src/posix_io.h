// Reads and writes on POSIX descriptors that a signal may interrupt or
// a parent may have left non-blocking, and what standard input and
// output turned out to be.
#ifndef ESKERWYN_POSIX_IO_H
#define ESKERWYN_POSIX_IO_H

#include <cerrno>
#include <cstdint>

#include <sys/types.h>

namespace posix {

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
// wait failed.
bool waitUntilReady(int fd, short events);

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

// Writes all of it; false, with errno set, when it could not.
bool writeAll(int fd, const char* data, std::int32_t size);

// What standard input and output are, asked once, at the first need.
struct Found {
    bool inputIsTerminal;
    bool outputIsTerminal;
    // The output takes escape sequences.
    bool canClear;
};

// The terminal's settings are saved and its handlers installed at the
// first ask, before the first prompt shows.
const Found& found();

}  // namespace posix

#endif
