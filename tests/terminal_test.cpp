// The game on a real pseudo-terminal: what a player at a terminal sees and
// what the terminal is left in.
#include "pty_session.h"
#include "run_game.h"

#include "case_name.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

constexpr const char* kClear = "\x1b[H\x1b[2J";
constexpr const char* kActionMenu =
    "Actions:  (M)ove  (L)ook  (S)neak  (Q)uit  :  ";

// Through the title and both prologue pauses to the first action menu.
void reachFirstTurn(PtySession& game)
{
    ASSERT_TRUE(game.expect(kPausePrompt));
    game.send(" ");
    ASSERT_TRUE(game.expect(kPausePrompt));
    game.send(" ");
    ASSERT_TRUE(game.expect(kActionMenu));
}

TEST(Terminal, PauseWaitsForOneKeyWithoutEnterThenClears)
{
    PtySession game;
    ASSERT_TRUE(game.expect("VANTORELL:  ESKERWYN"));
    ASSERT_TRUE(game.expect(std::string(kPausePrompt)));
    EXPECT_TRUE(game.quietFor(400ms)) << "the pause did not wait";
    game.send("x");
    // The key is not echoed; the line ends, the screen clears.
    ASSERT_TRUE(
        game.expect(std::string("\r\n") + kClear + "Tracking the King"));
    EXPECT_TRUE(game.expect(kPausePrompt));
    EXPECT_TRUE(game.quietFor(300ms));
}

TEST(Terminal, AnArrowKeyIsOneKeyAndLeavesNothingBehind)
{
    PtySession game;
    ASSERT_TRUE(game.expect(kPausePrompt));
    game.send(" ");
    ASSERT_TRUE(game.expect(kPausePrompt));
    game.send("\x1b[A");
    ASSERT_TRUE(
        game.expect(std::string(kClear) + "Your current position:  (0, 0)"));
    ASSERT_TRUE(game.expect(kActionMenu));
    // A stray '[' or 'A' would answer the menu before the q.
    game.send("q\n");
    EXPECT_TRUE(game.expect("q\r\n\r\nAre you sure")) << game.unmatched();
}

TEST(Terminal, TypeAheadOnTheLineAlreadyReadOutlivesThePause)
{
    PtySession game;
    reachFirstTurn(game);
    game.send("sq\n");
    ASSERT_TRUE(game.expect("Sneaking..."));
    ASSERT_TRUE(game.expect(kPausePrompt));
    game.send("k");
    // The q was already read with the s: the quit dialogue needs no Enter.
    ASSERT_TRUE(
        game.expect("Are you sure you wish to quit?  (Y)es or (N)o  :  "));
    game.send("y\n");
    ASSERT_TRUE(game.expect("Exiting..."));
    ASSERT_TRUE(game.expect(kPausePrompt));
    game.send("k");
    ASSERT_TRUE(game.waitForExit());
    EXPECT_EQ(game.exitCode(), 0);
    EXPECT_TRUE(sameSettings(game.now(), game.before()));
}

TEST(Terminal, CtrlCAtAPauseEndsTheGameAndRestoresTheTerminal)
{
    PtySession game;
    ASSERT_TRUE(game.expect(kPausePrompt));
    game.send("\x03");
    ASSERT_TRUE(game.waitForExit());
    EXPECT_EQ(game.signal(), SIGINT);
    EXPECT_TRUE(sameSettings(game.now(), game.before()));
}

}  // namespace

namespace {

struct EndingSignal {
    const char* name;
    const char* keys;  // typed at the terminal, or
    int sent;          // sent with kill
    int expected;
};

class SignalAtAPause : public testing::TestWithParam<EndingSignal> {};

TEST_P(SignalAtAPause, EndsTheGameByThatSignalAndRestoresTheTerminal)
{
    const EndingSignal& c = GetParam();
    PtySession game;
    ASSERT_TRUE(game.expect(kPausePrompt));
    if (c.keys != nullptr) {
        game.send(c.keys);
    } else {
        kill(game.pid(), c.sent);
    }
    ASSERT_TRUE(game.waitForExit());
    EXPECT_EQ(game.signal(), c.expected);
    EXPECT_TRUE(sameSettings(game.now(), game.before()));
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SignalAtAPause,
    testing::Values(EndingSignal{"CtrlC", "\x03", 0, SIGINT},
                    EndingSignal{"CtrlBackslash", "\x1c", 0, SIGQUIT},
                    EndingSignal{"Term", nullptr, SIGTERM, SIGTERM},
                    EndingSignal{"Hangup", nullptr, SIGHUP, SIGHUP},
                    EndingSignal{"BrokenPipe", nullptr, SIGPIPE, SIGPIPE}),
    CaseName());

struct Key {
    const char* name;
    const char* bytes;
};

class KeyAtAPause : public testing::TestWithParam<Key> {};

TEST_P(KeyAtAPause, EndsExactlyOnePauseAndLeavesNothingBehind)
{
    PtySession game;
    ASSERT_TRUE(game.expect(kPausePrompt));
    game.send(GetParam().bytes);
    ASSERT_TRUE(game.expect(std::string(kClear) + "Tracking the King"));
    // The next pause follows with no read in between: a stray byte would
    // end it at once.
    ASSERT_TRUE(game.expect(kPausePrompt));
    EXPECT_TRUE(game.quietFor(400ms)) << game.unmatched();
    game.send("k");
    ASSERT_TRUE(game.expect(kActionMenu));
    EXPECT_TRUE(game.quietFor(200ms)) << game.unmatched();
    game.send("q\n");
    EXPECT_TRUE(game.expect("q\r\n\r\nAre you sure")) << game.unmatched();
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyAtAPause,
    testing::Values(Key{"ArrowUp", "\x1b[A"}, Key{"F1", "\x1bOP"},
                    Key{"F5", "\x1b[15~"}, Key{"LoneEscape", "\x1b"},
                    Key{"AltX", "\x1bx"}, Key{"TwoByteLetter", "\xc3\xa9"},
                    Key{"ThreeByteLetter", "\xe2\x82\xac"},
                    Key{"Enter", "\r"}),
    CaseName());

TEST(Terminal, AKeyTypedBeforeThePauseEndsItAtOnce)
{
    PtySession game;
    reachFirstTurn(game);
    // The x is typed while the game is still busy with the s.
    game.send("s\nx");
    ASSERT_TRUE(game.expect("Sneaking..."));
    ASSERT_TRUE(game.expect(kPausePrompt));
    EXPECT_TRUE(game.expect(
        std::string(kClear) + "Your current position:  (0, 0)", 2000ms));
}

TEST(Terminal, CtrlZHandsTheShellANormalTerminalAndFgResumesThePause)
{
    PtySession game(PtyOptions{false, true});
    ASSERT_TRUE(game.expect(kPausePrompt));
    game.send("\x1a");
    ASSERT_TRUE(game.expect(kStopped));
    EXPECT_TRUE(sameSettings(game.now(), game.before()));
    game.send("fg\n");
    ASSERT_TRUE(game.expect("fg\r\n"));
    // Back in the pause: its mode returns, it waits, and one key without
    // Enter ends it.
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while ((game.now().c_lflag & ICANON) != 0 &&
           std::chrono::steady_clock::now() < deadline) {
        game.quietFor(10ms);
    }
    EXPECT_EQ(game.now().c_lflag & (ICANON | ECHO), 0u);
    EXPECT_TRUE(game.quietFor(400ms)) << game.unmatched();
    game.send("x");
    ASSERT_TRUE(game.expect(std::string(kClear) + "Tracking the King"));
    ASSERT_TRUE(game.expect(kPausePrompt));
    game.send("\x03");
    ASSERT_TRUE(game.waitForExit());
    EXPECT_TRUE(sameSettings(game.now(), game.before()));
}

TEST(Terminal, AGameWhoseTerminalGoesAwayEndsAtOnce)
{
    for (bool atPause : {false, true}) {
        PtySession game(PtyOptions{true, false});
        if (atPause) {
            ASSERT_TRUE(game.expect(kPausePrompt));
        } else {
            reachFirstTurn(game);
        }
        game.hangUp();
        ASSERT_TRUE(game.waitForExit(3000ms)) << "the game kept running";
        EXPECT_EQ(game.exitCode(), 0);
    }
}

}  // namespace

namespace {

TEST(Terminal, CtrlDAtAPromptEndsTheGameAfterItsLastPause)
{
    PtySession game;
    reachFirstTurn(game);
    game.send("\x04");
    ASSERT_TRUE(
        game.expect("Please select an appropriate letter.\r\n\r\n\r\n"));
    ASSERT_TRUE(game.expect(kPausePrompt));
    // No new turn: the last screen waits for its key, then the game ends.
    EXPECT_TRUE(game.quietFor(300ms)) << game.unmatched();
    game.send("k");
    ASSERT_TRUE(game.waitForExit());
    EXPECT_EQ(game.exitCode(), 0);
    EXPECT_EQ(game.unmatched(), std::string("\r\n") + kClear);
    EXPECT_TRUE(sameSettings(game.now(), game.before()));
}

}  // namespace
