// The command line: no argument plays the game; --help and --version
// answer and exit, as command-line users expect.
#include "console.h"
#include "game.h"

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
    console.reportError(
        {"eskerwyn: unrecognized argument '", argv[unknown], "'"});
    console.reportError({"Try 'eskerwyn --help' for more information."});
    return kUsageError;
}
