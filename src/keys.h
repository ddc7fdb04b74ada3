// A terminal's bytes as whole keys: what one press at a pause sends, be it
// a letter, a UTF-8 letter, an escape sequence or Alt and a key.  Pure:
// the caller gathers the bytes, this says how many of them are the first
// key, so the decoding can be tested on tables and what a key did not use
// stays for whatever reads next.
#ifndef ESKERWYN_KEYS_H
#define ESKERWYN_KEYS_H

#include <cstdint>

namespace keys {

// Ctrl-D, the end of input, as a terminal hands it over as a byte.
constexpr unsigned char kEndOfFile = 0x04;

// The longest key taken whole; a longer escape sequence is cut there, so
// that a stream of stray bytes cannot hold a pause.
constexpr std::int32_t kLongestKey = 32;

enum class Kind {
    Pressed,
    InputEnded,  // Ctrl-D, or a Ctrl-D the terminal stored as a NUL
    Incomplete,  // the bytes so far may begin a longer key: wait for more
};

struct Key {
    Kind kind;
    std::int32_t length;  // the key's bytes, from the first
};

// The first key of `bytes`.  `complete` says that no more bytes will come
// in time: a key cut short is then taken as it stands.  Never Incomplete
// when `complete`, and never longer than kLongestKey or `size`.
Key decode(const unsigned char* bytes, std::int32_t size, bool complete);

}  // namespace keys

#endif
