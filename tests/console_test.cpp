// The console on its own: the pause rule, what each write holds, how a
// choice is read, how failures close the console, and wrapping.
#include "console_capture.h"
#include "narration.h"
#include "run_game.h"

#include "case_name.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using platform::KeyWait;
using Device = ConsoleCapture::Device;

// Drives the console's free functions against a pretend terminal and compares what comes out, byte
// for byte. A Device says how that terminal behaves, a ConsoleCapture takes it with the typed
// input, and the test then calls functions such as print, readChoice and screenBreak as the game
// would. Those functions take no console argument, so the capture has to exist before the first
// call, and a loop over several devices makes a fresh one on each pass. In the output, marks such
// as <clear>, <erase> and <flow> stand for what the terminal was told to do. Errors are compared
// after closeConsole, which reports them.
const std::string kPrompt = "Press any key to continue . . .";

// Expectations for one screenBreak on empty input. closedAfter is separate from errors because an
// ended input does not close the console at the pause itself, while a failed read does.
struct PauseCase {
    const char* name;
    Device device;
    std::string shown;  // what the screen break writes
    int keyWaits;
    bool closedAfter;
    std::string errors;  // what closing the console reports
};

// The plain TEST cases called ScreenBreak do not use this fixture. The parameterised ones are
// registered under the prefix Pauses/, so the shared name does not clash.
class ScreenBreak : public testing::TestWithParam<PauseCase> {};

// The closed state is compared before closeConsole is called, so it shows what the pause alone
// did.
TEST_P(ScreenBreak, ClearsOnlyAfterAKeyAndOnlyWhereTheWindowCan)
{
    const PauseCase& c = GetParam();
    ConsoleCapture capture("", c.device);
    screenBreak();
    EXPECT_EQ(capture.output(), c.shown);
    EXPECT_EQ(capture.keyWaits(), c.keyWaits);
    EXPECT_EQ(consoleClosed(), c.closedAfter);
    // The expected result follows from the errors column: 1 when something is to be reported,
    // otherwise 0.
    EXPECT_EQ(closeConsole(), c.errors.empty() ? 0 : 1);
    EXPECT_EQ(capture.errors(), c.errors);
}

// Makes an interactive device on which each wait for a key ends as the given KeyWait says.
// Clearing needs both canClear and a real press: with InputEnded, CannotWait or Failed the pause
// writes a form feed even when canClear is true.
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
    // The only wait of this test: it meets Ctrl-D, which marks the input as ended but leaves "uit"
    // to be read.
    screenBreak();
    std::string taken;
    for (int i = 0; i < 3; ++i) {
        // Still open before each letter: the end noted at the pause must not close the console
        // while typed letters remain.
        EXPECT_FALSE(consoleClosed());
        taken += readChoice();
        screenBreak();
    }
    EXPECT_EQ(taken, "uit");
    // Only the line end of "quit" is left, and it is skipped as a blank. Finding a choice would
    // take another read, which now counts as the end, so the fallback 'a' is returned and "more"
    // stays untouched.
    EXPECT_EQ(readChoice(), 'a');
    EXPECT_TRUE(consoleClosed());
    // Four screen breaks ran, one before the loop and three in it, but only the first waited.
    EXPECT_EQ(capture.keyWaits(), 1);
    EXPECT_EQ(capture.pending(), "more");
}

// Only the press at a terminal that can clear gives "<clear>"; the other rows fall back to the
// form feed. FailedRead is the one row that leaves the console closed, and it still finishes
// writing its pause.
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

// Three pauses, one wait. The read between them returns 'a' and closes the console, yet the third
// prompt is still written: an end that was not typed at a terminal stops the reading, not the
// output.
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

// Text is gathered until a line ends or the console is about to wait. The label and the number
// therefore share one write, while "Actions:  " and the pause prompt go out unfinished so the
// player sees them first. The prompt's line end follows the key as a write of its own, and the
// clear is counted by clears() and not listed among the writes.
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

// With no key to wait for, nothing forces the prompt out early, so its line end travels with it;
// at a keyboard the two are separate writes.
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
    // The line is 10001 bytes with its end. More than one write shows the buffer was emptied on
    // the way; the exact number is left open so that the buffer's size may change.
    EXPECT_GT(capture.writes().size(), 1u);
}

// The smallest value is the delicate one: 2147483648 does not fit in an int32_t, so a conversion
// that merely negates the number would overflow.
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

// The length of choices also sets how many reads are made, so "aa" on empty input checks that a
// second read past the end gives 'a' again.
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
    // Each input is run twice, each time on a new capture. A readSize of 1 hands over single
    // bytes, so a blank run or a word is split across reads, and the result must not depend on
    // that.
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

// A choice is not checked for being a letter: digits, punctuation and the byte 0x01 are returned
// as they are. In EveryBlankSkipped the blanks before q go, but the one after it stays pending,
// since skipping happens only ahead of a choice.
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

// The line end in printLine triggers the write that fails. From then on readChoice returns 'a'
// without touching the input, and the failure is kept until closeConsole reports it and returns 1.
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

// The end of input closes the console just as a failure does; only the result of closeConsole and
// the empty error text tell the two apart.
TEST(Closed, TheEndOfInputIsNoFailure)
{
    ConsoleCapture capture("");
    EXPECT_EQ(readChoice(), 'a');
    EXPECT_TRUE(consoleClosed());
    EXPECT_EQ(closeConsole(), 0);
    EXPECT_EQ(capture.errors(), "");
}

// A width of 0 means that the window's width is not known.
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

// At width 10, "aaaa bbbbb" fills the row exactly, so the blank after it is dropped and "cc" moves
// down. "aaaa bbbb" takes nine columns, its blank takes the tenth and stays. At width 12, "aaaa
// bbbbbbb" would fit, but its stop needs 14 columns in all and so pulls the word down with it. The
// 81-byte line at width 80 stays whole, because wrapping applies only below 80 columns.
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
                 std::string(100, 'x') + "\n"},
        // Dots never start a line: they go with the word before them.
        WrapCase{"StopsGoWithTheirWord", "aaaa bbbb . . .\n", 12,
                 "aaaa \nbbbb . . .\n"},
        WrapCase{"TheFullStopOfASentence", "aaaa bbbbbbb .\n", 12,
                 "aaaa \nbbbbbbb .\n"}),
    CaseName());

// Six and six make 12 columns, too many for 10. After a typed Enter the console counts from column
// 0 and the second word fits; from a script it still counts from column 6 and must break the row
// first.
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

// "Press any key to " takes 17 columns and "continue . . ." 14 more, over the 20 there are. The
// stops may not stand alone, so the last word moves down together with them.
TEST(NarrowWindow, ThePausePromptBreaksOnlyBeforeItsLastWord)
{
    Device device;
    device.width = 20;
    ConsoleCapture capture("", device);
    screenBreak();
    EXPECT_EQ(capture.output(), "Press any key to \ncontinue . . .\n\f");
}

// The runs of a passage that flow as one: lines joined while each ends in
// a blank.
std::vector<Passage> runsOf(Passage text)
{
    std::vector<Passage> runs;
    for (std::size_t i = 0; i < text.count; ++i) {
        // Empty lines separate runs and belong to none.
        if (text.lines[i].empty()) {
            continue;
        }
        std::size_t end = i + 1;
        // Calling back() is valid here because lines[end - 1] is known not to be empty: line i was
        // tested above, and each later one by this condition before end moved past it.
        while (end < text.count && !text.lines[end].empty() &&
               text.lines[end - 1].back() == ' ') {
            ++end;
        }
        // The run points into the caller's lines instead of copying them, so those must outlive
        // it.
        runs.push_back(Passage{text.lines + i, end - i});
        // The loop's own ++i then lands on end, the first line not yet looked at.
        i = end - 1;
    }
    return runs;
}

// Gives the whole row when it holds no blank.
std::size_t firstWordSize(const std::string& row)
{
    const std::size_t end = row.find(' ');
    return end == std::string::npos ? row.size() : end;
}

// Below 80 columns no row of a paragraph but its last could have taken
// the next row's first word, with the blanks written before it; at 80
// every byte stays as written.
TEST(NarrowWindow, EveryParagraphOfTheNarrationFlowsAtEveryWidth)
{
    for (const auto& named : narration::kAll) {
        for (const Passage run : runsOf(named.text)) {
            // 79 is the widest window that still wraps and 80 the first that does not, so the pair
            // pins the limit from both sides.
            for (std::int32_t width : {20, 33, 40, 64, 79, 80}) {
                Device device;
                device.width = width;
                ConsoleCapture capture("", device);
                printPassage(run);
                const std::string shown = capture.output();
                if (width == 80) {
                    EXPECT_EQ(shown, passageText(run)) << named.name;
                    continue;
                }
                std::vector<std::string> rows = splitLines(shown);
                ASSERT_FALSE(rows.empty());
                for (std::size_t i = 0; i < rows.size(); ++i) {
                    EXPECT_LE(rows[i].size(), static_cast<std::size_t>(width));
                    // The last row has no next word to measure against and may be as short as it
                    // likes.
                    if (i + 1 == rows.size()) {
                        break;
                    }
                    // A row keeps the blanks that fitted after its last
                    // word: the next word would have come after them.
                    const std::string& row = rows[i];
                    // Adds one column for the blank dropped at the edge when the row does not end
                    // in one. "Press any key to " before "continue" at width 20 gives 17 + 0 + 8 =
                    // 25, so the break was needed. The test is strict because a sum equal to the
                    // width would have fitted.
                    EXPECT_GT(row.size() + (row.back() == ' ' ? 0 : 1) +
                                  firstWordSize(rows[i + 1]),
                              static_cast<std::size_t>(width))
                        << named.name << " at " << width << ": \"" << rows[i]
                        << "\" then \"" << rows[i + 1] << "\"";
                }
            }
        }
    }
}

// "one " and "two" flow as one paragraph: with no known width their line ends stay inside the
// marks, and at 40 columns they are joined. "three" stands alone and gets no marks.
TEST(NarrowWindow, APageIsToldWhereEachParagraphFlows)
{
    constexpr std::string_view kLines[] = {"one ", "two",   "",    "three",
                                           "",     "four ", "five"};
    for (std::int32_t width : {0, 40}) {
        Device device;
        device.width = width;
        device.showFlow = true;
        ConsoleCapture capture("", device);
        // The last line is left open, so the text printed next still belongs to its paragraph; the
        // closing mark must wait for endLine.
        printPassageLeavingLastLineOpen(passage(kLines));
        print(" and six");
        endLine();
        // A lone line, the title's framed ones too, keeps its own line.
        EXPECT_EQ(capture.output(), width == 0
                                        ? "<flow>one \ntwo\n</flow>\nthree\n\n"
                                          "<flow>four \nfive and six\n</flow>"
                                        : "<flow>one two\n</flow>\nthree\n\n"
                                          "<flow>four five and six\n</flow>");
    }
}

// A window of four rows, at a keyboard: three lines and the cursor's row.
struct PageCase {
    const char* name;
    std::string input;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*play)();
    std::string shown;
};

// Starts from a keyboard that answers with a press and can clear, because a full window stops only
// where both hold.
Device window(std::int32_t rows)
{
    Device device = keyboard(KeyWait::Pressed, true);
    device.rows = rows;
    return device;
}

void lines(int count)
{
    for (int i = 1; i <= count; ++i) {
        printLine("line " + std::to_string(i));
    }
}

class FullWindow : public testing::TestWithParam<PageCase> {};

TEST_P(FullWindow, StopsBeforeALineWouldScrollOneUnread)
{
    const PageCase& c = GetParam();
    ConsoleCapture capture(c.input, window(4));
    c.play();
    EXPECT_EQ(capture.output(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Stops, FullWindow,
    testing::Values(
        PageCase{"ThreeLinesFit", "", [] { lines(3); },
                 "line 1\nline 2\nline 3\n"},
        PageCase{"TheFourthWaitsForAKey", "", [] { lines(5); },
                 "line 1\nline 2\nline 3\n-- More --<erase>line 4\nline 5\n"},
        PageCase{"APromptTakesTheLastRow", "x\n",
                 [] {
                     lines(3);
                     print("Which?  ");
                     readChoice();
                 },
                 "line 1\nline 2\nline 3\nWhich?  "},
        PageCase{"ALineReadStartsTheCountAfresh", "x\n",
                 [] {
                     lines(2);
                     readChoice();
                     lines(3);
                 },
                 "line 1\nline 2\nline 1\nline 2\nline 3\n"},
        PageCase{"AClearStartsItAfresh", "",
                 [] {
                     lines(3);
                     screenBreak();
                     lines(3);
                 },
                 "line 1\nline 2\nline 3\nPress any key to continue . . .\n"
                 "<clear>line 1\nline 2\nline 3\n"},
        PageCase{"BlanksLeftOfALineAreNoAnswer", "x  \n",
                 [] {
                     readChoice();
                     lines(4);
                 },
                 "line 1\nline 2\nline 3\n-- More --<erase>line 4\n"},
        PageCase{"AnAnswerTypedAheadIsNotStopped", "x y\n",
                 [] {
                     readChoice();
                     lines(4);
                 },
                 "line 1\nline 2\nline 3\nline 4\n"}),
    CaseName());

// Most cases start from window(4) and change one field, so that field alone explains the missing
// stop. Six lines would otherwise overrun the three that fit. A window of one row has no room for
// a line above the cursor's row, so it never stops either.
TEST(FullWindow, NeverWhereNobodyReadsOrNothingCanBeCleared)
{
    struct {
        const char* name;
        Device device;
    } cases[] = {
        {"a script", Device{}},
        {"piped input",
         [] {
             Device d = window(4);
             d.interactive = false;
             return d;
         }()},
        {"no escapes",
         [] {
             Device d = window(4);
             d.canClear = false;
             return d;
         }()},
        {"keys typed ahead",
         [] {
             Device d = window(4);
             d.typedAhead = true;
             return d;
         }()},
        {"one row", window(1)},
    };
    for (const auto& c : cases) {
        ConsoleCapture capture("", c.device);
        lines(6);
        EXPECT_EQ(capture.output().find("More"), std::string::npos) << c.name;
        EXPECT_EQ(capture.keyWaits(), 0) << c.name;
    }
}

TEST(FullWindow, CtrlDThereShowsTheRestAndEndsTheInput)
{
    Device device = window(4);
    device.key = KeyWait::InputEnded;
    ConsoleCapture capture("", device);
    lines(8);
    screenBreak();
    EXPECT_EQ(capture.keyWaits(), 1);
    EXPECT_EQ(countOf(capture.output(), "-- More --"), 1u);
    EXPECT_NE(capture.output().find("line 8\n"), std::string::npos);
    EXPECT_EQ(readChoice(), 'a');
    EXPECT_TRUE(consoleClosed());
}

}  // namespace

namespace {

// Interactive, and clearing: a terminal.
Device terminal()
{
    Device device;
    device.interactive = true;
    device.canClear = true;
    return device;
}

// The first wait is cut short and the second gets the key, which makes two waits for one pause.
// The row is erased before the prompt is written again, so it does not appear twice on the screen.
TEST(Stopped, AWaitThatAStopEndedShowsItsPromptAgain)
{
    ConsoleCapture capture("", terminal());
    capture.continueNextWaits(1);
    screenBreak();
    EXPECT_EQ(capture.output(), kPrompt + "<erase>" + kPrompt + "\n<clear>");
    EXPECT_EQ(capture.keyWaits(), 2);
}

TEST(Stopped, AReadThatAStopEndedShowsThePromptRowAgain)
{
    ConsoleCapture capture("x\n", terminal());
    print("first\nActions:  ");
    // Set after the prompt is printed, so that it is the read that is interrupted. Two
    // interruptions bring the prompt back twice, and only the open row is repeated, not "first"
    // above it.
    capture.continueNextWaits(2);
    EXPECT_EQ(readChoice(), 'x');
    EXPECT_EQ(capture.output(),
              "first\nActions:  <erase>Actions:  <erase>Actions:  ");
    EXPECT_FALSE(consoleClosed());
}

TEST(Stopped, TheEchoStopsBeforeAPausesPromptShows)
{
    Device device = terminal();
    device.showKeyMode = true;
    ConsoleCapture capture("", device);
    screenBreak();
    // rfind with position 0 can match only at the start, which makes this a test for a prefix.
    // Were the echo stopped after the prompt, a key pressed in between could still appear on the
    // screen.
    EXPECT_EQ(capture.output().rfind("<no echo>" + kPrompt, 0), 0u)
        << capture.output();
}

// The end can come in two ways: as the answer to a pause, or as the empty input that a menu's read
// meets.
struct TypedEnd {
    const char* name;
    bool atPause;
    std::string shown;
};

class EndTypedAtATerminal : public testing::TestWithParam<TypedEnd> {};

// Ctrl-D at a terminal: nothing more is shown but the end of the row, and
// the game's end is no failure.
TEST_P(EndTypedAtATerminal, EndsTheGameAtOnce)
{
    const TypedEnd& c = GetParam();
    Device device = terminal();
    device.endIsTyped = true;
    device.key = KeyWait::InputEnded;
    ConsoleCapture capture("", device);
    if (c.atPause) {
        screenBreak();
    } else {
        print("Actions:  ");
        EXPECT_EQ(readChoice(), 'a');
    }
    EXPECT_TRUE(consoleClosed());
    // Once the end was typed, this line and the pause after it must leave no trace in the output,
    // unlike after the end of a script's input, where writing goes on.
    printLine("Please select an appropriate letter.");
    screenBreak();
    EXPECT_EQ(readChoice(), 'a');
    EXPECT_EQ(closeConsole(), 0);
    EXPECT_EQ(capture.output(), c.shown);
    EXPECT_EQ(capture.errors(), "");
}

// The console itself adds the line end that finishes the open row. The pause shows neither a clear
// nor a form feed after it.
INSTANTIATE_TEST_SUITE_P(
    Waits, EndTypedAtATerminal,
    testing::Values(TypedEnd{"AtAPause", true, kPrompt + "\n"},
                    TypedEnd{"AtAMenu", false, "Actions:  \n"}),
    CaseName());

TEST(FullWindow, CtrlDThereEndsTheGameAtOnceWhereTheEndIsTyped)
{
    Device device = window(4);
    device.key = KeyWait::InputEnded;
    device.endIsTyped = true;
    ConsoleCapture capture("", device);
    lines(8);
    EXPECT_TRUE(consoleClosed());
    EXPECT_EQ(capture.output(), "line 1\nline 2\nline 3\n-- More --<erase>");
}

}  // namespace

#ifndef NDEBUG
namespace {

// The helpers work on the console main makes: one used with none is a
// fault, which a build for debugging names and stops at.  (A release
// build has no such check, so it has no such test.)
TEST(NoConsoleDeathTest, APrintWithNoConsoleMadeIsReported)
{
    // EXPECT_DEATH runs the print in a child process and matches the text against its error
    // output, so the test run itself goes on. No capture may be alive here, or there would be a
    // console to print to.
    EXPECT_DEATH(print("x"), "no console made");
}

}  // namespace
#endif
