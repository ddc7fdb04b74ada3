// The page's keyboard, window, reads and writes.  The page (web/) owns
// what a terminal owns: drawing, line editing and keys.  A read or a wait
// for a key waits for the page with Asyncify while the browser goes on.
// What the page gives the game is written once, in web/site/contract.js.
#include "platform.h"

#include <emscripten.h>

#include <cstddef>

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

// The table of primitives.
struct Web {
    static std::int32_t read(void*, char* buffer, std::int32_t size)
    {
        return pageReadLine(buffer, size);
    }
    static bool write(void*, const char* data, std::int32_t size)
    {
        pageWrite(data, size);
        return true;
    }
    static void writeError(void*, const char* data, std::int32_t size)
    {
        pageWriteError(data, size);
    }
    static bool inputIsInteractive(void*) { return true; }
    // The page takes keys only while the game waits for one.
    static void expectKey(void*, bool) {}
    static platform::KeyWait waitForKey(void*, bool)
    {
        return pageWaitForKey() != 0 ? platform::KeyWait::Pressed
                                     : platform::KeyWait::InputEnded;
    }
    // The page's end of input plays as the end of a script: a transcript
    // played through the page gives the bytes a pipe gives.
    static bool endIsTyped(void*) { return false; }
    static bool canClear(void*) { return true; }
    static bool clear(void*)
    {
        pageClear();
        return true;
    }
    // The page wraps and scrolls its text itself.
    static platform::WindowSize size(void*)
    {
        return platform::WindowSize{0, 0};
    }
    // Never asked: the page has no window to page through.
    static bool typedAhead(void*) { return false; }
    static bool eraseLine(void*) { return true; }
    static void flow(void*, bool on) { pageFlow(on ? 1 : 0); }
    // Nothing the page does sets an error number: its reads and writes
    // cannot fail.
    static const char* errorText(void*, int) { return "unknown error"; }
};

}  // namespace

namespace platform {

ConsoleDevice device()
{
    return deviceOf<Web>(nullptr);
}

}  // namespace platform

// The only memory asked for at run time is Asyncify's, one block while a
// wait is unwound, given back before the next: a static block serves it,
// so that no allocator is linked in.  A second block, or a bigger one, is
// a fault, stopped at once rather than handed a null.
namespace {

struct AsyncifyBlock {
    alignas(16) unsigned char bytes[12 + ESKERWYN_ASYNCIFY_STACK];
    bool taken;
};

AsyncifyBlock asyncifyBlock;

}  // namespace

extern "C" void* malloc(std::size_t size)
{
    if (asyncifyBlock.taken || size > sizeof asyncifyBlock.bytes) {
        __builtin_trap();
    }
    asyncifyBlock.taken = true;
    return asyncifyBlock.bytes;
}

extern "C" void free(void* block)
{
    if (block == asyncifyBlock.bytes) {
        asyncifyBlock.taken = false;
    }
}
