// The game's standard input and output as std::cin and std::cout see them,
// over the platform's own reads and writes.  Each platform's terminal
// owner holds one of each and puts them under the standard streams, so
// the console helpers stay one code everywhere.
#ifndef ESKERWYN_STREAMS_H
#define ESKERWYN_STREAMS_H

#include <cstdint>
#include <streambuf>

// Fills from platform::readInput, which at a terminal never reads past the
// end of the current line.
class LineInput : public std::streambuf {
public:
    // The system's error number of the read that failed; 0 when input
    // ended normally or is still open.
    int error() const { return error_; }

protected:
    int_type underflow() override;

private:
    char buffer_[4096];
    int error_ = 0;
};

// Collects what the game writes and hands it to platform::writeOutput in
// one piece at each flush.  Where the window is narrower than the game's
// 80 columns it wraps at blanks, so that no word is cut in two.
class ScreenOutput : public std::streambuf {
public:
    ScreenOutput();
    // The system's error number of the write that failed, 0 if none.
    int error() const { return error_; }
    // The cursor is back in the first column (the player pressed Enter,
    // or the screen was cleared).
    void atLineStart() { column_ = 0; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool flushPending();
    // The pending text with line ends where the window needs them.
    std::int32_t wrap(const char* text, std::int32_t size, std::int32_t width,
                      char* out);

    static constexpr std::int32_t kSize = 4096;
    char buffer_[kSize];
    // A wrapped line end at most every other character.
    char wrapped_[2 * kSize];
    std::int32_t column_ = 0;
    int error_ = 0;
};

// Both under the standard streams for as long as it lives: each
// platform's terminal owner holds one.
class GameStreams {
public:
    GameStreams();
    ~GameStreams();
    GameStreams(const GameStreams&) = delete;
    GameStreams& operator=(const GameStreams&) = delete;

    LineInput input;
    ScreenOutput output;

private:
    std::streambuf* standardInput_;
    std::streambuf* standardOutput_;
};

#endif
