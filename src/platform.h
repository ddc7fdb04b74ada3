// What differs between a terminal, a Windows console and a web page: the
// primitives below the game's console.  The game was written for a console
// whose command interpreter had "pause" and "CLS"; the console (console.h)
// builds its pause and clear from these.  Each system gives one table of
// them, made in one place; nothing in a table calls back into the console.
#ifndef ESKERWYN_PLATFORM_H
#define ESKERWYN_PLATFORM_H

#include <cstdint>

namespace platform {

// How a wait for one key ended.
enum class KeyWait {
    Pressed,     // the player pressed a key
    InputEnded,  // the end of input came instead (Ctrl-D at a terminal)
    CannotWait,  // no keyboard to wait on after all
    Failed,      // the read failed, with errno set
    // The game was stopped and continued during the wait, and nothing was
    // pressed: the prompt is to be shown again, and the window may differ.
    Continued,
};

// The window's size; 0 for what is unknown, or where there is no window.
struct WindowSize {
    std::int32_t columns;
    std::int32_t rows;
};

}  // namespace platform

// What a console needs of the system below it.  `context` is handed to
// each primitive; a test makes its own table over strings.
struct ConsoleDevice {
    void* context;
    // Up to `size` bytes of standard input.  At a terminal it never reads
    // past the end of the current line: what was typed after it stays for
    // the pause or the prompt it was typed for; a line typed while the
    // terminal did not echo is echoed as it would have been.  0 at the end
    // of input; -1 when the read failed, with errno set, or with errno
    // EINTR when the game was stopped and continued during the wait and
    // nothing was read.
    std::int32_t (*read)(void* context, char* buffer, std::int32_t size);
    // Writes all of it to standard output; false, with errno set, when it
    // could not.
    bool (*write)(void* context, const char* data, std::int32_t size);
    // Writes all of it to standard error; failures are ignored, as there
    // is nowhere left to report them.
    void (*writeError)(void* context, const char* data, std::int32_t size);
    // Whether standard input is a keyboard the player types at: a pause
    // can wait on it, and what is typed is echoed, so that the Enter takes
    // the cursor back to the first column.
    bool (*inputIsInteractive)(void* context);
    // Stops the echo for the key wait that follows the next write, so
    // that nothing typed once its prompt shows is echoed.  `ownPrompt`:
    // that write is the console's own prompt, erased if a signal ends the
    // game from now on (a signal can come as soon as the prompt shows,
    // before the wait has begun).
    void (*expectKey)(void* context, bool ownPrompt);
    // Waits for one key without echo and without Enter, where input is
    // interactive.  What the console has already read stays where it is.
    // `ownPrompt`: the prompt on the cursor's row is the console's own,
    // and is erased if a signal ends the game during the wait.
    platform::KeyWait (*waitForKey)(void* context, bool ownPrompt);
    // Whether an end of input is one the player typed (Ctrl-D at a
    // terminal): it ends the game at once, where the end of a script plays
    // out as written.
    bool (*endIsTyped)(void* context);
    // Whether the window can be emptied (a terminal that takes escape
    // sequences, a console, the page).
    bool (*canClear)(void* context);
    // Empties the window and puts the cursor top left; false, with errno
    // set, when the output failed.
    bool (*clear)(void* context);
    // The window's size.  The console asks again after each key or line
    // of the player's, the time a window is resized.
    platform::WindowSize (*size)(void* context);
    // Whether keys are typed and waiting already, for a read or a pause;
    // an end of input typed before them is none.
    bool (*typedAhead)(void* context);
    // Erases the line the cursor is on, and puts it in the first column:
    // a prompt of the console's own leaves no trace.  False, with errno
    // set, when the output failed.
    bool (*eraseLine)(void* context);
    // The text written from now on, until flow(context, false), is one
    // paragraph of narration, or the pause prompt: where the window is
    // narrower than the game's lines, it may be joined and wrapped afresh
    // as flowing text.  Only the page needs it; a console reflows itself.
    void (*flow)(void* context, bool on);
    // The system's words for an error number, for the report on standard
    // error.
    const char* (*errorText)(void* context, int error);
};

// A system's table, from a type with one static function for each
// primitive, named as above: the one place the slots are put in order.
template <typename System> ConsoleDevice deviceOf(void* context)
{
    return ConsoleDevice{
        context,
        System::read,
        System::write,
        System::writeError,
        System::inputIsInteractive,
        System::expectKey,
        System::waitForKey,
        System::endIsTyped,
        System::canClear,
        System::clear,
        System::size,
        System::typedAhead,
        System::eraseLine,
        System::flow,
        System::errorText,
    };
}

namespace platform {

// This system's standard input, output and error, keyboard and window.
ConsoleDevice device();

}  // namespace platform

#endif
