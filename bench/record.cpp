// Plays one game from standard input on a console that records every
// write it makes, as it would make them into a pipe, and saves them as a
// trace for the floor: each write a 4-byte little-endian length, then its
// bytes.  Usage: record TRACE < INPUT
#include "console_capture.h"
#include "game.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: record TRACE < INPUT\n", stderr);
        return 2;
    }
    std::string input;
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
        input.append(buffer, got);
    }
    ConsoleCapture capture(input);
    playGame();
    capture.output();  // the last write, if anything was left
    std::FILE* trace = std::fopen(argv[1], "wb");
    if (trace == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    for (const std::string& write : capture.writes()) {
        const auto n = static_cast<std::uint32_t>(write.size());
        const unsigned char length[4] = {static_cast<unsigned char>(n),
                                         static_cast<unsigned char>(n >> 8),
                                         static_cast<unsigned char>(n >> 16),
                                         static_cast<unsigned char>(n >> 24)};
        std::fwrite(length, 1, sizeof length, trace);
        std::fwrite(write.data(), 1, write.size(), trace);
    }
    return std::fclose(trace) == 0 ? 0 : 1;
}
