#include "keys.h"

namespace keys {

namespace {

constexpr int kEscape = 0x1b;
// Ctrl-D.  A terminal that stored Ctrl-Ds while it was reading lines
// hands them over as NUL bytes once a pause turns line reading off.
constexpr int kEndOfFile = 0x04;
constexpr int kStoredEndOfFile = 0x00;
constexpr int kLongestSequence = 32;

bool isUtf8Lead(int byte)
{
    return byte >= 0xc0 && byte <= 0xf7;
}

int more(const ByteSource& source)
{
    return source.next(source.context, false);
}

// The rest of a UTF-8 letter whose first byte was `lead`.
void takeUtf8Tail(const ByteSource& source, int lead)
{
    int tail = lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : 1;
    while (tail-- > 0) {
        const int byte = more(source);
        if (byte < 0 || (byte & 0xc0) != 0x80) {
            return;
        }
    }
}

// ESC [ ... final, ESC [ [ x (the Linux console's F1 to F5), ESC O x, or
// ESC and one other key (Alt and a key, a letter of several bytes too).
void takeEscapeSequence(const ByteSource& source)
{
    int byte = more(source);
    if (byte == '[') {
        byte = more(source);
        if (byte == '[') {
            more(source);
            return;
        }
        // Parameters and intermediates (0x20 to 0x3F) up to the final
        // byte; anything else, or too long a sequence, ends it too, so
        // that a stream of stray bytes cannot hold the pause.
        int length = 0;
        while (byte >= 0x20 && byte < 0x40 && ++length < kLongestSequence) {
            byte = more(source);
        }
    } else if (byte == 'O') {
        more(source);
    } else if (isUtf8Lead(byte)) {
        takeUtf8Tail(source, byte);
    }
}

}  // namespace

Key readKey(const ByteSource& source)
{
    const int first = source.next(source.context, true);
    if (first == kInputFailed) {
        return Key::Failed;
    }
    if (first == kInputEnded || first == kEndOfFile ||
        first == kStoredEndOfFile) {
        return Key::InputEnded;
    }
    if (first == kEscape) {
        takeEscapeSequence(source);
    } else if (isUtf8Lead(first)) {
        takeUtf8Tail(source, first);
    }
    return Key::Pressed;
}

}  // namespace keys
