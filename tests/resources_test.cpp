// What a whole play-through costs: heap allocations by the game's code.
#include "run_game.h"

#include <gtest/gtest.h>

namespace {

TEST(Resources, AWholePlayThroughAllocatesNothingOnTheHeap)
{
    const std::string input =
        readFile(dataPath("transcripts/full_game_prisoner_freed.in"));
    GameRun run = runProgram({ESKERWYN_COUNTING_BINARY}, input);
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.exitCode, 0);
    const std::string expected =
        readFile(dataPath("transcripts/full_game_prisoner_freed.out"));
    ASSERT_EQ(run.output.substr(0, expected.size()), expected)
        << "the counting build did not play the same game";
    // The counter's own probe is the one allocation.
    EXPECT_EQ(run.output.substr(expected.size()), "allocations: 1\n");
}

}  // namespace
