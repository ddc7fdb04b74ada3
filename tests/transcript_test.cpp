// Whole runs of the game, scripted input piped in, every byte of the
// output compared with a reviewed transcript.  Set
// ESKERWYN_UPDATE_TRANSCRIPTS=1 to rewrite the .out files, then review the
// diff before committing.
#include "run_game.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Stems of file pairs under transcripts/: the .in is fed to the game, the .out is what it must
// print. The tests below all walk this list, and the parameterised one is numbered by position, so
// a name inserted in the middle renumbers the later cases.
const char* const kTranscripts[] = {
    "walk_edges_and_walls",      "quit_answers",
    "quit_typed_as_a_word",      "blanks_before_a_letter",
    "unknown_action_letters",    "end_of_input_at_action_menu",
    "end_of_input_at_direction", "end_of_input_at_quit",
    "end_of_input_at_chest",     "end_of_input_at_door",
    "full_game_prisoner_freed",  "full_game_door_never_opened",
    "chest_letters_on_one_line", "control_bytes_as_letters",
};

std::string transcriptPath(const std::string& name, const char* ending)
{
    return dataPath("transcripts/" + name + ending);
}

class Transcript : public testing::TestWithParam<const char*> {};

TEST_P(Transcript, MatchesEveryByte)
{
    const std::string name = GetParam();
    GameRun run = runGame(readFile(transcriptPath(name, ".in")));
    // Fatal, so the cut-off output of a hung run never reaches the rewrite below; a wrong exit
    // code does not prevent it.
    ASSERT_FALSE(run.timedOut) << "the game hung";
    EXPECT_EQ(run.exitCode, 0);
    // Only the variable's presence counts: even 0 or an empty value rewrites. The comparison then
    // reads back what was just written.
    if (std::getenv("ESKERWYN_UPDATE_TRANSCRIPTS") != nullptr) {
        writeFile(transcriptPath(name, ".out"), run.output);
    }
    EXPECT_EQ(run.output, readFile(transcriptPath(name, ".out")));
}

INSTANTIATE_TEST_SUITE_P(Games, Transcript, testing::ValuesIn(kTranscripts));

TEST(Transcripts, NoLineIsLongerThan79Characters)
{
    // Checks the stored .out files without running the game.
    for (const char* name : kTranscripts) {
        const std::string output = readFile(transcriptPath(name, ".out"));
        ASSERT_FALSE(output.empty()) << name;
        int number = 0;
        for (const std::string& line : screenLines(output)) {
            ++number;
            EXPECT_LE(line.size(), 79u)
                << name << " line " << number << ": " << line;
        }
    }
}

TEST(Transcripts, EveryRunEndsWithAPauseAndAClear)
{
    const std::string ending = std::string(kPausePrompt) + "\n\f";
    for (const char* name : kTranscripts) {
        const std::string output = readFile(transcriptPath(name, ".out"));
        // Fatal because on a shorter file the unsigned subtraction below would wrap and substr
        // would throw.
        ASSERT_GE(output.size(), ending.size()) << name;
        EXPECT_EQ(output.substr(output.size() - ending.size()), ending)
            << name;
    }
}

}  // namespace
