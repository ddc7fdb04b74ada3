// What the player's window shows: its size, where the cursor stands and
// what of the window the player has seen, and the text last handed to the
// device.  The console decides when to write, stop and clear; this keeps
// the window's side of it, and lays text out for it.
#ifndef ESKERWYN_DISPLAY_H
#define ESKERWYN_DISPLAY_H

#include "layout.h"
#include "platform.h"

#include <cstdint>
#include <string_view>

class Display {
public:
    // The most text laid out at once.
    static constexpr std::int32_t kMost = 4096;
    // The page lays out and scrolls its own text, and its build leaves
    // the writes out of Asyncify: there the console never lays out, so no
    // write can reach a full window's key wait, and the layout is not
    // even linked.
#ifdef __EMSCRIPTEN__
    static constexpr bool kLaysOut = false;
#else
    static constexpr bool kLaysOut = true;
#endif

    // The console's device, which outlives the display.
    explicit Display(const ConsoleDevice& device)
        : device_(device)
    {
    }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // The window's size, asked once after each forget().
    const platform::WindowSize& window()
    {
        if (!windowKnown_) {
            ask();
        }
        return window_;
    }
    // The player pressed a key or ended a line, or the game was stopped:
    // a window is resized while the game waits.
    void forget()
    {
        windowKnown_ = false;
    }
    // The window takes the text as written: no row to break, no stop.
    bool asWritten()
    {
        window();
        return asWritten_;
    }
    // Narrower than the game's lines, which are written for 80 columns:
    // paragraphs flow.
    bool narrow()
    {
        const std::int32_t columns = window().columns;
        return columns > 0 && columns < 80;
    }

    // Hands text to the device as it is.
    bool send(const char* text, std::int32_t size)
    {
        return device_.write(device_.context, text, size);
    }
    // Lays out text[from, size), size at most kMost, for the window and hands
    // it on.  `full`: the window is full, and the player must see it before
    // the rest (the text after the `taken` bytes laid out) comes.
    struct Sent {
        bool ok;
        bool full;
        std::int32_t taken;
    };
    Sent layOut(const char* text, std::int32_t size, std::int32_t from);
    // Shows a prompt again on the cursor's row, erased first, laid out
    // for the window as it is now: after a stop, which may have resized
    // it.
    bool reshow(std::string_view prompt);

    // The player has just seen the whole window: a key, a line, a clear.
    void seen()
    {
        cursor_.rowsShown = 0;
        cursor_.rowOpen = false;
    }
    void cleared()
    {
        cursor_.column = 0;
        seen();
    }
    // A line of the player's was read: the Enter that ends it took the
    // cursor back to the first column.
    void lineRead(bool ended)
    {
        seen();
        if (ended) {
            cursor_.column = 0;
        } else {
            cursor_.rowOpen = true;
        }
    }

private:
    // Out of line: most lines are written with the size known.
    [[gnu::noinline]] void ask();
    // Whether a window this size shows each screen a window at a time.
    bool pages(const platform::WindowSize& window) const;

    const ConsoleDevice& device_;
    layout::Cursor cursor_;
    platform::WindowSize window_{0, 0};
    bool windowKnown_ = false;
    bool asWritten_ = true;
};

#endif
