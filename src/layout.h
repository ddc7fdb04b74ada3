// The game's text laid out for a window: rows broken at blanks where the
// window is narrower than the game's lines, and a stop where one more row
// would scroll a row the player has not seen out of the window.  Pure: the
// console hands it text and a window, and writes what it gives back, so
// the rules can be tested on tables.
#ifndef ESKERWYN_LAYOUT_H
#define ESKERWYN_LAYOUT_H

#include <cstdint>

namespace layout {

// Where the cursor stands, and what the player has seen of the window.
struct Cursor {
    std::int32_t column = 0;
    // Line ends written since the player last saw the whole window.
    std::int32_t rowsShown = 0;
    // The cursor's row has text that an earlier write put there.
    bool rowOpen = false;
};

struct Window {
    // 0: the text stays as written.
    std::int32_t columns;
    // 0: never full.
    std::int32_t rows;
};

struct Laid {
    // Bytes of the text laid out, and bytes written to `out`.
    std::int32_t taken;
    std::int32_t written;
    // The next row would scroll an unread one away: the player must see
    // the window before the rest (from `taken`) is laid out.
    bool full;
};

// Lays out text[from, size) from the cursor; `out` holds at least twice
// that many bytes.  Blanks that end the text (a prompt) keep room for the
// answer after them.
Laid lay(const char* text, std::int32_t size, std::int32_t from, Window window,
         Cursor& cursor, char* out);

}  // namespace layout

#endif
