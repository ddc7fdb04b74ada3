// The pause and the clear that end every screen.  The game was written for
// a console whose command interpreter had "pause" and "CLS"; this layer
// stands in for them, one implementation per system.
#ifndef ESKERWYN_PLATFORM_H
#define ESKERWYN_PLATFORM_H

namespace platform {

// Shows the press-any-key prompt and, at a terminal, waits for one key
// without echo and without Enter; then ends the line.  Characters the game
// already holds from standard input stay pending.  Off a terminal there is
// no key to wait for.
void pauseForKey();

// Empties the window and puts the cursor top left; off a terminal it marks
// the end of the screen instead.
void clearScreen();

}  // namespace platform

#endif
