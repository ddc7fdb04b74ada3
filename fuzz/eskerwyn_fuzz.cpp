// libFuzzer target: every input is the whole of standard input for one
// complete game.  The game must end by itself, with no sanitizer report
// and no line over 79 columns.
#include "game.h"

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <streambuf>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The input bytes as a stream, read in place.
class BytesIn : public std::streambuf {
public:
    BytesIn(const std::uint8_t* data, std::size_t size)
    {
        char* begin = reinterpret_cast<char*>(const_cast<std::uint8_t*>(data));
        setg(begin, begin, begin + size);
    }
};

// Throws the output away, but not before measuring every line.
class LineChecker : public std::streambuf {
protected:
    std::streamsize xsputn(const char* text, std::streamsize count) override
    {
        for (std::streamsize i = 0; i < count; ++i) {
            measure(text[i]);
        }
        return count;
    }
    int_type overflow(int_type c) override
    {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            measure(traits_type::to_char_type(c));
        }
        return traits_type::not_eof(c);
    }

private:
    void measure(char c)
    {
        if (c == '\n') {
            column_ = 0;
        } else if (c != '\f' && ++column_ > 79) {
            std::abort();
        }
    }

    int column_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The pause must never wait for a key, nor the clear write escapes.
    int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, STDIN_FILENO);
    dup2(devNull, STDOUT_FILENO);
    close(devNull);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size)
{
    BytesIn input(data, size);
    LineChecker output;
    std::streambuf* oldInput = std::cin.rdbuf(&input);
    std::streambuf* oldOutput = std::cout.rdbuf(&output);
    std::cin.clear();
    std::cout.clear();
    if (playGame() != 0) {
        std::abort();
    }
    std::cin.rdbuf(oldInput);
    std::cout.rdbuf(oldOutput);
    return 0;
}
