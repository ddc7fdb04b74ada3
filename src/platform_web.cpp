// The page's keyboard, window, reads and writes.  The page (web/) owns
// what a terminal owns: drawing, line editing and keys.  A read or a wait
// for a key waits for the page with Asyncify while the browser goes on.
#include "platform.h"

#include <string_view>

#include <emscripten.h>

namespace {

// The page starts a new screen on this, as a terminal clears on it:
// ESC [ H  moves the cursor to the top-left corner; ESC [ 2 J  erases all.
constexpr std::string_view kClearScreen = "\x1b[H\x1b[2J";

// clang-format off
// One line the player ended with Enter, its line end included, or nothing
// at the end of input (Ctrl-D on an empty line).
EM_ASYNC_JS(int, pageReadLine, (char* buffer, int size), {
    return await Module['eskerwynPage']['readLine'](buffer, size);
});

// One key press, not echoed: 1, or 0 once the input has ended.
EM_ASYNC_JS(int, pageWaitForKey, (), {
    return await Module['eskerwynPage']['waitForKey']();
});

EM_JS(void, pageWrite, (const char* data, int size), {
    Module['eskerwynPage']['write'](HEAPU8.slice(data, data + size));
});

EM_JS(void, pageWriteError, (const char* data, int size), {
    Module['eskerwynPage']['writeError'](HEAPU8.slice(data, data + size));
});
// clang-format on

}  // namespace

namespace platform {

KeyWait waitForKey()
{
    return pageWaitForKey() != 0 ? KeyWait::Pressed : KeyWait::InputEnded;
}

bool canClear()
{
    return true;
}

bool clearWindow()
{
    return writeOutput(kClearScreen.data(),
                       static_cast<std::int32_t>(kClearScreen.size()));
}

std::int32_t readInput(char* buffer, std::int32_t size)
{
    return pageReadLine(buffer, size);
}

bool inputIsInteractive()
{
    return true;
}

bool writeOutput(const char* data, std::int32_t size)
{
    pageWrite(data, size);
    return true;
}

void writeErrorOutput(const char* data, std::int32_t size)
{
    pageWriteError(data, size);
}

// Nothing the page does sets an error number: its reads and writes cannot
// fail.
const char* errorText(int)
{
    return "unknown error";
}

// The page wraps long lines itself.
std::int32_t windowWidth()
{
    return 0;
}

}  // namespace platform
