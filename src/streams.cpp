/*
 * Puts two stream buffers under std::cin and std::cout, so that standard stream calls end in the
 * platform's reads and writes. Input is refilled one read at a time. Output gathers in a buffer
 * until it fills or is flushed, then passes through the wrapping step if the platform reports a
 * width. The first failure on either side is kept and stops further reads or writes there.
 */
#include "streams.h"

#include "platform.h"

#include <cerrno>
#include <iostream>

LineInput::int_type LineInput::underflow()
{
    if (gptr() < egptr()) {
        return traits_type::to_int_type(*gptr());
    }
    if (error_ != 0) {
        return traits_type::eof();
    }
    const std::int32_t got = platform::readInput(
        buffer_, static_cast<std::int32_t>(sizeof buffer_));
    if (got <= 0) {
        if (got < 0) {
            // Zero means no failure to callers of error(), so EIO stands in when errno was left at
            // 0.
            error_ = errno != 0 ? errno : EIO;
        }
        return traits_type::eof();
    }
    setg(buffer_, buffer_, buffer_ + got);
    return traits_type::to_int_type(*gptr());
}

ScreenOutput::ScreenOutput()
{
    setp(buffer_, buffer_ + kSize);
}

ScreenOutput::int_type ScreenOutput::overflow(int_type c)
{
    if (!flushPending()) {
        return traits_type::eof();
    }
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int ScreenOutput::sync()
{
    return flushPending() ? 0 : -1;
}

bool ScreenOutput::flushPending()
{
    const auto size = static_cast<std::int32_t>(pptr() - pbase());
    // Emptied before the error check, so text is dropped after a failure and overflow() always has
    // room for its character.
    setp(buffer_, buffer_ + kSize);
    if (error_ != 0) {
        return false;
    }
    if (size == 0) {
        return true;
    }
    const std::int32_t width = platform::wrapWidth();
    const bool sent =
        width > 0 ? platform::writeOutput(wrapped_,
                                          wrap(buffer_, size, width, wrapped_))
                  : platform::writeOutput(buffer_, size);
    if (!sent) {
        error_ = errno != 0 ? errno : EIO;
    }
    return sent;
}

std::int32_t ScreenOutput::wrap(const char* text, std::int32_t size,
                                std::int32_t width, char* out)
{
    std::int32_t n = 0;
    bool inEscape = false;
    for (std::int32_t i = 0; i < size; ++i) {
        const char c = text[i];
        if (inEscape || c == '\x1b') {
            // An escape sequence takes no column: ESC [ parameters, final.
            out[n++] = c;
            // In ESC [ 1 m, the bytes up to 1 keep the sequence open and m closes it.
            inEscape = c == '\x1b' || c == '[' || (c >= 0x20 && c < 0x40);
        } else if (c == '\n') {
            out[n++] = c;
            column_ = 0;
        } else if (c == '\f') {
            out[n++] = c;
        } else if (c == ' ') {
            // A blank past the edge would only start the next line.
            if (column_ < width) {
                out[n++] = c;
                ++column_;
            }
        } else {
            if (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\n') {
                std::int32_t end = i;
                while (end < size && text[end] != ' ' && text[end] != '\n') {
                    ++end;
                }
                // With width 40 and column 36, a seven-letter word would reach 43, so it moves
                // down. At column 0 a break would only leave an empty line.
                if (column_ > 0 && column_ + (end - i) > width) {
                    out[n++] = '\n';
                    column_ = 0;
                }
            }
            // Only a word longer than the whole line is cut.
            if (column_ >= width) {
                out[n++] = '\n';
                column_ = 0;
            }
            out[n++] = c;
            ++column_;
        }
    }
    return n;
}

GameStreams::GameStreams()
    : standardInput_(std::cin.rdbuf(&input)),
      standardOutput_(std::cout.rdbuf(&output))
{
}

GameStreams::~GameStreams()
{
    // Must come before the buffers are swapped back, or text still pending here would be lost.
    std::cout.flush();
    std::cin.rdbuf(standardInput_);
    std::cout.rdbuf(standardOutput_);
}
