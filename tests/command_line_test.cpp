// What the command line answers, and the exit status that tells a script
// whether the game could be played.
#include "run_game.h"

#include "case_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs the built program as a child process and checks how it ends, by exit status, standard
// output and standard error together. A table row supplies either arguments for runProgram or
// RunOptions that alter the standard streams for runGame, and the returned GameRun is compared
// with the row. Status 0 means the game or an option was served, 1 a failed read or write, and 2 a
// rejected argument. The last group replays one long script on non-blocking descriptors and
// expects the same bytes as a blocking run.
struct Arguments {
    const char* name;
    std::vector<std::string> arguments;
    int exitCode;
    const char* output;  // the whole of it, or its first line
    // The argument standard error names; nullptr: nothing is written there.
    const char* unrecognized;
};

const char* const kTryHelp = "Try 'eskerwyn --help' for more information.\n";

class CommandLine : public testing::TestWithParam<Arguments> {};

TEST_P(CommandLine, AnswersBeforeAnyScreen)
{
    const Arguments& c = GetParam();
    std::vector<std::string> argv{ESKERWYN_BINARY};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    GameRun run = runProgram(argv, "m\nn\n");
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, c.exitCode);
    // Keeps the first line with its line end. With no output, find gives npos, adding 1 wraps it
    // to 0, and the empty result matches a row that expects no text.
    EXPECT_EQ(run.output.substr(0, run.output.find('\n') + 1), c.output);
    const std::string errors =
        c.unrecognized == nullptr
            ? ""
            : std::string("eskerwyn: unrecognized argument '") +
                  c.unrecognized + "'\n" + kTryHelp;
    EXPECT_EQ(run.errors, errors);
    EXPECT_EQ(run.output.find("VANTORELL"), std::string::npos)
        << "the game started";
}

// OptionAndAWord and TwoOptions name the second argument: --help is accepted in first place, but
// nothing may follow it. In the escaping rows a control or high byte becomes a backslash and three
// octal digits, so 0x1b shows as \033 and 0xc3 as \303, while a quote or a backslash gets a
// backslash before it.
INSTANTIATE_TEST_SUITE_P(
    Options, CommandLine,
    testing::Values(
        Arguments{"Help",
                  {"--help"},
                  0,
                  "Usage: eskerwyn [--help | --version]\n",
                  nullptr},
        Arguments{"Version",
                  {"--version"},
                  0,
                  "eskerwyn " ESKERWYN_VERSION "\n",
                  nullptr},
        Arguments{"UnknownOption", {"-x"}, 2, "", "-x"},
        Arguments{"NearMiss", {"--helpx"}, 2, "", "--helpx"},
        Arguments{"PlainWord", {"north"}, 2, "", "north"},
        Arguments{"OptionAndAWord", {"--help", "north"}, 2, "", "north"},
        Arguments{"TwoOptions", {"--help", "--version"}, 2, "", "--version"},
        // No byte of an argument can reach the terminal as a control.
        Arguments{"EscapeSequence", {"\x1b[2J"}, 2, "", "\\033[2J"},
        Arguments{"LineEndAndTab", {"a\nb\tc"}, 2, "", "a\\012b\\011c"},
        Arguments{"QuoteAndBackslash", {"it's\\"}, 2, "", "it\\'s\\\\"},
        Arguments{"EightBitBytes",
                  {"caf\xc3\xa9\x9b"},
                  2,
                  "",
                  "caf\\303\\251\\233"}),
    CaseName());

TEST(CommandLine, HelpNamesTheKeysAndTheManualPageInEightyColumns)
{
    GameRun run = runProgram({ESKERWYN_BINARY, "--help"}, "");
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_NE(run.output.find("Ctrl-D"), std::string::npos);
    EXPECT_NE(run.output.find("eskerwyn(6)"), std::string::npos);
    for (const std::string& line : splitLines(run.output)) {
        EXPECT_LE(line.size(), 79u) << line;
    }
}

}  // namespace

namespace {

struct Failure {
    const char* name;
    RunOptions options;
    int exitCode;
    const char* errors;
    // Far more output than a pipe holds, so that a reader who stops
    // early leaves the game writing.
    bool longGame = false;
};

class ExitStatus : public testing::TestWithParam<Failure> {};

TEST_P(ExitStatus, ReportsAFailedReadOrWriteAndOnlyThat)
{
    const Failure& c = GetParam();
    std::string input =
        readFile(dataPath("transcripts/full_game_door_never_opened.in"));
    // The 20000 wrong letters, each answered with a complaint of 37 bytes, would bring 740000
    // bytes of output, well past the file limit of 4096 too.
    if (c.longGame) {
        input.clear();
        for (int turn = 0; turn < 20000; ++turn) {
            input += "x\n";
        }
    }
    RunOptions options = c.options;
    const TempFile output;
    if (options.fileSizeLimit > 0) {
        options.outputPath = output.path();
    }
    GameRun run = runGame(input, options);
    ASSERT_FALSE(run.timedOut);
    // The game must exit by itself: by default a write to a pipe that nobody reads, or past a file
    // size limit, ends a process with a signal.
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.errors, c.errors);
}

RunOptions toPath(const char* path)
{
    RunOptions options;
    options.outputPath = path;
    return options;
}

RunOptions fromPath(const char* path)
{
    RunOptions options;
    options.inputPath = path;
    return options;
}

RunOptions noInput()
{
    RunOptions options;
    options.closeInput = true;
    return options;
}

RunOptions noOutput()
{
    RunOptions options;
    options.closeOutput = true;
    return options;
}

RunOptions readerGone()
{
    RunOptions options;
    options.stopReadingAfter = 300;
    return options;
}

RunOptions brokenPipeIgnored()
{
    // Starts from readerGone, so the two rows differ only in whether the broken pipe is ignored;
    // both expect the same message and status.
    RunOptions options = readerGone();
    options.ignoreBrokenPipe = true;
    return options;
}

RunOptions fileTooLarge()
{
    RunOptions options;
    options.fileSizeLimit = 4096;  // of a file of the test's own
    return options;
}

// The device /dev/full refuses writes for lack of space, so the short game is enough there. A
// directory can be opened for reading but not read, which makes the root path a read error,
// whereas the immediate end of /dev/null is no failure.
INSTANTIATE_TEST_SUITE_P(
    Ends, ExitStatus,
    testing::Values(
        Failure{"PlayedToTheEnd", {}, 0, ""},
        Failure{"EndOfInput", fromPath("/dev/null"), 0, ""},
        Failure{"FullDisk", toPath("/dev/full"), 1,
                "eskerwyn: write error: No space left on device\n"},
        Failure{"NoStandardOutput", noOutput(), 1,
                "eskerwyn: write error: Bad file descriptor\n"},
        Failure{"ReaderGoneWithBrokenPipeIgnored", brokenPipeIgnored(), 1,
                "eskerwyn: write error: Broken pipe\n", true},
        Failure{"ReaderGone", readerGone(), 1,
                "eskerwyn: write error: Broken pipe\n", true},
        Failure{"FileTooLarge", fileTooLarge(), 1,
                "eskerwyn: write error: File too large\n", true},
        Failure{"InputIsADirectory", fromPath("/"), 1,
                "eskerwyn: read error: Is a directory\n"},
        Failure{"NoStandardInput", noInput(), 1,
                "eskerwyn: read error: Bad file descriptor\n"}),
    CaseName());

}  // namespace

namespace {

using namespace std::chrono_literals;

struct Descriptors {
    const char* name;
    bool nonBlockingInput;
    bool nonBlockingOutput;
};

class NonBlocking : public testing::TestWithParam<Descriptors> {};

// Far more than a pipe holds either way, so that both ends must wait.
std::string longScript()
{
    std::string input;
    for (int turn = 0; turn < 20000; ++turn) {
        input += "x\n";
    }
    // The q opens the quit prompt and y answers it, so the game ends on a choice and not on the
    // end of input.
    return input + "q\ny\n";
}

TEST_P(NonBlocking, DescriptorsAreWaitedOnAndTheGamePlaysAsOnBlockingOnes)
{
    const Descriptors& c = GetParam();
    // Static, so the reference run is played once and shared by the rows that run in this process.
    static const GameRun blocking = runGame(longScript());
    ASSERT_EQ(blocking.exitCode, 0);
    RunOptions options;
    options.nonBlockingInput = c.nonBlockingInput;
    options.nonBlockingOutput = c.nonBlockingOutput;
    // The game meets an empty input, or a full output, at once.
    options.quietStart = c.nonBlockingInput ? 200ms : 0ms;
    options.slowReader = c.nonBlockingOutput;
    GameRun run = runGame(longScript(), options);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.errors, "");
    // EXPECT_TRUE instead of EXPECT_EQ, so a mismatch reports two sizes and not both long outputs.
    EXPECT_TRUE(run.output == blocking.output)
        << run.output.size() << " bytes against " << blocking.output.size();
}

INSTANTIATE_TEST_SUITE_P(Descriptors, NonBlocking,
                         testing::Values(Descriptors{"Input", true, false},
                                         Descriptors{"Output", false, true},
                                         Descriptors{"Both", true, true}),
                         CaseName());

}  // namespace
