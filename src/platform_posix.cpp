// The POSIX table of primitives: the window, reads and writes, and the
// keyboard (keyboard.cpp).  With terminal_mode.cpp, the only code that
// touches the terminal's settings or writes escape sequences.
#include "platform.h"

#include "keyboard.h"
#include "posix_io.h"
#include "terminal_mode.h"

#include <csignal>
#include <cstring>
#include <string_view>

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Every escape sequence the game writes, and only ever to a terminal:
// ESC [ H  moves the cursor to the top-left corner (CUP, no arguments);
// ESC [ 2 J  erases the whole display (ED 2);
// CR, then ESC [ K erases the cursor's line (terminal_mode.h).
constexpr std::string_view kClearScreen = "\x1b[H\x1b[2J";
using posix::found;
using posix::kEraseLine;
using posix::keyboard;
using posix::onDescriptor;
using posix::writeAll;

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

// The table of primitives.
struct Posix {
    static std::int32_t read(void*, char* buffer, std::int32_t size)
    {
        if (found().inputIsTerminal) {
            return keyboard().readLine(buffer, size);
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
    static void expectKey(void*, bool ownPrompt)
    {
        keyboard().expectKey(ownPrompt);
    }
    static platform::KeyWait waitForKey(void*, bool ownPrompt)
    {
        return keyboard().waitForKey(ownPrompt);
    }
    static bool endIsTyped(void*) { return found().inputIsTerminal; }
    static bool canClear(void*) { return found().canClear; }
    static bool clear(void* context)
    {
        return write(context, kClearScreen.data(),
                     static_cast<std::int32_t>(kClearScreen.size()));
    }
    static platform::WindowSize size(void*) { return windowSize(); }
    static bool typedAhead(void*) { return keyboard().typedAhead(); }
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
