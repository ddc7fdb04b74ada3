// Whatever arrives on standard input, the game gives its own answers,
// ends by itself with status 0 and never writes a line over 79 columns.
#include "run_game.h"

#include "case_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kWrongLetter = "Please select an appropriate letter.";
const std::string kWrongAction = "Please enter a correct action.";
const std::string kClosing = std::string("\n") + kPausePrompt + "\n\f";

std::string transcript(const char* name, const char* ending)
{
    return readFile(dataPath(std::string("transcripts/") + name + ending));
}

std::string withCrlf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

std::string allHighBytes()
{
    std::string bytes;
    for (int b = 0x80; b <= 0xff; ++b) {
        bytes += static_cast<char>(b);
    }
    return bytes + "\n";
}

// A pasted line of a million characters, a letter in every thousand.
std::string millionCharacterLine()
{
    std::string line(1000000, ' ');
    for (std::size_t i = 999; i < line.size(); i += 1000) {
        line[i] = 'x';
    }
    return line + "\n";
}

struct BadInput {
    const char* name;
    std::string input;
    // The turn in which the input ran out ends with this, then the closing
    // line end and screen break.
    std::string lastAnswer;
    // How often the action menu complains; -1 when it does not matter.
    long wrongLetters;
};

class BadInputTest : public testing::TestWithParam<BadInput> {};

TEST_P(BadInputTest, GetsTheGamesOwnAnswersAndEndsTheGame)
{
    const BadInput& c = GetParam();
    RunOptions options;
    options.limit = std::chrono::seconds(60);
    GameRun run = runGame(c.input, options);
    ASSERT_FALSE(run.timedOut) << "the game hung";
    EXPECT_EQ(run.exitCode, 0);
    const std::string ending = c.lastAnswer + "\n" + kClosing;
    ASSERT_GE(run.output.size(), ending.size());
    EXPECT_EQ(run.output.substr(run.output.size() - ending.size()), ending);
    if (c.wrongLetters >= 0) {
        EXPECT_EQ(countOf(run.output, kWrongLetter + "\n"),
                  static_cast<std::size_t>(c.wrongLetters));
    }
    for (const std::string& line : screenLines(run.output)) {
        ASSERT_LE(line.size(), 79u) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, BadInputTest,
    testing::Values(
        BadInput{"Empty", "", kWrongLetter + "\n", 1},
        BadInput{"OnlyBlanksAndLineEnds", "   \n\n \t \r\n\v\f\n",
                 kWrongLetter + "\n", 1},
        BadInput{"NulBytes", std::string("\0\0\n\0", 4), kWrongLetter + "\n",
                 4},
        BadInput{"EveryHighByte", allHighBytes(), kWrongLetter + "\n", 129},
        BadInput{"Utf8Letters", "\xc3\xa9\n\xe2\x82\xac\n",
                 kWrongLetter + "\n", 6},
        BadInput{"ControlCharacters", "\x01\x04\x1b[A\x7f\n",
                 kWrongLetter + "\n", 7},
        BadInput{"MillionCharacterLine", millionCharacterLine(),
                 kWrongLetter + "\n", 1001},
        // The end of input at every prompt of the game.
        BadInput{"EndAtDirection", "m\n",
                 "\nYou cannot move any further in that direction.", 0},
        BadInput{"EndAtQuit", "q\n", "to continue playing.", 0},
        BadInput{"EndAtChest", "m\nn\nm\nn\nl\n", "\n" + kWrongAction, 0},
        BadInput{"EndAtDoor", "m\nn\nm\nn\nm\ne\nm\ne\nm\ne\nm\ne\nl\n",
                 "\n" + kWrongAction, 0},
        BadInput{"EndAtChestAfterALetter", "m\nn\nm\nn\nl\ne",
                 "\n" + kWrongAction, 0}),
    CaseName());

TEST(BadInput, WindowsLineEndsPlayTheSameGame)
{
    const char* name = "full_game_prisoner_freed";
    GameRun run = runGame(withCrlf(transcript(name, ".in")));
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, transcript(name, ".out"));
}

}  // namespace
