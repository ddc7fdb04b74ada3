// What the player typed at a terminal before the game asked for it, in
// order, with whether the terminal echoed each byte.  Pure: the terminal
// reads into it, keys and lines are taken out of it, and tables test it.
#ifndef ESKERWYN_TYPEAHEAD_H
#define ESKERWYN_TYPEAHEAD_H

#include <cstdint>

class TypeAhead {
public:
    static constexpr std::int32_t kSize = 4096;

    bool empty() const { return at_ == end_; }
    // Where the next bytes read go, and how many fit; then added().
    unsigned char* space();
    std::int32_t room();
    void added(std::int32_t count, bool echoed);

    // The end of input came after the bytes kept.
    bool ended() const { return ended_; }
    // The end of input comes before any key: nothing kept but it, or a
    // Ctrl-D first.
    bool endComesFirst() const;
    void setEnded(bool ended) { ended_ = ended; }

    // The next byte and whether it was echoed; -1 when there is none.
    int take(bool& echoed);
    // Bytes taken and not used go back before the others.
    void giveBack(const unsigned char* bytes, const bool* echoed,
                  std::int32_t count);

    struct Line {
        std::int32_t size;
        // The bytes of it the terminal did not echo, as it echoes them.
        std::int32_t echoSize;
    };
    // The bytes up to and with the first line end, into `buffer`; a
    // Ctrl-D among them ends the input there, and what followed it was
    // typed after the end and is dropped.  `echo` holds 2 * size bytes.
    Line takeLine(char* buffer, std::int32_t size, char* echo);

private:
    unsigned char bytes_[kSize]{};
    bool echoed_[kSize]{};
    std::int32_t at_ = 0;
    std::int32_t end_ = 0;
    bool ended_ = false;
};

#endif
