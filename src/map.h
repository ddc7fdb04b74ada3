// The labyrinth: 3 rows (0 south to 2 north) by 5 columns (0 west to 4
// east), the player's place in it and the creatures' ambushes.
#ifndef ESKERWYN_MAP_H
#define ESKERWYN_MAP_H

#include <cstdint>

class Box;
class Map;

// What one cell of the labyrinth is: a wall, the scene Look plays there
// (none: nothing is found), the flag of the creature's ambush that fires
// the first time a turn begins there (none: no creature), and whether it
// is the throne room, whose finale ends the game.
struct Cell {
    bool wall;
    void (Box::*scene)();
    bool Map::*ambush;
    bool throne;
};

// The labyrinth's size: rows 0 (south) to 2 (north), columns 0 (west) to
// 4 (east).
constexpr std::int32_t kRows = 3;
constexpr std::int32_t kColumns = 5;

// The cell at (row, column), which must lie inside the labyrinth.
const Cell& cellAt(std::int32_t row, std::int32_t column);

// A plain record: its start state comes from gameStart, not a constructor.
class Map {
public:
    void gameStart();

    std::int32_t get_pcPosX() const;
    std::int32_t get_pcPosY() const;
    std::int32_t get_ptrX() const;
    std::int32_t get_ptrY() const;

    // "(row, column)" and the line end.
    void print_pcPos(std::int32_t row, std::int32_t column);
    void ptr(std::int32_t* first, std::int32_t* second,
             std::int32_t firstValue, std::int32_t secondValue);

    // The Move action: one step at most, never onto a wall.
    void movePC(Box& rooms);
    void wallCheck();
    void pcWall();

    // The player's cell.
    const Cell& here() const;

    // The scene of the player's cell, or that there is nothing.
    void look(Box& rooms);
    // A creature springs on the player the first time a turn begins on its
    // cell.
    void enemyCheck(Box& rooms);

    std::int32_t pcPosX;
    std::int32_t pcPosY;
    std::int32_t ptrX;
    std::int32_t ptrY;
    bool gobliiinEncountered;
    bool minitaurEncountered;
    bool blackKnightEncountered;
};

#endif
