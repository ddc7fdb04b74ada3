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

// One key press from the console's input events; what the game has already
// read from standard input stays where it is.  Ctrl-Z is a key here, as at
// the command interpreter's own pause.
bool waitForOneKey(HANDLE input)
{
    while (true) {
        INPUT_RECORD record;
        DWORD got = 0;
        if (!ReadConsoleInputA(input, &record, 1, &got) || got == 0) {
            return false;  // the console has gone: nothing to wait for
        }
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
            !isModifier(record.Event.KeyEvent.wVirtualKeyCode)) {
            return true;
        }
    }
}

// Blanks over `cells` cells from `start`, and the cursor there.
bool blankFrom(HANDLE output, COORD start, DWORD cells,
               const CONSOLE_SCREEN_BUFFER_INFO& info)
{
    DWORD written = 0;
    FillConsoleOutputCharacterA(output, ' ', cells, start, &written);
    FillConsoleOutputAttribute(output, info.wAttributes, cells, start,
                               &written);
    SetConsoleCursorPosition(output, start);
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

using platform::KeyWait;

KeyWait waitForKey(void*)
{
    console.probe();
    if (!console.inputIsConsole) {
        return KeyWait::CannotWait;
    }
    return waitForOneKey(console.inputHandle) ? KeyWait::Pressed
                                              : KeyWait::CannotWait;
}

bool canClear(void*)
{
    console.probe();
    return console.outputIsConsole;
}

bool clearWindow(void*)
{
    console.probe();
    return clearConsole(console.outputHandle);
}

std::int32_t readInput(void*, char* buffer, std::int32_t size)
{
    // A console in line mode hands over one line at a time already.
    return _read(0, buffer, static_cast<unsigned>(size));
}

bool inputIsInteractive(void*)
{
    console.probe();
    return console.inputIsConsole;
}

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

bool writeOutput(void*, const char* data, std::int32_t size)
{
    return writeAll(1, data, size);
}

void writeErrorOutput(void*, const char* data, std::int32_t size)
{
    writeAll(2, data, size);
}

const char* errorText(void*, int error)
{
    return std::strerror(error);
}

platform::WindowSize windowSize(void*)
{
    console.probe();
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!console.outputIsConsole ||
        !GetConsoleScreenBufferInfo(console.outputHandle, &info)) {
        return platform::WindowSize{0, 0};
    }
    return platform::WindowSize{info.srWindow.Right - info.srWindow.Left + 1,
                                info.srWindow.Bottom - info.srWindow.Top + 1};
}

bool typedAhead(void*)
{
    console.probe();
    return console.inputIsConsole && keyWaiting(console.inputHandle);
}

bool eraseLine(void*)
{
    console.probe();
    return eraseConsoleLine(console.outputHandle);
}

// The console reflows its own text.
void flow(void*, bool)
{
}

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
    return ConsoleDevice{
        nullptr,          readInput,          writeOutput,
        writeErrorOutput, inputIsInteractive, waitForKey,
        canClear,         clearWindow,        windowSize,
        typedAhead,       eraseLine,          flow,
        errorText,
    };
}

}  // namespace platform
