// A terminal's bytes as whole keys: what one press at a pause sends, be it
// a letter, a UTF-8 letter, an escape sequence or Alt and a key.  Pure:
// the bytes come from a source, so the decoding can be tested on tables.
#ifndef ESKERWYN_KEYS_H
#define ESKERWYN_KEYS_H

#include <cstdint>

namespace keys {

// What a source gives besides a byte (0 to 255).
constexpr int kNoByte = -1;       // none came within the straggle time
constexpr int kInputEnded = -2;   // the end of input
constexpr int kInputFailed = -3;  // the read failed

// The bytes of one key.  `next` waits for ever when `first` (the key's
// first byte), otherwise at most the time a key's bytes may straggle.
struct ByteSource {
    void* context;
    int (*next)(void* context, bool first);
};

enum class Key {
    Pressed,
    InputEnded,  // Ctrl-D, or the end of input itself
    Failed,
};

// Takes exactly one key's bytes from the source.
Key readKey(const ByteSource& source);

}  // namespace keys

#endif
