/*
 * Keeps the unread bytes from at_ up to end_, with the echo flag of each at the same index of a
 * second array, so both must move together. New bytes go in after end_ and count once added() is
 * told; take() and takeLine() move at_ forward, giveBack() moves it back.
 */
#include "typeahead.h"

#include "keys.h"

#include <cstring>

unsigned char* TypeAhead::space()
{
    if (at_ == end_) {
        at_ = end_ = 0;
    }
    return bytes_ + end_;
}

std::int32_t TypeAhead::room()
{
    space();
    return kSize - end_;
}

void TypeAhead::added(std::int32_t count, bool echoed)
{
    // The count must not exceed what room() gave, as nothing here checks it.
    for (std::int32_t i = 0; i < count; ++i) {
        echoed_[end_ + i] = echoed;
    }
    end_ += count;
}

bool TypeAhead::endComesFirst() const
{
    if (at_ == end_) {
        return ended_;
    }
    const keys::Key first = keys::decode(bytes_ + at_, end_ - at_, true);
    return first.kind == keys::Kind::InputEnded;
}

int TypeAhead::take(bool& echoed)
{
    if (at_ == end_) {
        return -1;
    }
    echoed = echoed_[at_];
    return bytes_[at_++];
}

void TypeAhead::giveBack(const unsigned char* bytes, const bool* echoed,
                         std::int32_t count)
{
    if (count <= 0) {
        return;
    }
    // With at_ 1, end_ 5 and count 3, the four kept bytes move up to index 3, and at_ then drops
    // to 0. Kept and returned bytes together must fit in kSize.
    if (at_ < count) {
        const std::int32_t keep = end_ - at_;
        std::memmove(bytes_ + count, bytes_ + at_,
                     static_cast<std::size_t>(keep));
        std::memmove(echoed_ + count, echoed_ + at_,
                     static_cast<std::size_t>(keep));
        at_ = count;
        end_ = count + keep;
    }
    at_ -= count;
    std::memcpy(bytes_ + at_, bytes, static_cast<std::size_t>(count));
    std::memcpy(echoed_ + at_, echoed, static_cast<std::size_t>(count));
}

TypeAhead::Line TypeAhead::takeLine(char* buffer, std::int32_t size,
                                    char* echo)
{
    Line line{0, 0};
    while (line.size < size && at_ < end_) {
        const unsigned char byte = bytes_[at_];
        // A Ctrl-D typed while a pause had line reading off.
        if (byte == keys::kEndOfFile) {
            // The bytes already copied are still returned, as a line without its line end.
            at_ = end_ = 0;
            ended_ = true;
            break;
        }
        buffer[line.size++] = static_cast<char>(byte);
        if (!echoed_[at_]) {
            // A control byte shows as a caret and a letter, as a terminal
            // that echoes control characters shows it.
            if (byte < 0x20 && byte != '\n' && byte != '\t') {
                // Byte 0x01 shows as ^A, since 0x01 + 0x40 is 0x41.
                echo[line.echoSize++] = '^';
                echo[line.echoSize++] = static_cast<char>(byte + 0x40);
            } else if (byte == 0x7f) {
                echo[line.echoSize++] = '^';
                echo[line.echoSize++] = '?';
            } else {
                echo[line.echoSize++] = static_cast<char>(byte);
            }
        }
        ++at_;
        if (byte == '\n') {
            break;
        }
    }
    return line;
}
