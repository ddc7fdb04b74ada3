#include "map.h"

#include "box.h"
#include "console.h"

namespace {

bool isAt(const Map& map, std::int32_t row, std::int32_t column)
{
    return map.pcPosX == row && map.pcPosY == column;
}

void closeAmbush()
{
    endLine();
    screenBreak();
}

}  // namespace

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
    ptr(&ptrX, &ptrY, pcPosX, pcPosY);
    print("Which way do you go?  (N)orth  (S)outh  (E)ast  (W)est  or  "
          "(C)ancel:  ");
    char direction = readChoice();
    if ((direction == 'n' || direction == 'N') && pcPosX >= 0 && pcPosX <= 1) {
        ++pcPosX;
    } else if ((direction == 's' || direction == 'S') && pcPosX >= 1 &&
               pcPosX <= 2) {
        --pcPosX;
    } else if ((direction == 'e' || direction == 'E') && pcPosY >= 0 &&
               pcPosY <= 3) {
        ++pcPosY;
    } else if ((direction == 'w' || direction == 'W') && pcPosY >= 1 &&
               pcPosY <= 4) {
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
    if (isAt(*this, 0, 2) || isAt(*this, 1, 2) || isAt(*this, 1, 4)) {
        pcWall();
    }
}

void Map::pcWall()
{
    endLine();
    printLine("There is a stone wall ahead of you.  Unless you have magic "
              "powers that ");
    printLine("I don't know about, you cannot pass through here.");
    pcPosX = ptrX;
    pcPosY = ptrY;
}

void Map::look(Box& rooms)
{
    if (isAt(*this, 2, 0)) {
        rooms.key();
    } else if (isAt(*this, 2, 4)) {
        rooms.damsel();
    } else if (isAt(*this, 1, 1)) {
        rooms.gobliiin();
    } else if (isAt(*this, 2, 2)) {
        rooms.minitaur();
    } else if (isAt(*this, 0, 3)) {
        rooms.blackKnight();
    } else {
        printLine("You find nothing.");
    }
}

void Map::enemyCheck(Box& rooms)
{
    if (isAt(*this, 1, 1) && !gobliiinEncountered) {
        rooms.gobliiin();
        gobliiinEncountered = true;
        closeAmbush();
    } else if (isAt(*this, 2, 2) && !minitaurEncountered) {
        rooms.minitaur();
        minitaurEncountered = true;
        closeAmbush();
    } else if (isAt(*this, 0, 3) && !blackKnightEncountered) {
        rooms.blackKnight();
        blackKnightEncountered = true;
        closeAmbush();
    }
}
