// What differs between a terminal, a Windows console and a web page: the
// pause and the clear that end every screen, the reads and writes under
// the game's standard streams, and the width of the window.  The game was
// written for a console whose command interpreter had "pause" and "CLS";
// this layer stands in for them, one implementation per system.
#ifndef ESKERWYN_PLATFORM_H
#define ESKERWYN_PLATFORM_H

#include <cstdint>

namespace platform {

// Shows the press-any-key prompt and, when `mayWait` and at a terminal,
// waits for one key without echo and without Enter; then ends the line.
// Characters the game already holds from standard input stay pending.
// True when it waited for a key.
bool pauseForKey(bool mayWait);

// Empties the window and puts the cursor top left, but only right after a
// pause that waited for a key (`afterWait`) and on a window that can be
// cleared; everywhere else it marks the end of the screen with a form feed.
void clearScreen(bool afterWait);

// Up to `size` bytes of standard input.  At a terminal it never reads past
// the end of the current line: what was typed after it stays for the pause
// or the prompt it was typed for.  0 at the end of input; -1 when the read
// failed, with errno set.
std::int32_t readInput(char* buffer, std::int32_t size);

// Writes all of it to standard output in one go; false, with errno set,
// when it could not.
bool writeOutput(const char* data, std::int32_t size);

// The width to wrap the game's lines at: the window's, when that is
// narrower than the game's 80 columns; 0 for no wrapping.
std::int32_t wrapWidth();

// The system's error numbers of a failed read of standard input and of a
// failed write to standard output; 0 where none failed.
int readError();
int writeError();

}  // namespace platform

#endif
