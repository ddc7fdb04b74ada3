// What a whole play-through costs: heap allocations by the game's code.
#include "run_game.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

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

namespace {

// A million letters: a game that went on playing them all after its output
// had gone would take many seconds.
std::string longScript()
{
    return std::string(1000000, 'x') + "\n";
}

TEST(ClosedOutput, ABrokenPipeEndsTheGamePromptlyAndSaysSo)
{
    // Whether or not the game's parent had broken pipes ignored, the
    // failed write is reported, as any other.
    for (bool ignoredByTheParent : {false, true}) {
        RunOptions options;
        options.stopReadingAfter = 300;  // as `| head -c 300`
        options.ignoreBrokenPipe = ignoredByTheParent;
        GameRun run = runGame(longScript(), options);
        EXPECT_FALSE(run.timedOut) << ignoredByTheParent;
        EXPECT_EQ(run.signal, 0) << ignoredByTheParent;
        EXPECT_EQ(run.exitCode, 1) << ignoredByTheParent;
        EXPECT_EQ(run.errors, "eskerwyn: write error: Broken pipe\n");
        EXPECT_LT(run.elapsed.count(), 2000) << ignoredByTheParent;
        // It stopped reading: what it took is no more than the pipe holds.
        EXPECT_LT(run.inputTaken, 200000u) << ignoredByTheParent;
    }
}

TEST(ClosedOutput, NoStandardOutputAtAllEndsTheGamePromptly)
{
    RunOptions options;
    options.closeOutput = true;
    GameRun run = runGame(longScript(), options);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_LT(run.elapsed.count(), 2000);
    EXPECT_LT(run.inputTaken, 200000u);
}

}  // namespace

namespace {

const char* const kStrace = "/usr/bin/strace";

// The game run under strace with a trace of the calls named.
std::vector<std::string> traceCalls(const std::string& input,
                                    const char* calls)
{
    const TempFile log;
    GameRun run = runProgram(
        // LeakSanitizer, in a sanitizer build, cannot work under a tracer.
        {kStrace, "-f", "-qq", "-o", log.path(), "-e",
         std::string("trace=") + calls, "-E", "ASAN_OPTIONS=detect_leaks=0",
         ESKERWYN_BINARY},
        input);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0);
    return splitLines(readFile(log.path()));
}

TEST(Resources, OneWritePerFlushNotPerCharacter)
{
    // The suite's set-up installs strace: without it these fail.
    ASSERT_EQ(access(kStrace, X_OK), 0) << kStrace << " is not installed";
    const std::string input =
        readFile(dataPath("transcripts/full_game_prisoner_freed.in"));
    const std::string output =
        readFile(dataPath("transcripts/full_game_prisoner_freed.out"));
    std::size_t writes = 0;
    for (const std::string& line : traceCalls(input, "write")) {
        writes += line.find("write(1,") != std::string::npos;
    }
    // Flush points: every line end (the pause's included), every clear, and
    // every prompt that a read flushed before it waited.
    std::size_t prompts = 0;
    for (const char* prompt :
         {"Actions:  (M)ove  (L)ook  (S)neak  (Q)uit  :  ",
          "Which way do you go?  ", "Are you sure you wish to quit?  ",
          "(E)xamine Chest  ", "(E)xamine Door  "}) {
        prompts += countOf(output, prompt);
    }
    const std::size_t flushPoints =
        countOf(output, "\n") + countOf(output, "\f") + prompts;
    EXPECT_EQ(writes, flushPoints) << output.size() << " bytes written";
}

TEST(Resources, AsksOnceWhetherItsStreamsAreTerminals)
{
    // The suite's set-up installs strace: without it these fail.
    ASSERT_EQ(access(kStrace, X_OK), 0) << kStrace << " is not installed";
    const std::string input =
        readFile(dataPath("transcripts/full_game_prisoner_freed.in"));
    std::size_t asks = 0;
    for (const std::string& line : traceCalls(input, "ioctl")) {
        asks += !line.empty();
    }
    // isatty on standard input and on standard output, and no more.
    EXPECT_EQ(asks, 2u);
}

TEST(Resources, NoChildProcessIsEverStarted)
{
    // The suite's set-up installs strace: without it these fail.
    ASSERT_EQ(access(kStrace, X_OK), 0) << kStrace << " is not installed";
    const std::string input =
        readFile(dataPath("transcripts/full_game_prisoner_freed.in"));
    std::size_t execs = 0;
    std::size_t forks = 0;
    for (const std::string& line :
         traceCalls(input, "execve,execveat,clone,clone3,fork,vfork")) {
        if (line.find("execve") != std::string::npos) {
            ++execs;
        } else if (!line.empty()) {
            ++forks;
        }
    }
    EXPECT_EQ(execs, 1u) << "only strace's own start of the game";
    EXPECT_EQ(forks, 0u);
}

}  // namespace
