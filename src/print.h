// What the game shows and reads: every print and read goes through these,
// to the newest Console alive (console.h).
#ifndef ESKERWYN_PRINT_H
#define ESKERWYN_PRINT_H

#include <cstddef>
#include <cstdint>
#include <string_view>

// Writes the text as it stands, trailing blanks included; no line end.
void print(std::string_view text);
// Writes the number in plain decimal.
void print(std::int32_t number);
// Ends the line and flushes, so the line is on screen at once.
void endLine();
void printLine(std::string_view text);
// Closes a screen: a press-any-key pause, then a clear.
void screenBreak();
// The next non-blank character of standard input; 'a', which no menu
// accepts, once the console has closed.  The rest of the line stays
// pending.
char readChoice();
// True once a read has met the end of standard input or an error, or a
// write to standard output has failed: no menu can be answered any more.
// The end of input met at a pause comes after what is pending.
bool consoleClosed();
// Ends the game's use of the console: a read or write that failed is
// reported on standard error.  The exit status: 0, or 1 after a failure.
int closeConsole();

// A passage of narration: its lines in order, an empty line between
// paragraphs.
struct Passage {
    const std::string_view* lines;
    std::size_t count;
};

template <std::size_t N>
constexpr Passage passage(const std::string_view (&lines)[N])
{
    return Passage{lines, N};
}

// Prints every line of the passage, each ended.
void printPassage(Passage text);
// As printPassage, but the last line is left open for the caller's next
// line end.
void printPassageLeavingLastLineOpen(Passage text);

#endif
