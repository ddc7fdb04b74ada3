// The keyboard of a terminal, for the POSIX platform: keys at a pause,
// lines at a prompt, and what was typed ahead of either.
#ifndef ESKERWYN_KEYBOARD_H
#define ESKERWYN_KEYBOARD_H

#include "platform.h"
#include "typeahead.h"

#include <cstdint>

namespace posix {

class Keyboard {
public:
    void expectKey(bool ownPrompt);
    platform::KeyWait waitForKey(bool ownPrompt);
    bool typedAhead();
    std::int32_t readLine(char* buffer, std::int32_t size);

private:
    // Takes the lines the player has finished typing while the terminal
    // still reads lines: a Ctrl-D among them is then still the end of
    // input, where turning line reading off would make it nothing.
    void takeTyped(bool echoed);
    // Until input is there or the time is up (negative: no limit): 1, 0
    // when it is up, kContinued after a stop, kInputFailed.
    int awaitInput(int timeoutMs);
    // One byte of a key: the typed-ahead ones first, then the terminal's
    // within the time.  kNoByte when none came in time, kInputEnded,
    // kInputFailed or kContinued.
    int nextKeyByte(int timeoutMs, bool& echoed);

    TypeAhead ahead_;
};

// The one keyboard, made at its first use.
Keyboard& keyboard();

}  // namespace posix

#endif
