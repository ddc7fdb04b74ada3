#include "console.h"

#include "platform.h"

#include <cstring>
#include <iostream>

void print(std::string_view text)
{
    std::cout << text;
}

void print(std::int32_t number)
{
    std::cout << number;
}

void endLine()
{
    std::cout << '\n';
    std::cout.flush();
}

void printLine(std::string_view text)
{
    print(text);
    endLine();
}

void screenBreak()
{
    // Nobody waits for a key on a screen that could not be written, nor
    // once the input has ended.
    const bool waited = platform::pauseForKey(!consoleClosed());
    platform::clearScreen(waited);
}

char readChoice()
{
    char choice = 'a';
    if (consoleClosed()) {
        return choice;
    }
    std::cout.flush();
    // operator>> skips blanks, tabs, line ends, CR, VT and FF, then takes
    // exactly one character and leaves the rest of the line pending.
    if (!(std::cin >> choice)) {
        choice = 'a';
    }
    return choice;
}

bool consoleClosed()
{
    return !std::cin || !std::cout;
}

void printPassage(Passage text)
{
    for (std::size_t i = 0; i < text.count; ++i) {
        printLine(text.lines[i]);
    }
}

void printPassageLeavingLastLineOpen(Passage text)
{
    if (text.count == 0) {
        return;
    }
    printPassage(Passage{text.lines, text.count - 1});
    print(text.lines[text.count - 1]);
}

namespace {

bool reportFailure(const char* what, int error)
{
    if (error == 0) {
        return false;
    }
    std::cerr << "eskerwyn: " << what << " error: " << std::strerror(error)
              << '\n';
    return true;
}

}  // namespace

int closeConsole()
{
    std::cout.flush();
    const bool readFailed = reportFailure("read", platform::readError());
    const bool writeFailed = reportFailure("write", platform::writeError());
    return readFailed || writeFailed ? 1 : 0;
}
