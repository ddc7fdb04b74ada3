// The whole game, from the title screen to the last clear.
#ifndef ESKERWYN_GAME_H
#define ESKERWYN_GAME_H

// Plays one game on standard input and output.  The exit status: 0, or 1
// when a read or a write failed.
int playGame();

#endif
