// Console helpers: everything the game shows or reads goes through these,
// and through the one Console that owns the game's input and output.
#ifndef ESKERWYN_CONSOLE_H
#define ESKERWYN_CONSOLE_H

#include "layout.h"
#include "platform.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

// The game's standard input and output: what was read and not yet taken,
// what was written and not yet handed to the device, and how both ended.
// The console helpers below work on the newest Console alive, so make one
// (in main, or in a test) before the game prints or reads.
class Console {
public:
    // What the input and the output each hold before they are handed on.
    static constexpr std::int32_t kSize = 4096;

    Console();
    explicit Console(const ConsoleDevice& device);
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    void write(std::string_view text)
    {
        // Most texts fit in what is left of the buffer.
        if (text.size() <= static_cast<std::size_t>(kSize - outputSize_)) {
            std::memcpy(output_ + outputSize_, text.data(), text.size());
            outputSize_ += static_cast<std::int32_t>(text.size());
        } else {
            writeInParts(text);
        }
    }
    // Hands what was written to the device, in one write.
    void flush();
    void endLine();
    void screenBreak();
    // A passage of narration; its last line left open when asked.
    void writePassage(const std::string_view* lines, std::size_t count,
                      bool leaveLastLineOpen);
    char readChoice();
    bool closed() const;
    // What was read and is not yet taken by a read of the game.
    std::string_view pending() const;
    int close();
    // One line on standard error, from its parts, in one write.
    void reportError(std::initializer_list<std::string_view> parts);

    // The newest console alive.  A print or read with none is a fault in
    // the game: a build for debugging reports it and stops.
    static Console& current();

private:
    void writeInParts(std::string_view text);
    void failedWrite(int error);
    bool fill();
    // Whether a window this size shows each screen a window at a time.
    bool pages(const platform::WindowSize& window);
    // Writes the first `size` bytes of output laid out for the window, a
    // window at a time where it pages: the game stops with a prompt of
    // its own before a row would scroll one unread away.  Out of line: a
    // pipe or a file pays nothing for it.
    [[gnu::noinline]] bool sendLaidOut(std::int32_t size);
    [[gnu::noinline]] bool more();
    // Hands text to the device, noting where it stands.
    bool send(const char* text, std::int32_t size);
    // The text of the cursor's row as last sent: a prompt, at a wait.
    std::string_view cursorRow() const;
    // One key from the device at `prompt`, shown again after a stop; an
    // end of input or a failure is noted.  `own`: the console's prompt.
    platform::KeyWait waitForKey(std::string_view prompt, bool own);
    bool showAgain(std::string_view prompt);
    // The player ended the input at a terminal: the game ends at once.
    void endByPlayer(bool lineEnd);
    void startFlow();
    void endFlow();
    // The player has just seen the whole window: a key, a line, a clear.
    void windowSeen();
    // The window's size, asked again after each key or line of the
    // player's: while the game waits is when a window is resized.
    const platform::WindowSize& window();

    static Console* current_;

    ConsoleDevice device_;
    Console* previous_;

    char input_[kSize];
    std::int32_t inputAt_ = 0;
    std::int32_t inputEnd_ = 0;
    bool inputEnded_ = false;
    // A pause met the end of a script: the next read that needs more
    // meets it.
    bool endAfterPending_ = false;
    // The player typed the end of input: nothing more is shown.
    bool endedByPlayer_ = false;
    int readError_ = 0;

    char output_[kSize];
    std::int32_t outputSize_ = 0;
    int writeError_ = 0;
    layout::Cursor cursor_;
    // What was last handed to the device, still in place at a wait.
    const char* sent_ = output_;
    std::int32_t sentSize_ = 0;
    // A paragraph left open ends with the next write.
    bool flowEndsAtFlush_ = false;
    platform::WindowSize window_{0, 0};
    bool windowKnown_ = false;
    // The window takes the text as written: no row to break, no stop.
    bool asWritten_ = true;
};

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
