#include "keys.h"

namespace keys {

namespace {

constexpr unsigned char kEscape = 0x1b;
// A terminal that stored a Ctrl-D while it was reading lines may hand it
// over as a NUL byte once a pause turns line reading off.
constexpr unsigned char kStoredEndOfFile = 0x00;

bool isContinuation(unsigned char byte)
{
    return (byte & 0xc0) == 0x80;
}

// How many bytes a UTF-8 letter that starts with `lead` has; 0 for a byte
// that starts none (a continuation byte, or one no valid letter uses:
// 0xC0, 0xC1 and 0xF5 to 0xFF).
std::int32_t utf8Length(unsigned char lead)
{
    if (lead >= 0xc2 && lead <= 0xdf) {
        return 2;
    }
    if (lead >= 0xe0 && lead <= 0xef) {
        return 3;
    }
    if (lead >= 0xf0 && lead <= 0xf4) {
        return 4;
    }
    return 0;
}

// Whether `byte` may follow `lead` as its second byte: no overlong form,
// no surrogate and nothing past U+10FFFF.
bool validSecond(unsigned char lead, unsigned char byte)
{
    const unsigned char low = lead == 0xe0 ? 0xa0 : lead == 0xf0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xed   ? 0x9f
                               : lead == 0xf4 ? 0x8f
                                              : 0xbf;
    return byte >= low && byte <= high;
}

Key pressed(std::int32_t length)
{
    return Key{Kind::Pressed, length};
}

// A UTF-8 letter from `at`: the whole letter, or its longest valid start,
// a bad byte being a key by itself; the byte that broke it stays.
Key utf8Letter(const unsigned char* bytes, std::int32_t size, std::int32_t at,
               bool complete)
{
    const std::int32_t length = utf8Length(bytes[at]);
    if (length == 0) {
        return pressed(at + 1);
    }
    std::int32_t end = at + 1;
    while (end < at + length) {
        if (end == size) {
            return complete ? pressed(end) : Key{Kind::Incomplete, end};
        }
        const bool fits = end == at + 1 ? validSecond(bytes[at], bytes[end])
                                        : isContinuation(bytes[end]);
        if (!fits) {
            return pressed(end);
        }
        ++end;
    }
    return pressed(end);
}

// ESC [ parameters final, ESC [ [ x (the Linux console's F1 to F5), ESC O
// x, or ESC and one other key (Alt and a key, a letter of several bytes
// too); an ESC before anything else is a key by itself.
Key escapeSequence(const unsigned char* bytes, std::int32_t size,
                   bool complete)
{
    const Key cut = complete ? pressed(size) : Key{Kind::Incomplete, size};
    if (size == 1) {
        return cut;
    }
    const unsigned char second = bytes[1];
    if (second == 'O') {
        return size >= 3 ? pressed(3) : cut;
    }
    if (second != '[') {
        if (utf8Length(second) > 0) {
            return utf8Letter(bytes, size, 1, complete);
        }
        return second >= 0x20 && second < 0x7f ? pressed(2) : pressed(1);
    }
    if (size >= 3 && bytes[2] == '[') {
        return size >= 4 ? pressed(4) : cut;
    }
    // Parameters and intermediates (0x20 to 0x3F) up to a final byte
    // (0x40 to 0x7E); any other byte ends the sequence and stays.
    for (std::int32_t at = 2; at < size; ++at) {
        const unsigned char byte = bytes[at];
        if (at + 1 == kLongestKey || (byte >= 0x40 && byte < 0x7f)) {
            return pressed(at + 1);
        }
        if (byte < 0x20 || byte >= 0x7f) {
            return pressed(at);
        }
    }
    return cut;
}

}  // namespace

Key decode(const unsigned char* bytes, std::int32_t size, bool complete)
{
    if (size > kLongestKey) {
        size = kLongestKey;
    }
    if (size <= 0) {
        return Key{complete ? Kind::InputEnded : Kind::Incomplete, 0};
    }
    const unsigned char first = bytes[0];
    if (first == kEndOfFile || first == kStoredEndOfFile) {
        return Key{Kind::InputEnded, 1};
    }
    if (first == kEscape) {
        return escapeSequence(bytes, size, complete);
    }
    if (first >= 0x80) {
        return utf8Letter(bytes, size, 0, complete);
    }
    return pressed(1);
}

}  // namespace keys
