// Move, the position display, Look's dispatch and the ambushes.
#include "box.h"
#include "console_capture.h"
#include "map.h"
#include "narration.h"
#include "run_game.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Drives Map directly, without the game loop, and compares what it prints with the expected text.
// Each test puts the player on a cell with mapAt, makes a Box for the rooms' state, and opens a
// ConsoleCapture that supplies the typed input and collects the output. It then calls movePC,
// look, enemyCheck or print_pcPos. The capture has to exist before the call it observes. The
// Ambush tests keep the same Map and Box across several calls, because what an ambush leaves in
// them decides what later calls print.
const std::string kDirectionPrompt =
    "Which way do you go?  (N)orth  (S)outh  (E)ast  (W)est  or  (C)ancel:  ";
// The prompt has no line end of its own, so this text begins with one. The same words answer a
// step off the grid, a key that is no direction, and the end of input.
const std::string kRefused =
    "\nYou cannot move any further in that direction.\n";
// The blank before the first line break belongs to the expected output, since the comparison is
// byte for byte.
const std::string kWall =
    "\nThere is a stone wall ahead of you.  Unless you have magic powers that "
    "\n"
    "I don't know about, you cannot pass through here.\n";

// Row goes into pcPosX and column into pcPosY, so X counts north-south here. Both are written
// after gameStart, so the requested cell holds whatever position gameStart leaves. Nothing checks
// the cell, which lets tests start on walls too.
Map mapAt(std::int32_t row, std::int32_t column)
{
    Map map;
    map.gameStart();
    map.pcPosX = row;
    map.pcPosY = column;
    return map;
}

// Moved and Stayed both expect the prompt and nothing after it; only the end cell in the case
// tells them apart.
enum class Outcome { Moved, Stayed, Refused, Walled };

struct MoveCase {
    std::int32_t row, column;
    const char* input;
    std::int32_t endRow, endColumn;
    Outcome outcome;
};

class Move : public testing::TestWithParam<MoveCase> {};

// The expected text is built whole and compared for equality, so any extra byte after the prompt
// or the refusal fails the case. A bare prompt is right both for a step taken and for a cancel.
TEST_P(Move, EndsOnTheRightCellWithTheRightWords)
{
    const MoveCase& c = GetParam();
    Map map = mapAt(c.row, c.column);
    Box rooms;
    ConsoleCapture console(c.input);
    map.movePC(rooms);

    std::string expected = kDirectionPrompt;
    if (c.outcome == Outcome::Refused) {
        expected += kRefused;
    } else if (c.outcome == Outcome::Walled) {
        expected += kWall;
    }
    EXPECT_EQ(console.output(), expected);
    EXPECT_EQ(map.get_pcPosX(), c.endRow);
    EXPECT_EQ(map.get_pcPosY(), c.endColumn);
    // Every Move saves where it began, whatever the answer.
    EXPECT_EQ(map.get_ptrX(), c.row);
    EXPECT_EQ(map.get_ptrY(), c.column);
}

// North adds one to the row and east adds one to the column, on rows 0 to 2 and columns 0 to 4.
// The Walled cases place walls at (0, 2), (1, 2) and (1, 4): from (2, 2), "s" would reach (1, 2),
// so the player ends on (2, 2) again.
INSTANTIATE_TEST_SUITE_P(
    Grid, Move,
    testing::Values(
        // From the start, in both cases.
        MoveCase{0, 0, "n", 1, 0, Outcome::Moved},
        MoveCase{0, 0, "N", 1, 0, Outcome::Moved},
        MoveCase{0, 0, "e", 0, 1, Outcome::Moved},
        MoveCase{0, 0, "E", 0, 1, Outcome::Moved},
        MoveCase{0, 0, "s", 0, 0, Outcome::Refused},
        MoveCase{0, 0, "w", 0, 0, Outcome::Refused},
        MoveCase{1, 0, "S", 0, 0, Outcome::Moved},
        MoveCase{0, 1, "W", 0, 0, Outcome::Moved},
        // Every edge.
        MoveCase{2, 0, "n", 2, 0, Outcome::Refused},
        MoveCase{2, 3, "N", 2, 3, Outcome::Refused},
        MoveCase{0, 3, "s", 0, 3, Outcome::Refused},
        MoveCase{0, 4, "S", 0, 4, Outcome::Refused},
        MoveCase{2, 4, "e", 2, 4, Outcome::Refused},
        MoveCase{0, 4, "E", 0, 4, Outcome::Refused},
        MoveCase{1, 0, "w", 1, 0, Outcome::Refused},
        MoveCase{2, 0, "W", 2, 0, Outcome::Refused},
        // Every way onto a wall sends the player back.
        MoveCase{0, 1, "e", 0, 1, Outcome::Walled},
        MoveCase{1, 1, "e", 1, 1, Outcome::Walled},
        MoveCase{2, 2, "s", 2, 2, Outcome::Walled},
        MoveCase{0, 3, "w", 0, 3, Outcome::Walled},
        MoveCase{1, 3, "w", 1, 3, Outcome::Walled},
        MoveCase{1, 3, "e", 1, 3, Outcome::Walled},
        MoveCase{2, 4, "s", 2, 4, Outcome::Walled},
        // Open cells next to walls.
        MoveCase{1, 3, "n", 2, 3, Outcome::Moved},
        MoveCase{0, 3, "e", 0, 4, Outcome::Moved},
        MoveCase{2, 2, "e", 2, 3, Outcome::Moved},
        // Cancel, and what is no direction at all.
        MoveCase{1, 3, "c", 1, 3, Outcome::Stayed},
        MoveCase{2, 1, "C", 2, 1, Outcome::Stayed},
        MoveCase{1, 0, "x", 1, 0, Outcome::Refused},
        MoveCase{1, 0, "5", 1, 0, Outcome::Refused},
        MoveCase{1, 0, "m", 1, 0, Outcome::Refused},
        MoveCase{1, 0, "q", 1, 0, Outcome::Refused},
        // Blanks and line ends are skipped; the end of input refuses.
        MoveCase{1, 0, " \n\t n", 2, 0, Outcome::Moved},
        MoveCase{1, 0, "", 1, 0, Outcome::Refused}));

// Move takes a single character and leaves even the line end, so keys typed ahead reach whatever
// reads next: of "nq\n" the "n" is used and "q\n" remains.
TEST(Move, LeavesTheRestOfTheLinePending)
{
    Map map = mapAt(0, 0);
    Box rooms;
    ConsoleCapture console("nq\n");
    map.movePC(rooms);
    EXPECT_EQ(console.pending(), "q\n");
}

// The numbers come from the arguments, not from the player's place: the map stays at (0, 0) while
// (2, 4) is printed. The last case covers a minus sign and a second digit.
TEST(PositionDisplay, WritesRowThenColumnInPlainDecimal)
{
    Map map = mapAt(0, 0);
    struct Case {
        std::int32_t row, column;
        const char* text;
    };
    for (Case c : {Case{0, 0, "(0, 0)\n"}, Case{2, 4, "(2, 4)\n"},
                   Case{-1, 10, "(-1, 10)\n"}}) {
        ConsoleCapture console;
        map.print_pcPos(c.row, c.column);
        EXPECT_EQ(console.output(), c.text);
    }
}

TEST(Look, FindsNothingOnAnEmptyCell)
{
    const std::pair<int, int> empty[] = {{0, 0}, {0, 1}, {1, 0},
                                         {1, 3}, {2, 1}, {2, 3}};
    for (auto [row, column] : empty) {
        Map map = mapAt(row, column);
        Box rooms;
        ConsoleCapture console;
        map.look(rooms);
        EXPECT_EQ(console.output(), "You find nothing.\n")
            << "(" << row << ", " << column << ")";
    }
}

// Searching backwards from position 0 can match only at the very start, so a result of 0 means
// that the output begins with the scene and nothing was printed ahead of it. The text after that
// opening is not compared.
TEST(Look, PlaysTheSceneOfTheCellWithNothingAround)
{
    Box rooms;
    {
        Map chest = mapAt(2, 0);
        ConsoleCapture console("b");
        chest.look(rooms);
        EXPECT_EQ(console.output().rfind(
                      "You see a chest sitting in the middle of the room.", 0),
                  0u);
    }
    {
        Map door = mapAt(2, 4);
        ConsoleCapture console("b");
        door.look(rooms);
        EXPECT_EQ(console.output().rfind(narration::kDoorIntroduction[0], 0),
                  0u);
    }
}

// Pointers to members let one loop body check the flags of every creature: dead is kept in the
// Box, encountered in the Map.
struct Creature {
    std::int32_t row, column;
    bool Box::*dead;
    bool Map::*encountered;
    Passage kill;
    Passage revisit;
};

const Creature kCreatures[] = {
    {1, 1, &Box::gobliiinDead, &Map::gobliiinEncountered,
     passage(narration::kGobliiinKill), passage(narration::kGobliiinRevisit)},
    {2, 2, &Box::minitaurDead, &Map::minitaurEncountered,
     passage(narration::kMinitaurKill), passage(narration::kMinitaurRevisit)},
    {0, 3, &Box::blackKnightDead, &Map::blackKnightEncountered,
     passage(narration::kBlackKnightKill),
     passage(narration::kBlackKnightRevisit)},
};

TEST(Ambush, FiresOnceWithItsSceneAnEmptyLineAndAPause)
{
    for (const Creature& creature : kCreatures) {
        Map map = mapAt(creature.row, creature.column);
        Box rooms;
        {
            // The inner scope ends this capture before the later one starts, so the kill scene
            // cannot show up in the second check.
            ConsoleCapture console;
            map.enemyCheck(rooms);
            EXPECT_EQ(console.output().rfind(passageText(creature.kill) +
                                                 "\n" + kPausePrompt + "\n",
                                             0),
                      0u);
        }
        EXPECT_TRUE(rooms.*creature.dead);
        EXPECT_TRUE(map.*creature.encountered);
        // Only this creature's flags.
        int encountered = map.gobliiinEncountered + map.minitaurEncountered +
                          map.blackKnightEncountered;
        // The bools add up as 0 or 1 each. With this creature's flag already known to be set, a
        // sum of 1 means that the other two are clear.
        EXPECT_EQ(encountered, 1);

        // Leaving and coming back fires nothing.
        map.pcPosX = 0;
        map.pcPosY = 0;
        map.enemyCheck(rooms);
        map.pcPosX = creature.row;
        map.pcPosY = creature.column;
        // Opened only after the visit to (0, 0), so the empty output asserted below speaks for the
        // return to the creature's cell alone.
        ConsoleCapture again;
        map.enemyCheck(rooms);
        EXPECT_EQ(again.output(), "");
    }
}

// Covers the twelve cells of the 3 by 5 grid that hold no creature, including the walls, which
// mapAt can place the player on although movePC turns him back.
TEST(Ambush, WritesNothingAwayFromTheCreatures)
{
    for (std::int32_t row = 0; row < 3; ++row) {
        for (std::int32_t column = 0; column < 5; ++column) {
            if ((row == 1 && column == 1) || (row == 2 && column == 2) ||
                (row == 0 && column == 3)) {
                continue;
            }
            Map map = mapAt(row, column);
            Box rooms;
            ConsoleCapture console;
            map.enemyCheck(rooms);
            EXPECT_EQ(console.output(), "");
            EXPECT_FALSE(map.gobliiinEncountered || map.minitaurEncountered ||
                         map.blackKnightEncountered);
        }
    }
}

// The ambush must run first, on the same Map and Box, as it sets the flags that the revisit
// follows. Comparing for equality leaves no room for a pause prompt after the passage.
TEST(Ambush, LookAfterwardsPlaysTheRevisitWithNoPauseOfItsOwn)
{
    for (const Creature& creature : kCreatures) {
        Map map = mapAt(creature.row, creature.column);
        Box rooms;
        {
            ConsoleCapture console;
            map.enemyCheck(rooms);
        }
        // Looking twice shows that the revisit is not used up by the first look.
        for (int visit = 0; visit < 2; ++visit) {
            ConsoleCapture console;
            map.look(rooms);
            EXPECT_EQ(console.output(), passageText(creature.revisit));
        }
    }
}

}  // namespace
