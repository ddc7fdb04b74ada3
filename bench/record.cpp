// Plays one game from standard input on a console that records every
// write it makes, as it would make them into a pipe, and saves them for
// the floor: TRACE holds their bytes one after the other, TRACE.h their
// lengths as a C table.  Usage: record TRACE < INPUT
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
    const std::string tableName = std::string(argv[1]) + ".h";
    std::FILE* table = std::fopen(tableName.c_str(), "w");
    if (trace == nullptr || table == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fputs("static const unsigned int floor_lengths[] = {\n", table);
    for (const std::string& write : capture.writes()) {
        std::fwrite(write.data(), 1, write.size(), trace);
        std::fprintf(table, "%zu,\n", write.size());
    }
    std::fputs("};\n", table);
    const bool closed = std::fclose(table) == 0;
    return std::fclose(trace) == 0 && closed ? 0 : 1;
}
