// The page's pause, clear, reads and writes.  The page (web/) owns what a
// terminal owns: drawing, line editing and keys.  A read or a pause waits
// for the page with Asyncify while the browser goes on running.
#include "platform.h"

#include "streams.h"

#include <iostream>
#include <string_view>

#include <emscripten.h>

namespace {

// The page's terminal understands these, as a terminal does:
// ESC [ H  moves the cursor to the top-left corner; ESC [ 2 J  erases all.
constexpr std::string_view kClearScreen = "\x1b[H\x1b[2J";
constexpr char kFormFeed = '\f';
constexpr std::string_view kPausePrompt = "Press any key to continue . . .";

// clang-format off
// One line the player ended with Enter, its line end included, or nothing
// at the end of input (Ctrl-D on an empty line).
EM_ASYNC_JS(int, pageReadLine, (char* buffer, int size), {
    return await Module.eskerwynPage.readLine(buffer, size);
});

// One key press, not echoed; false once the input has ended.
EM_ASYNC_JS(int, pageWaitForKey, (), {
    return await Module.eskerwynPage.waitForKey();
});

EM_JS(void, pageWrite, (const char* data, int size), {
    Module.eskerwynPage.write(HEAPU8.slice(data, data + size));
});
// clang-format on

// The one owner of the page's console: the streams under std::cin and
// std::cout.
GameStreams page;

}  // namespace

namespace platform {

bool pauseForKey(bool mayWait)
{
    std::cout << kPausePrompt;
    std::cout.flush();
    const bool waited = mayWait && pageWaitForKey() != 0;
    std::cout << '\n';
    std::cout.flush();
    return waited;
}

void clearScreen(bool afterWait)
{
    if (afterWait) {
        std::cout << kClearScreen;
    } else {
        std::cout << kFormFeed;
    }
    std::cout.flush();
}

std::int32_t readInput(char* buffer, std::int32_t size)
{
    const std::int32_t got = pageReadLine(buffer, size);
    if (got > 0 && buffer[got - 1] == '\n') {
        page.output.atLineStart();
    }
    return got;
}

bool writeOutput(const char* data, std::int32_t size)
{
    pageWrite(data, size);
    return true;
}

// The page scales its font so that 80 columns always fit.
std::int32_t wrapWidth()
{
    return 0;
}

int readError()
{
    return page.input.error();
}

int writeError()
{
    return page.output.error();
}

}  // namespace platform
