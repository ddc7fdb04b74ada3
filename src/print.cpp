/*
 * Passes each call to whatever Console::current() returns at that moment, so no console is
 * remembered between calls.
 */
#include "print.h"

#include "console.h"

#include <charconv>

void print(std::string_view text)
{
    Console::current().write(text);
}

void print(std::int32_t number)
{
    // The longest value, -2147483648, takes 11 characters, so it fits; to_chars writes no
    // terminating zero, hence the length taken from its end pointer.
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    print(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void endLine()
{
    Console::current().endLine();
}

void printLine(std::string_view text)
{
    print(text);
    endLine();
}

void screenBreak()
{
    Console::current().screenBreak();
}

char readChoice()
{
    return Console::current().readChoice();
}

bool consoleClosed()
{
    return Console::current().closed();
}

int closeConsole()
{
    return Console::current().close();
}

void printPassage(Passage text)
{
    Console::current().writePassage(text.lines, text.count, false);
}

void printPassageLeavingLastLineOpen(Passage text)
{
    Console::current().writePassage(text.lines, text.count, true);
}
