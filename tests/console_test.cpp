// The console on its own: the pause rule, what each write holds, how a
// choice is read, how failures close the console, and wrapping.
#include "console_capture.h"

#include "case_name.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using platform::KeyWait;
using Device = ConsoleCapture::Device;

const std::string kPrompt = "Press any key to continue . . .";

struct PauseCase {
    const char* name;
    Device device;
    std::string shown;  // what the screen break writes
    int keyWaits;
    bool closedAfter;
    std::string errors;  // what closing the console reports
};

class ScreenBreak : public testing::TestWithParam<PauseCase> {};

TEST_P(ScreenBreak, ClearsOnlyAfterAKeyAndOnlyWhereTheWindowCan)
{
    const PauseCase& c = GetParam();
    ConsoleCapture capture("", c.device);
    screenBreak();
    EXPECT_EQ(capture.output(), c.shown);
    EXPECT_EQ(capture.keyWaits(), c.keyWaits);
    EXPECT_EQ(consoleClosed(), c.closedAfter);
    EXPECT_EQ(closeConsole(), c.errors.empty() ? 0 : 1);
    EXPECT_EQ(capture.errors(), c.errors);
}

Device keyboard(KeyWait key, bool canClear)
{
    Device device;
    device.interactive = true;
    device.key = key;
    device.canClear = canClear;
    return device;
}

// As at the end of a pipe: the letters already typed are still taken, one
// by one, then every read meets the end; no later pause waits.
TEST(ScreenBreak, CtrlDEndsTheInputAfterWhatIsPending)
{
    Device device = keyboard(KeyWait::InputEnded, true);
    device.readSize = 5;  // a terminal hands over "quit\n" alone
    ConsoleCapture capture("quit\nmore", device);
    EXPECT_EQ(readChoice(), 'q');
    screenBreak();
    std::string taken;
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(consoleClosed());
        taken += readChoice();
        screenBreak();
    }
    EXPECT_EQ(taken, "uit");
    EXPECT_EQ(readChoice(), 'a');
    EXPECT_TRUE(consoleClosed());
    EXPECT_EQ(capture.keyWaits(), 1);
    EXPECT_EQ(capture.pending(), "more");
}

INSTANTIATE_TEST_SUITE_P(
    Pauses, ScreenBreak,
    testing::Values(
        PauseCase{"Script", Device{}, kPrompt + "\n\f", 0, false, ""},
        PauseCase{"KeyAtATerminal", keyboard(KeyWait::Pressed, true),
                  kPrompt + "\n<clear>", 1, false, ""},
        PauseCase{"KeyAtADumbTerminal", keyboard(KeyWait::Pressed, false),
                  kPrompt + "\n\f", 1, false, ""},
        // The end of input comes after what is pending, at the next read.
        PauseCase{"CtrlD", keyboard(KeyWait::InputEnded, true),
                  kPrompt + "\n\f", 1, false, ""},
        PauseCase{"NoKeyboardAfterAll", keyboard(KeyWait::CannotWait, true),
                  kPrompt + "\n\f", 1, false, ""},
        PauseCase{"FailedRead", keyboard(KeyWait::Failed, true),
                  kPrompt + "\n\f", 1, true,
                  "eskerwyn: read error: Input/output error\n"}),
    CaseName());

TEST(ScreenBreak, NoPauseWaitsOnceTheInputHasEnded)
{
    ConsoleCapture capture("", keyboard(KeyWait::InputEnded, true));
    screenBreak();
    screenBreak();
    EXPECT_EQ(readChoice(), 'a');
    screenBreak();
    EXPECT_EQ(capture.keyWaits(), 1);
    EXPECT_EQ(capture.output(),
              kPrompt + "\n\f" + kPrompt + "\n\f" + kPrompt + "\n\f");
}

TEST(Writes, OnePerLineEndAndOneForAPromptBeforeAReadOrAWait)
{
    ConsoleCapture capture("x\n", keyboard(KeyWait::Pressed, true));
    print("Your current position:  ");
    print(std::int32_t{2});
    endLine();
    print("Actions:  ");
    EXPECT_EQ(readChoice(), 'x');
    endLine();
    screenBreak();
    const std::vector<std::string> expected = {
        "Your current position:  2\n", "Actions:  ", "\n", kPrompt, "\n"};
    EXPECT_EQ(capture.writes(), expected);
    EXPECT_EQ(capture.clears(), 1);
}

TEST(Writes, AScriptsPauseIsOneWriteAndItsFormFeedAnother)
{
    ConsoleCapture capture;
    printLine("Sneaking...");
    screenBreak();
    const std::vector<std::string> expected = {"Sneaking...\n", kPrompt + "\n",
                                               "\f"};
    EXPECT_EQ(capture.writes(), expected);
}

TEST(Writes, TextLongerThanTheBufferArrivesWhole)
{
    ConsoleCapture capture;
    const std::string text(10000, 'x');
    printLine(text);
    EXPECT_EQ(capture.output(), text + "\n");
    EXPECT_GT(capture.writes().size(), 1u);
}

TEST(Print, NumbersInPlainDecimal)
{
    ConsoleCapture capture;
    for (std::int32_t number :
         {std::int32_t{0}, std::int32_t{42}, std::int32_t{-7},
          std::numeric_limits<std::int32_t>::min(),
          std::numeric_limits<std::int32_t>::max()}) {
        print(number);
        print(" ");
    }
    EXPECT_EQ(capture.output(), "0 42 -7 -2147483648 2147483647 ");
}

struct ChoiceCase {
    const char* name;
    std::string input;
    std::string choices;  // what the reads give, one after another
    std::string pending;
};

class ReadChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(ReadChoice, TakesOneNonBlankAndLeavesTheRest)
{
    const ChoiceCase& c = GetParam();
    for (std::int32_t readSize : {0, 1}) {
        Device device;
        device.readSize = readSize;
        ConsoleCapture capture(c.input, device);
        std::string choices;
        for (std::size_t i = 0; i < c.choices.size(); ++i) {
            choices += readChoice();
        }
        EXPECT_EQ(choices, c.choices) << "reads of " << readSize;
        EXPECT_EQ(capture.pending(), c.pending) << "reads of " << readSize;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Choices, ReadChoice,
    testing::Values(ChoiceCase{"Letter", "m\n", "m", "\n"},
                    ChoiceCase{"EveryBlankSkipped", " \t\r\v\f\n q rest\n",
                               "q", " rest\n"},
                    ChoiceCase{"AWordLetterByLetter", "quit\n", "quit", "\n"},
                    ChoiceCase{"AnyCharacter", "5?\x01\n", "5?\x01", "\n"},
                    ChoiceCase{"EndOfInput", "", "aa", ""},
                    ChoiceCase{"OnlyBlanksThenTheEnd", "  \n\n", "aa", ""},
                    ChoiceCase{"LineLongerThanTheBuffer",
                               std::string(5000, ' ') + "y\n", "y", "\n"}),
    CaseName());

TEST(Closed, AFailedWriteClosesTheConsoleAndIsReported)
{
    Device device;
    device.writeFails = true;
    ConsoleCapture capture("m\n", device);
    printLine("Tracking the King was simple");
    EXPECT_TRUE(consoleClosed());
    EXPECT_EQ(readChoice(), 'a');
    EXPECT_EQ(capture.pending(), "m\n") << "a closed console reads nothing";
    EXPECT_EQ(closeConsole(), 1);
    EXPECT_EQ(capture.errors(),
              "eskerwyn: write error: No space left on device\n");
}

TEST(Closed, TheEndOfInputIsNoFailure)
{
    ConsoleCapture capture("");
    EXPECT_EQ(readChoice(), 'a');
    EXPECT_TRUE(consoleClosed());
    EXPECT_EQ(closeConsole(), 0);
    EXPECT_EQ(capture.errors(), "");
}

struct WrapCase {
    const char* name;
    std::string text;
    std::int32_t width;
    std::string shown;
};

class NarrowWindow : public testing::TestWithParam<WrapCase> {};

TEST_P(NarrowWindow, WrapsAtBlanks)
{
    const WrapCase& c = GetParam();
    Device device;
    device.width = c.width;
    ConsoleCapture capture("", device);
    print(c.text);
    EXPECT_EQ(capture.output(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Widths, NarrowWindow,
    testing::Values(
        WrapCase{"Fits", "aaaa bbbb\n", 10, "aaaa bbbb\n"},
        WrapCase{"WordEndingAtTheEdgeFits", "aaaa bbbbb cc\n", 10,
                 "aaaa bbbbb\ncc\n"},
        // The blank that fitted stays, unseen, at the end of its line.
        WrapCase{"AtTheBlank", "aaaa bbbb cccc\n", 10, "aaaa bbbb \ncccc\n"},
        WrapCase{"BlankPastTheEdgeDropped", "aaaaaaaaaa bb\n", 10,
                 "aaaaaaaaaa\nbb\n"},
        WrapCase{"WordLongerThanTheLineCut", "abcdefghijklmno\n", 10,
                 "abcdefghij\nklmno\n"},
        WrapCase{"EightyColumnsNeverWrap", std::string(79, 'x') + " y\n", 80,
                 std::string(79, 'x') + " y\n"},
        WrapCase{"UnknownWidthNeverWraps", std::string(100, 'x') + "\n", 0,
                 std::string(100, 'x') + "\n"}),
    CaseName());

TEST(NarrowWindow, ThePlayersEnterStartsTheLineAfresh)
{
    for (bool interactive : {true, false}) {
        Device device;
        device.width = 10;
        device.interactive = interactive;
        ConsoleCapture capture("x\n", device);
        print("aaaaaa");
        readChoice();
        print("bbbbbb");
        // Typed at a keyboard, the Enter ended the line; from a script
        // nothing was echoed and the line goes on.
        EXPECT_EQ(capture.output(),
                  interactive ? "aaaaaabbbbbb" : "aaaaaa\nbbbbbb");
    }
}

}  // namespace

namespace {

// The helpers work on the console main makes: one used with none is a
// fault, which a build for debugging names and stops at.
TEST(NoConsoleDeathTest, APrintWithNoConsoleMadeIsReported)
{
#ifdef NDEBUG
    GTEST_SKIP() << "checked in builds for debugging only";
#else
    EXPECT_DEATH(print("x"), "no console made");
#endif
}

}  // namespace
