#include "console.h"

#include "layout.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::string_view kPausePrompt = "Press any key to continue . . .";
// Where a screen is taller than the window: the window is full.
constexpr std::string_view kMorePrompt = "-- More --";
// Where nothing can be cleared, a form feed marks where one screen ends.
constexpr std::string_view kFormFeed = "\f";
// Text laid out for a window, a row end at most every other character,
// written before anything else is.  Outside the console, so that a pipe,
// which never lays out, never touches it.
char laidOut[2 * Console::kSize];

// The page lays out and scrolls its own text, and its build leaves the
// writes out of Asyncify: there the console never lays out, so no write
// can reach a full window's key wait, and the layout is not even linked.
#ifdef __EMSCRIPTEN__
constexpr bool kLaysOut = false;
#else
constexpr bool kLaysOut = true;
#endif

// The game's lines are written for a window of this many columns.
constexpr std::int32_t kGameColumns = 80;

// A window narrower than the game's lines: its text is wrapped and its
// paragraphs flow.
bool narrow(std::int32_t columns)
{
    return columns > 0 && columns < kGameColumns;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' ||
           c == '\f';
}

}  // namespace

Console* Console::current_ = nullptr;

Console::Console()
    : Console(platform::device())
{
}

Console::Console(const ConsoleDevice& device)
    : device_(device),
      previous_(current_)
{
    current_ = this;
}

Console::~Console()
{
    flush();
    current_ = previous_;
}

namespace {

#ifndef NDEBUG
[[noreturn, gnu::noinline, gnu::cold]] void noConsole()
{
    constexpr std::string_view kNoConsole =
        "eskerwyn: the game printed or read with no console made\n";
    const ConsoleDevice device = platform::device();
    device.writeError(device.context, kNoConsole.data(),
                      static_cast<std::int32_t>(kNoConsole.size()));
    std::abort();
}
#endif

}  // namespace

Console& Console::current()
{
    // A check on every print and read: in a build for debugging only.
#ifndef NDEBUG
    if (current_ == nullptr) {
        noConsole();
    }
#endif
    return *current_;
}

void Console::writeInParts(std::string_view text)
{
    while (!text.empty()) {
        if (outputSize_ == kSize) {
            flush();
        }
        const std::size_t room = static_cast<std::size_t>(kSize - outputSize_);
        const std::size_t part = text.size() < room ? text.size() : room;
        std::memcpy(output_ + outputSize_, text.data(), part);
        outputSize_ += static_cast<std::int32_t>(part);
        text.remove_prefix(part);
    }
}

void Console::endLine()
{
    if (outputSize_ == kSize) {
        flush();
    }
    output_[outputSize_++] = '\n';
    flush();
}

void Console::flush()
{
    const std::int32_t size = outputSize_;
    outputSize_ = 0;
    if (size > 0 && writeError_ == 0 && !endedByPlayer_) {
        if (!windowKnown_) {
            window();
        }
        const bool sent =
            !kLaysOut || asWritten_ ? send(output_, size) : sendLaidOut(size);
        if (!sent) {
            failedWrite(errno);
        }
    }
    if (flowEndsAtFlush_) {
        flowEndsAtFlush_ = false;
        endFlow();
    }
}

bool Console::send(const char* text, std::int32_t size)
{
    // Left where it is until the next write: at a wait it holds the row
    // the cursor is on, to show again after a stop.
    sent_ = text;
    sentSize_ = size;
    return device_.write(device_.context, text, size);
}

std::string_view Console::cursorRow() const
{
    std::int32_t row = sentSize_;
    while (row > 0 && sent_[row - 1] != '\n') {
        --row;
    }
    return std::string_view(sent_ + row,
                            static_cast<std::size_t>(sentSize_ - row));
}

bool Console::pages(const platform::WindowSize& window)
{
    // A pipe, a file or a terminal without escape sequences keeps every
    // byte as written, and a script is never stopped.
    return window.rows > 1 && device_.inputIsInteractive(device_.context) &&
           device_.canClear(device_.context);
}

bool Console::sendLaidOut(std::int32_t size)
{
    std::int32_t from = 0;
    while (true) {
        // After a full window the size is asked again: the player may
        // have resized it while reading.
        const platform::WindowSize& window = this->window();
        // At the game's width its lines fit as they are; a paragraph
        // joined for a narrower window is still broken at the edge.
        const layout::Window laidFor{window.columns,
                                     pages(window) ? window.rows : 0};
        const layout::Laid laid =
            layout::lay(output_, size, from, laidFor, cursor_, laidOut);
        if (laid.written > 0 && !send(laidOut, laid.written)) {
            return false;
        }
        if (!laid.full) {
            return true;
        }
        from += laid.taken;
        if (!more()) {
            return false;
        }
        if (endedByPlayer_) {
            return true;
        }
    }
}

// The window is full: the player reads it, presses a key, and the prompt
// goes.  A player who typed ahead has chosen not to stop.
bool Console::more()
{
    bool typedAhead =
        endAfterPending_ || inputEnded_ || device_.typedAhead(device_.context);
    // The blanks left of a line already answered are no answer.
    for (std::int32_t i = inputAt_; i < inputEnd_ && !typedAhead; ++i) {
        typedAhead = !isBlank(input_[i]);
    }
    windowSeen();
    if (typedAhead) {
        return true;
    }
    device_.expectKey(device_.context);
    if (!device_.write(device_.context, kMorePrompt.data(),
                       static_cast<std::int32_t>(kMorePrompt.size()))) {
        return false;
    }
    waitForKey(kMorePrompt, true);
    return device_.eraseLine(device_.context);
}

platform::KeyWait Console::waitForKey(std::string_view prompt, bool own)
{
    platform::KeyWait wait = device_.waitForKey(device_.context, own);
    // Back from a stop: the prompt again, on a row of its own under
    // whatever the shell wrote.
    while (wait == platform::KeyWait::Continued) {
        windowKnown_ = false;
        if (!showAgain(prompt)) {
            return platform::KeyWait::Failed;
        }
        wait = device_.waitForKey(device_.context, own);
    }
    windowKnown_ = false;
    if (wait == platform::KeyWait::InputEnded) {
        if (device_.endIsTyped(device_.context)) {
            endByPlayer(!own);
        } else {
            // The end of a script: what was read before it still plays,
            // and the next read meets the end.
            endAfterPending_ = true;
        }
    } else if (wait == platform::KeyWait::Failed) {
        readError_ = errno != 0 ? errno : EIO;
        inputEnded_ = true;
    }
    return wait;
}

bool Console::showAgain(std::string_view prompt)
{
    const bool shown = device_.eraseLine(device_.context) &&
                       device_.write(device_.context, prompt.data(),
                                     static_cast<std::int32_t>(prompt.size()));
    if (!shown) {
        failedWrite(errno);
    }
    return shown;
}

void Console::endByPlayer(bool lineEnd)
{
    // Nothing more is shown but the end of the cursor's row.
    if (lineEnd && writeError_ == 0 &&
        !device_.write(device_.context, "\n", 1)) {
        failedWrite(errno);
    }
    endedByPlayer_ = true;
    inputEnded_ = true;
}

void Console::windowSeen()
{
    cursor_.rowsShown = 0;
    cursor_.rowOpen = false;
}

const platform::WindowSize& Console::window()
{
    if (!windowKnown_) {
        window_ = device_.size(device_.context);
        windowKnown_ = true;
        asWritten_ =
            !kLaysOut || (!narrow(window_.columns) && !pages(window_));
    }
    return window_;
}

void Console::startFlow()
{
    // What came before is the page's before the paragraph starts.
    if (outputSize_ > 0) {
        flush();
    }
    device_.flow(device_.context, true);
}

void Console::endFlow()
{
    device_.flow(device_.context, false);
}

void Console::writePassage(const std::string_view* lines, std::size_t count,
                           bool leaveLastLineOpen)
{
    // Narrower than the game's lines, a paragraph flows: one line that
    // the window breaks again where it must.
    const bool reflow = narrow(window().columns);
    bool flowing = false;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view line = lines[i];
        // A line broken inside a paragraph keeps its blank at the end.
        const bool goesOn = i + 1 < count && !lines[i + 1].empty() &&
                            !line.empty() && line.back() == ' ';
        if (goesOn && !flowing) {
            startFlow();
            flowing = true;
        }
        write(line);
        if (goesOn && reflow) {
            continue;
        }
        if (i + 1 == count && leaveLastLineOpen) {
            // The caller's line end ends the paragraph.
            flowEndsAtFlush_ = flowing;
            return;
        }
        endLine();
        if (flowing && !goesOn) {
            endFlow();
            flowing = false;
        }
    }
}

void Console::failedWrite(int error)
{
    writeError_ = error != 0 ? error : EIO;
}

// The pause and the clear that end every screen.  Only a pause that
// waited for a key is followed by a clear, and only where the window can
// be cleared: a player who typed ahead, or a script, keeps every screen.
void Console::screenBreak()
{
    // One unit: a narrow page breaks it only where a console would.
    startFlow();
    write(kPausePrompt);
    flowEndsAtFlush_ = true;
    platform::KeyWait wait = platform::KeyWait::CannotWait;
    // Nobody waits for a key on a screen that could not be written, nor
    // once the input has ended.
    if (!closed() && !endAfterPending_ &&
        device_.inputIsInteractive(device_.context)) {
        device_.expectKey(device_.context);
        flush();
        if (writeError_ == 0) {
            wait = waitForKey(cursorRow(), false);
        }
    }
    endLine();
    if (wait == platform::KeyWait::Pressed &&
        device_.canClear(device_.context)) {
        if (writeError_ == 0 && !device_.clear(device_.context)) {
            failedWrite(errno);
        }
        cursor_.column = 0;
        windowSeen();
    } else {
        write(kFormFeed);
        flush();
    }
}

bool Console::fill()
{
    if (endAfterPending_) {
        inputEnded_ = true;
    }
    if (inputEnded_) {
        return false;
    }
    std::int32_t got = device_.read(device_.context, input_, kSize);
    // Back from a stop: the prompt again, as it stood.
    while (got < 0 && errno == EINTR) {
        windowKnown_ = false;
        if (!showAgain(cursorRow())) {
            inputEnded_ = true;
            return false;
        }
        got = device_.read(device_.context, input_, kSize);
    }
    windowKnown_ = false;
    if (got == 0 && device_.endIsTyped(device_.context)) {
        endByPlayer(true);
        return false;
    }
    if (got <= 0) {
        if (got < 0) {
            readError_ = errno != 0 ? errno : EIO;
        }
        inputEnded_ = true;
        return false;
    }
    inputAt_ = 0;
    inputEnd_ = got;
    // The player's Enter took the cursor back to the first column.
    if (device_.inputIsInteractive(device_.context)) {
        windowSeen();
        if (input_[got - 1] == '\n') {
            cursor_.column = 0;
        } else {
            cursor_.rowOpen = true;
        }
    }
    return true;
}

char Console::readChoice()
{
    if (closed()) {
        return 'a';
    }
    flush();
    while (true) {
        if (inputAt_ == inputEnd_ && !fill()) {
            return 'a';
        }
        const char c = input_[inputAt_++];
        if (!isBlank(c)) {
            return c;
        }
    }
}

bool Console::closed() const
{
    return inputEnded_ || writeError_ != 0;
}

std::string_view Console::pending() const
{
    return std::string_view(input_ + inputAt_,
                            static_cast<std::size_t>(inputEnd_ - inputAt_));
}

void Console::reportError(std::initializer_list<std::string_view> parts)
{
    char line[512];
    std::size_t size = 0;
    // A part too long for the line is cut; the line end always fits.
    for (std::string_view part : parts) {
        const std::size_t room = sizeof line - 1 - size;
        const std::size_t take = part.size() < room ? part.size() : room;
        std::memcpy(line + size, part.data(), take);
        size += take;
    }
    line[size++] = '\n';
    device_.writeError(device_.context, line, static_cast<std::int32_t>(size));
}

int Console::close()
{
    flush();
    int status = 0;
    if (readError_ != 0) {
        reportError({"eskerwyn: read error: ",
                     device_.errorText(device_.context, readError_)});
        status = 1;
    }
    if (writeError_ != 0) {
        reportError({"eskerwyn: write error: ",
                     device_.errorText(device_.context, writeError_)});
        status = 1;
    }
    return status;
}

void print(std::string_view text)
{
    Console::current().write(text);
}

void print(std::int32_t number)
{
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
