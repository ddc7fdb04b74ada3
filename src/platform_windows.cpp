// Windows pause and clear, done through the console itself as the command
// interpreter's "pause" and "CLS" do, without starting one.
#include "platform.h"

#include <iostream>
#include <string_view>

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

}  // namespace

namespace platform {

void pauseForKey()
{
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    std::cout << kPausePrompt;
    if (std::cout && isConsole(input)) {
        std::cout.flush();
        waitForOneKey(input);
    }
    std::cout << '\n';
    std::cout.flush();
}

void clearScreen()
{
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (isConsole(output)) {
        std::cout.flush();
        clearConsole(output);
    } else {
        std::cout << kFormFeed;
        std::cout.flush();
    }
}

}  // namespace platform
