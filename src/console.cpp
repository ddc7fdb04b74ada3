#include "console.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::string_view kPausePrompt = "Press any key to continue . . .";
// Where a screen is taller than the window: the window is full.
constexpr std::string_view kMorePrompt = "-- More --";
// Where nothing can be cleared, a form feed marks where one screen ends.
constexpr std::string_view kFormFeed = "\f";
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

static_assert(Console::kSize <= Display::kMost, "all output can be laid out");

Console::Console(const ConsoleDevice& device)
    : device_(device),
      previous_(current_),
      display_(device_)
{
    current_ = this;
}

Console::~Console()
{
    flush();
    current_ = previous_;
}

void Console::noConsole()
{
    constexpr std::string_view kNoConsole =
        "eskerwyn: the game printed or read with no console made\n";
    const ConsoleDevice device = platform::device();
    device.writeError(device.context, kNoConsole.data(),
                      static_cast<std::int32_t>(kNoConsole.size()));
    std::abort();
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

void Console::flush()
{
    const std::int32_t size = outputSize_;
    outputSize_ = 0;
    if (size > 0 && writeError_ == 0 && !endedByPlayer_) {
        flushed_ = size;
        const bool sent = !Display::kLaysOut || display_.asWritten()
                              ? display_.send(output_, size)
                              : sendLaidOut(size);
        if (!sent) {
            failedWrite(errno);
        }
    }
    if (flowEndsAtFlush_) {
        flowEndsAtFlush_ = false;
        endFlow();
    }
}

std::string_view Console::openLine() const
{
    std::int32_t start = flushed_;
    while (start > 0 && output_[start - 1] != '\n') {
        --start;
    }
    return std::string_view(output_ + start,
                            static_cast<std::size_t>(flushed_ - start));
}

bool Console::sendLaidOut(std::int32_t size)
{
    std::int32_t from = 0;
    while (true) {
        const Display::Sent sent = display_.layOut(output_, size, from);
        if (!sent.ok) {
            return false;
        }
        if (!sent.full) {
            return true;
        }
        from += sent.taken;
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
    display_.seen();
    if (typedAhead) {
        return true;
    }
    device_.expectKey(device_.context, true);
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
        display_.forget();
        if (!showAgain(prompt)) {
            return platform::KeyWait::Failed;
        }
        wait = device_.waitForKey(device_.context, own);
    }
    display_.forget();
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
    const bool shown = display_.reshow(prompt);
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
    const bool reflow = display_.narrow();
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
        device_.expectKey(device_.context, false);
        flush();
        if (writeError_ == 0) {
            wait = waitForKey(openLine(), false);
        }
    }
    endLine();
    if (wait == platform::KeyWait::Pressed &&
        device_.canClear(device_.context)) {
        if (writeError_ == 0 && !device_.clear(device_.context)) {
            failedWrite(errno);
        }
        display_.cleared();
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
        display_.forget();
        if (!showAgain(openLine())) {
            inputEnded_ = true;
            return false;
        }
        got = device_.read(device_.context, input_, kSize);
    }
    display_.forget();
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
        display_.lineRead(input_[got - 1] == '\n');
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
