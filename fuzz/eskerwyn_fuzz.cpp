// libFuzzer target: every input is the whole of standard input for one
// complete game, played as a script (no keyboard, no window to clear).
// The game must end by itself, with no sanitizer report and no line over
// 79 columns.
#include "console_capture.h"
#include "game.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size)
{
    ConsoleCapture capture(
        std::string(reinterpret_cast<const char*>(data), size));
    if (playGame() != 0) {
        std::abort();
    }
    std::size_t column = 0;
    for (char c : capture.output()) {
        if (c == '\n') {
            column = 0;
        } else if (c != '\f' && ++column > 79) {
            std::abort();
        }
    }
    return 0;
}
