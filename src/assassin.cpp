/*
 * Holds one flag that starts false and that sneaking sets.
 */
#include "assassin.h"

#include "print.h"

Assassin::Assassin()
    : sneaking(false)
{
}

void Assassin::sneak()
{
    printLine("Sneaking...");
    sneaking = true;
}

bool Assassin::get_sneak() const
{
    return sneaking;
}
