// The game on a real pseudo-terminal: what a player at a terminal sees and
// what the terminal is left in.
#include "pty_session.h"
#include "run_game.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

constexpr const char* kClear = "\x1b[H\x1b[2J";
constexpr const char* kActionMenu = "Actions:  (M)ove  (L)ook  (S)neak  (Q)uit  :  ";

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
    ASSERT_TRUE(game.expect(std::string("\r\n") + kClear + "Tracking the King"));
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
    ASSERT_TRUE(game.expect(std::string(kClear) + "Your current position:  (0, 0)"));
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
    ASSERT_TRUE(game.expect("Are you sure you wish to quit?  (Y)es or (N)o  :  "));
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
