/*
 * Holds the labyrinth as a constant table and moves the player through it. Position is a row and a
 * column indexing that table, and each cell carries pointers to the Box scene it plays and to the
 * Map flag that records its ambush. A turn runs enemyCheck on the current cell, then perhaps
 * movePC or look; movePC saves the old position first so that a wall can send the player back.
 */
#include "map.h"

#include "box.h"
#include "narration.h"
#include "print.h"

namespace {

// The kinds of cell: what is in it, and how it is met.
constexpr Cell kOpen{false, nullptr, nullptr, false};
constexpr Cell kWall{true, nullptr, nullptr, false};
constexpr Cell kChest{false, &Box::key, nullptr, false};
constexpr Cell kDoor{false, &Box::damsel, nullptr, false};
constexpr Cell kGoblin{false, &Box::gobliiin, &Map::gobliiinEncountered,
                       false};
// Stands in the only gap between the western and eastern columns, so the way to the throne passes
// through it.
constexpr Cell kMinotaur{false, &Box::minitaur, &Map::minitaurEncountered,
                         false};
constexpr Cell kBlackKnight{false, &Box::blackKnight,
                            &Map::blackKnightEncountered, false};
constexpr Cell kThrone{false, nullptr, nullptr, true};

// The labyrinth, by rows from the south (the player starts in its west
// corner); in each row the columns from the west.
constexpr Cell kLabyrinth[kRows][kColumns] = {
    {kOpen, kOpen, kWall, kBlackKnight, kThrone},
    {kOpen, kGoblin, kWall, kOpen, kWall},
    {kChest, kOpen, kMinotaur, kOpen, kDoor},
};

void closeAmbush()
{
    endLine();
    screenBreak();
}

}  // namespace

// Does no range check: the limits in movePC keep both indexes inside the table.
const Cell& cellAt(std::int32_t row, std::int32_t column)
{
    return kLabyrinth[row][column];
}

void Map::gameStart()
{
    pcPosX = 0;
    pcPosY = 0;
    ptrX = 0;
    ptrY = 0;
    gobliiinEncountered = false;
    minitaurEncountered = false;
    blackKnightEncountered = false;
}

std::int32_t Map::get_pcPosX() const
{
    return pcPosX;
}

std::int32_t Map::get_pcPosY() const
{
    return pcPosY;
}

std::int32_t Map::get_ptrX() const
{
    return ptrX;
}

std::int32_t Map::get_ptrY() const
{
    return ptrY;
}

void Map::print_pcPos(std::int32_t row, std::int32_t column)
{
    print("(");
    print(row);
    print(", ");
    print(column);
    print(")");
    endLine();
}

void Map::ptr(std::int32_t* first, std::int32_t* second,
              std::int32_t firstValue, std::int32_t secondValue)
{
    *first = firstValue;
    *second = secondValue;
}

void Map::movePC(Box& /*rooms*/)
{
    // Must come before the step, since pcWall restores from it: east from (0, 1) lands on the wall
    // at (0, 2) and returns to (0, 1).
    ptr(&ptrX, &ptrY, pcPosX, pcPosY);
    print("Which way do you go?  (N)orth  (S)outh  (E)ast  (W)est  or  "
          "(C)ancel:  ");
    char direction = readChoice();
    // Starting at kRows - 2 at most, a step north ends no further than the last row.
    if ((direction == 'n' || direction == 'N') && pcPosX >= 0 &&
        pcPosX <= kRows - 2) {
        ++pcPosX;
    } else if ((direction == 's' || direction == 'S') && pcPosX >= 1 &&
               pcPosX <= kRows - 1) {
        --pcPosX;
    } else if ((direction == 'e' || direction == 'E') && pcPosY >= 0 &&
               pcPosY <= kColumns - 2) {
        ++pcPosY;
    } else if ((direction == 'w' || direction == 'W') && pcPosY >= 1 &&
               pcPosY <= kColumns - 1) {
        --pcPosY;
    } else if (direction == 'c' || direction == 'C') {
        // Cancel: stay put.
    } else {
        endLine();
        printLine("You cannot move any further in that direction.");
    }
    wallCheck();
}

void Map::wallCheck()
{
    if (here().wall) {
        pcWall();
    }
}

void Map::pcWall()
{
    endLine();
    printPassage(passage(narration::kStoneWall));
    pcPosX = ptrX;
    pcPosY = ptrY;
}

const Cell& Map::here() const
{
    return cellAt(get_pcPosX(), get_pcPosY());
}

void Map::look(Box& rooms)
{
    const Cell& cell = here();
    // Ignores the ambush flags, so a scene already met plays again.
    if (cell.scene != nullptr) {
        (rooms.*cell.scene)();
    } else {
        printLine("You find nothing.");
    }
}

void Map::enemyCheck(Box& rooms)
{
    const Cell& cell = here();
    // The scene is called untested, so a cell with an ambush flag must have a scene too.
    if (cell.ambush != nullptr && !(this->*cell.ambush)) {
        (rooms.*cell.scene)();
        this->*cell.ambush = true;
        closeAmbush();
    }
}
