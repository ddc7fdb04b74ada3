// The one Console that owns the game's input and output; the game shows
// and reads through the helpers in print.h, which use the newest one.
#ifndef ESKERWYN_CONSOLE_H
#define ESKERWYN_CONSOLE_H

#include "display.h"
#include "platform.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

// The game's standard input and output: what was read and not yet taken,
// what was written and not yet handed to the device, and how both ended.
// The helpers in print.h work on the newest Console alive, so make one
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
    void endLine()
    {
        if (outputSize_ == kSize) {
            flush();
        }
        output_[outputSize_++] = '\n';
        flush();
    }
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
    static Console& current()
    {
#ifndef NDEBUG
        if (current_ == nullptr) {
            noConsole();
        }
#endif
        return *current_;
    }

private:
    [[noreturn, gnu::noinline, gnu::cold]] static void noConsole();
    void writeInParts(std::string_view text);
    void failedWrite(int error);
    bool fill();
    // Writes the first `size` bytes of output laid out for the window, a
    // window at a time where it pages: the game stops with a prompt of
    // its own before a row would scroll one unread away.  Out of line: a
    // pipe or a file pays nothing for it.
    [[gnu::noinline]] bool sendLaidOut(std::int32_t size);
    [[gnu::noinline]] bool more();
    // The game's line the cursor is on, as last flushed: a prompt, at a
    // wait.
    std::string_view openLine() const;
    // One key from the device at `prompt`, shown again after a stop; an
    // end of input or a failure is noted.  `own`: the console's prompt.
    platform::KeyWait waitForKey(std::string_view prompt, bool own);
    bool showAgain(std::string_view prompt);
    // The player ended the input at a terminal: the game ends at once.
    void endByPlayer(bool lineEnd);
    void startFlow();
    void endFlow();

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
    // Bytes of output the last flush handed on, still in place at a wait.
    std::int32_t flushed_ = 0;
    int writeError_ = 0;
    // A paragraph left open ends with the next write.
    bool flowEndsAtFlush_ = false;
    Display display_;
};

#endif
