// The command line: no argument plays the game; --help and --version
// answer and exit, as command-line users expect.
#include "console.h"
#include "game.h"
#include "print.h"

#include <cstring>
#include <string_view>

namespace {

constexpr std::string_view kHelp[] = {
    "Usage: eskerwyn [--help | --version]",
    "A small text adventure: hunt the fleeing King through his labyrinth.",
    "",
    "  a letter, then Enter   answers a menu, in upper or lower case",
    "  any key                goes on at \"Press any key to continue . . .\"",
    "  Ctrl-D                 ends the game (Ctrl-Z, then Enter, on Windows)",
    "",
    "The whole story of how to play: eskerwyn(6).",
};

constexpr int kUsageError = 2;

bool isOption(const char* argument)
{
    return std::strcmp(argument, "--help") == 0 ||
           std::strcmp(argument, "--version") == 0;
}

// The argument as it can be shown: printable ASCII as it is, a quote and
// a backslash behind a backslash, every other byte as a backslash and
// three octal digits, so that no byte of it can work on the terminal.
// Cut at `size`, never inside an escape.
std::string_view quoted(std::string_view argument, char* out, std::size_t size)
{
    std::size_t n = 0;
    for (char c : argument) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = byte >= 0x20 && byte < 0x7f;
        const std::size_t needed = plain && c != '\\' && c != '\'' ? 1
                                   : plain                         ? 2
                                                                   : 4;
        if (n + needed > size) {
            break;
        }
        if (needed == 1) {
            out[n++] = c;
        } else if (needed == 2) {
            out[n++] = '\\';
            out[n++] = c;
        } else {
            out[n++] = '\\';
            out[n++] = static_cast<char>('0' + (byte >> 6));
            out[n++] = static_cast<char>('0' + ((byte >> 3) & 7));
            out[n++] = static_cast<char>('0' + (byte & 7));
        }
    }
    return std::string_view(out, n);
}

}  // namespace

int main(int argc, char** argv)
{
    // The one owner of the game's input and output, for this one run.
    Console console;
    if (argc < 2) {
        return playGame();
    }
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        printPassage(passage(kHelp));
        return closeConsole();
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        printLine("eskerwyn " ESKERWYN_VERSION);
        return closeConsole();
    }
    // The first argument that is no option; else the option too many.
    int unknown = 1;
    while (unknown < argc - 1 && isOption(argv[unknown])) {
        ++unknown;
    }
    char shown[400];
    console.reportError({"eskerwyn: unrecognized argument '",
                         quoted(argv[unknown], shown, sizeof shown), "'"});
    console.reportError({"Try 'eskerwyn --help' for more information."});
    return kUsageError;
}
