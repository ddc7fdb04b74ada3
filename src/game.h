// The whole game, from the title screen to the last clear.
#ifndef ESKERWYN_GAME_H
#define ESKERWYN_GAME_H

// Plays one game on standard input and output; the exit status, always 0.
int playGame();

#endif
