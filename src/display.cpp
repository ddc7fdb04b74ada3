#include "display.h"

namespace {

// Text laid out for a window, a row end at most every other character,
// written before anything else is.  Outside the display, so that a pipe,
// which never lays out, never touches it.
char laidOut[2 * Display::kMost];

}  // namespace

void Display::ask()
{
    window_ = device_.size(device_.context);
    windowKnown_ = true;
    asWritten_ = !kLaysOut || (!narrow() && !pages(window_));
}

bool Display::pages(const platform::WindowSize& window) const
{
    // A pipe, a file or a terminal without escape sequences keeps every
    // byte as written, and a script is never stopped.
    return window.rows > 1 && device_.inputIsInteractive(device_.context) &&
           device_.canClear(device_.context);
}

Display::Sent Display::layOut(const char* text, std::int32_t size,
                              std::int32_t from)
{
    const platform::WindowSize& window = this->window();
    // At the game's width its lines fit as they are; a paragraph joined
    // for a narrower window is still broken at the edge.
    const layout::Window laidFor{window.columns,
                                 pages(window) ? window.rows : 0};
    const layout::Laid laid =
        layout::lay(text, size, from, laidFor, cursor_, laidOut);
    const bool ok = laid.written == 0 || send(laidOut, laid.written);
    return Sent{ok, laid.full, laid.taken};
}

bool Display::reshow(std::string_view prompt)
{
    if (!device_.eraseLine(device_.context)) {
        return false;
    }
    const std::int32_t size = static_cast<std::int32_t>(prompt.size());
    if (!kLaysOut || asWritten()) {
        return send(prompt.data(), size);
    }
    // A prompt fits any window: laid out afresh from the first column,
    // it never fills one.
    cursor_.column = 0;
    const layout::Laid laid =
        layout::lay(prompt.data(), size, 0, layout::Window{window_.columns, 0},
                    cursor_, laidOut);
    return send(laidOut, laid.written);
}
