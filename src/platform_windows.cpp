// Windows keyboard, window, reads and writes, done through the console
// itself as the command interpreter's "pause" and "CLS" do, without
// starting one.
#include "platform.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {

bool isConsole(HANDLE handle)
{
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE &&
           GetConsoleMode(handle, &mode) != 0;
}

// Shift, Ctrl, Alt and the lock keys alone are no key press.
bool isModifier(WORD key)
{
    switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
        return true;
    default:
        return false;
    }
}

// A failure of the console itself is reported with the system's own
// number, kept apart from the C runtime's errno values by this offset.
constexpr int kSystemError = 0x10000;

bool failWithSystemError()
{
    errno = kSystemError + static_cast<int>(GetLastError());
    return false;
}

// One key press from the console's input events; what the game has already
// read from standard input stays where it is.  Ctrl-Z is a key here, as at
// the command interpreter's own pause.  False, with errno set, when the
// console could not be read.
bool waitForOneKey(HANDLE input)
{
    while (true) {
        INPUT_RECORD record;
        DWORD got = 0;
        if (!ReadConsoleInputA(input, &record, 1, &got)) {
            return failWithSystemError();
        }
        if (got == 1 && record.EventType == KEY_EVENT &&
            record.Event.KeyEvent.bKeyDown &&
            !isModifier(record.Event.KeyEvent.wVirtualKeyCode)) {
            return true;
        }
    }
}

// Blanks over `cells` cells from `start`, and the cursor there; false,
// with errno set, when the console refused.
bool blankFrom(HANDLE output, COORD start, DWORD cells,
               const CONSOLE_SCREEN_BUFFER_INFO& info)
{
    DWORD written = 0;
    if (!FillConsoleOutputCharacterA(output, ' ', cells, start, &written) ||
        !FillConsoleOutputAttribute(output, info.wAttributes, cells, start,
                                    &written) ||
        !SetConsoleCursorPosition(output, start)) {
        return failWithSystemError();
    }
    return true;
}

bool clearConsole(HANDLE output)
{
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(output, &info)) {
        return true;  // nothing to clear is no failed write
    }
    return blankFrom(output, COORD{0, 0},
                     static_cast<DWORD>(info.dwSize.X) *
                         static_cast<DWORD>(info.dwSize.Y),
                     info);
}

// Blanks over the cursor's line, and the cursor back at its start.
bool eraseConsoleLine(HANDLE output)
{
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(output, &info)) {
        return true;
    }
    return blankFrom(output, COORD{0, info.dwCursorPosition.Y},
                     static_cast<DWORD>(info.dwSize.X), info);
}

// Whether a key press waits among the console's input events already.
bool keyWaiting(HANDLE input)
{
    INPUT_RECORD records[64];
    DWORD got = 0;
    if (!PeekConsoleInputA(input, records, 64, &got)) {
        return false;
    }
    for (DWORD i = 0; i < got; ++i) {
        const KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
        if (records[i].EventType == KEY_EVENT && key.bKeyDown &&
            !isModifier(key.wVirtualKeyCode)) {
            return true;
        }
    }
    return false;
}

// What the first look found standard input and output to be.  Static,
// set up by no constructor.
class ConsoleHandles {
public:
    void probe()
    {
        if (probed_) {
            return;
        }
        probed_ = true;
        inputHandle = GetStdHandle(STD_INPUT_HANDLE);
        outputHandle = GetStdHandle(STD_OUTPUT_HANDLE);
        inputIsConsole = isConsole(inputHandle);
        outputIsConsole = isConsole(outputHandle);
    }

    HANDLE inputHandle = INVALID_HANDLE_VALUE;
    HANDLE outputHandle = INVALID_HANDLE_VALUE;
    bool inputIsConsole = false;
    bool outputIsConsole = false;

private:
    bool probed_ = false;
};

ConsoleHandles console;

bool writeAll(int fd, const char* data, std::int32_t size)
{
    while (size > 0) {
        const int done = _write(fd, data, static_cast<unsigned>(size));
        if (done <= 0) {
            if (done == 0) {
                errno = EIO;
            }
            return false;
        }
        data += done;
        size -= done;
    }
    return true;
}

// The table of primitives.
struct Windows {
    static std::int32_t read(void*, char* buffer, std::int32_t size)
    {
        // A console in line mode hands over one line at a time already.
        return _read(0, buffer, static_cast<unsigned>(size));
    }
    static bool write(void*, const char* data, std::int32_t size)
    {
        return writeAll(1, data, size);
    }
    static void writeError(void*, const char* data, std::int32_t size)
    {
        writeAll(2, data, size);
    }
    static bool inputIsInteractive(void*)
    {
        console.probe();
        return console.inputIsConsole;
    }
    // The console echoes nothing at a pause: it reads input events.
    static void expectKey(void*, bool) {}
    static platform::KeyWait waitForKey(void*, bool)
    {
        console.probe();
        if (!console.inputIsConsole) {
            return platform::KeyWait::CannotWait;
        }
        return waitForOneKey(console.inputHandle) ? platform::KeyWait::Pressed
                                                  : platform::KeyWait::Failed;
    }
    // Ctrl-Z then Enter plays as the end of a script, as it always has.
    static bool endIsTyped(void*) { return false; }
    static bool canClear(void*)
    {
        console.probe();
        return console.outputIsConsole;
    }
    static bool clear(void*)
    {
        console.probe();
        return clearConsole(console.outputHandle);
    }
    static platform::WindowSize size(void*)
    {
        console.probe();
        CONSOLE_SCREEN_BUFFER_INFO info;
        if (!console.outputIsConsole ||
            !GetConsoleScreenBufferInfo(console.outputHandle, &info)) {
            return platform::WindowSize{0, 0};
        }
        return platform::WindowSize{
            info.srWindow.Right - info.srWindow.Left + 1,
            info.srWindow.Bottom - info.srWindow.Top + 1};
    }
    static bool typedAhead(void*)
    {
        console.probe();
        return console.inputIsConsole && keyWaiting(console.inputHandle);
    }
    static bool eraseLine(void*)
    {
        console.probe();
        return eraseConsoleLine(console.outputHandle);
    }
    // The console reflows its own text.
    static void flow(void*, bool) {}
    static const char* errorText(void*, int error)
    {
        if (error < kSystemError) {
            return std::strerror(error);
        }
        static char text[256];
        const DWORD size = FormatMessageA(
            FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
            nullptr, static_cast<DWORD>(error - kSystemError), 0, text,
            sizeof text, nullptr);
        if (size == 0) {
            return "unknown console error";
        }
        // The system's text ends its own line; the report ends it once.
        DWORD end = size;
        while (end > 0 && (text[end - 1] == '\r' || text[end - 1] == '\n' ||
                           text[end - 1] == ' ' || text[end - 1] == '.')) {
            --end;
        }
        text[end] = '\0';
        return text;
    }
};

}  // namespace

namespace platform {

ConsoleDevice device()
{
    console.probe();
    // A script piped in or read from a file is read as it is: in the C
    // runtime's text mode a 0x1A byte would end it, where a POSIX system
    // and the game see a letter.  At the console, Ctrl-Z then Enter stays
    // the end of input.
    if (!console.inputIsConsole) {
        _setmode(0, _O_BINARY);
    }
    return deviceOf<Windows>(nullptr);
}

}  // namespace platform
