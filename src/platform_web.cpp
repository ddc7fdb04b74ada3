// The page's keyboard, window, reads and writes.  The page (web/) owns
// what a terminal owns: drawing, line editing and keys.  A read or a wait
// for a key waits for the page with Asyncify while the browser goes on.
// What the page gives the game is written once, in web/site/contract.js.
#include "platform.h"

#include <emscripten.h>

namespace {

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

// A new screen begins: the page sets the finished one aside.
EM_JS(void, pageClear, (), {
    Module['eskerwynPage']['clear']();
});

// The text written from now on is (or is no more) one flowing paragraph.
EM_JS(void, pageFlow, (int on), {
    Module['eskerwynPage']['flow'](on !== 0);
});
// clang-format on

platform::KeyWait waitForKey(void*)
{
    return pageWaitForKey() != 0 ? platform::KeyWait::Pressed
                                 : platform::KeyWait::InputEnded;
}

bool canClear(void*)
{
    return true;
}

bool clearWindow(void*)
{
    pageClear();
    return true;
}

std::int32_t readInput(void*, char* buffer, std::int32_t size)
{
    return pageReadLine(buffer, size);
}

bool inputIsInteractive(void*)
{
    return true;
}

bool writeOutput(void*, const char* data, std::int32_t size)
{
    pageWrite(data, size);
    return true;
}

void writeErrorOutput(void*, const char* data, std::int32_t size)
{
    pageWriteError(data, size);
}

// Nothing the page does sets an error number: its reads and writes cannot
// fail.
const char* errorText(void*, int)
{
    return "unknown error";
}

// The page wraps and scrolls its text itself.
platform::WindowSize windowSize(void*)
{
    return platform::WindowSize{0, 0};
}

// Never asked: the page has no window to page through.
bool typedAhead(void*)
{
    return false;
}

bool eraseLine(void*)
{
    return true;
}

void flow(void*, bool on)
{
    pageFlow(on ? 1 : 0);
}

}  // namespace

namespace platform {

ConsoleDevice device()
{
    return ConsoleDevice{
        nullptr,          readInput,          writeOutput,
        writeErrorOutput, inputIsInteractive, waitForKey,
        canClear,         clearWindow,        windowSize,
        typedAhead,       eraseLine,          flow,
        errorText,
    };
}

}  // namespace platform
