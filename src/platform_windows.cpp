// Windows pause, clear, reads and writes, done through the console itself
// as the command interpreter's "pause" and "CLS" do, without starting one.
#include "platform.h"

#include "streams.h"

#include <cerrno>
#include <iostream>
#include <string_view>

#include <io.h>
#include <windows.h>

namespace {

constexpr std::string_view kPausePrompt = "Press any key to continue . . .";
// Off a console a form feed marks where one screen ends.
constexpr char kFormFeed = '\f';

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
// read from standard input stays where it is.
void waitForOneKey(HANDLE input)
{
    while (true) {
        INPUT_RECORD record;
        DWORD got = 0;
        if (!ReadConsoleInputA(input, &record, 1, &got) || got == 0) {
            return;  // the console has gone: nothing to wait for
        }
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
            !isModifier(record.Event.KeyEvent.wVirtualKeyCode)) {
            return;
        }
    }
}

void clearConsole(HANDLE output)
{
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(output, &info)) {
        return;
    }
    const DWORD cells =
        static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    const COORD home{0, 0};
    DWORD written = 0;
    FillConsoleOutputCharacterA(output, ' ', cells, home, &written);
    FillConsoleOutputAttribute(output, info.wAttributes, cells, home,
                               &written);
    SetConsoleCursorPosition(output, home);
}

// The one owner of the console: the streams under std::cin and std::cout,
// and what the first look found standard input and output to be.
class Console {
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

    GameStreams streams;
    HANDLE inputHandle = INVALID_HANDLE_VALUE;
    HANDLE outputHandle = INVALID_HANDLE_VALUE;
    bool inputIsConsole = false;
    bool outputIsConsole = false;

private:
    bool probed_ = false;
};

Console console;

}  // namespace

namespace platform {

bool pauseForKey(bool mayWait)
{
    console.probe();
    const bool waits = mayWait && console.inputIsConsole;
    std::cout << kPausePrompt;
    if (waits) {
        std::cout.flush();
        waitForOneKey(console.inputHandle);
    }
    std::cout << '\n';
    std::cout.flush();
    return waits;
}

void clearScreen(bool afterWait)
{
    console.probe();
    if (afterWait && console.outputIsConsole) {
        std::cout.flush();
        clearConsole(console.outputHandle);
        console.streams.output.atLineStart();
    } else {
        std::cout << kFormFeed;
        std::cout.flush();
    }
}

std::int32_t readInput(char* buffer, std::int32_t size)
{
    console.probe();
    // A console in line mode hands over one line at a time already.
    const int got = _read(0, buffer, static_cast<unsigned>(size));
    if (got > 0 && console.inputIsConsole && buffer[got - 1] == '\n') {
        console.streams.output.atLineStart();
    }
    return got;
}

bool writeOutput(const char* data, std::int32_t size)
{
    while (size > 0) {
        const int done = _write(1, data, static_cast<unsigned>(size));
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

std::int32_t wrapWidth()
{
    console.probe();
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!console.outputIsConsole ||
        !GetConsoleScreenBufferInfo(console.outputHandle, &info)) {
        return 0;
    }
    const std::int32_t width = info.srWindow.Right - info.srWindow.Left + 1;
    return width > 0 && width < 80 ? width : 0;
}

int readError()
{
    return console.streams.input.error();
}

int writeError()
{
    return console.streams.output.error();
}

}  // namespace platform
