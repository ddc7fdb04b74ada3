// The whole game, from the title screen to the last clear.
#ifndef ESKERWYN_GAME_H
#define ESKERWYN_GAME_H

// Plays one game on the current console (print.h).  The exit status:
// 0, or 1 when a read or a write failed.
int playGame();

#endif
