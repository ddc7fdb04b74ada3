#include "layout.h"

#include <cstring>

namespace layout {

namespace {

bool isBlankOrEnd(char c)
{
    return c == ' ' || c == '\n';
}

// A word of dots and stops alone ("." in ". . .") is never put at the
// start of a row: it goes with the word before it.
bool isStops(const char* word, const char* end)
{
    for (; word < end; ++word) {
        if (std::strchr(".,;:!?", *word) == nullptr) {
            return false;
        }
    }
    return true;
}

bool isAlphanumeric(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           (c >= '0' && c <= '9');
}

// Where the word ending at `end` ends with the words of stops that come
// along with it ("continue . . .").
std::int32_t unitEnd(const char* text, std::int32_t size, std::int32_t end)
{
    while (true) {
        std::int32_t next = end;
        while (next < size && text[next] == ' ') {
            ++next;
        }
        std::int32_t stop = next;
        while (stop < size && !isBlankOrEnd(text[stop])) {
            ++stop;
        }
        if (next == end || stop == next ||
            !isStops(text + next, text + stop)) {
            return end;
        }
        end = stop;
    }
}

// A word of '=' alone: a banner's rule.
bool isRule(const char* word, const char* end)
{
    for (; word < end; ++word) {
        if (*word != '=') {
            return false;
        }
    }
    return true;
}

// One call of lay: the text, the window, the cursor and what is written.
class Layer {
public:
    Layer(const char* text, std::int32_t size, std::int32_t from,
          Window window, Cursor& cursor, char* out)
        : text_(text),
          size_(size),
          from_(from),
          width_(window.columns),
          rows_(window.rows),
          cursor_(cursor),
          out_(out),
          rowStartColumn_(cursor.column),
          rowStartIn_(from),
          canHoldBack_(!cursor.rowOpen)
    {
    }

    Laid run();

private:
    // Ends the cursor's row, the next one starting at text_[resumeAt];
    // false when the window is full first.
    bool endRow(std::int32_t resumeAt);
    void put(char c);
    // The end of the word at `at`, without what follows it.
    std::int32_t wordEnd(std::int32_t at) const;
    // Decides where the word at `at` goes: on this row, on the next, or
    // broken inside.  False when the window is full first.
    bool startWord(std::int32_t at);
    // Where a word too long for the rest of the row may break so that its
    // first part fits `room`: after a "/", or a "." before a letter or a
    // digit; 0 where it cannot.
    std::int32_t breakInside(std::int32_t at, std::int32_t end,
                             std::int32_t room) const;
    bool layCharacter(std::int32_t at);

    const char* text_;
    std::int32_t size_;
    std::int32_t from_;
    std::int32_t width_;
    std::int32_t rows_;
    Cursor& cursor_;
    char* out_;
    std::int32_t written_ = 0;

    // Where the cursor's row began, in the output and in the text, and
    // whether it may still be held back for the next window.
    std::int32_t rowStartOut_ = 0;
    std::int32_t rowStartColumn_;
    std::int32_t rowStartIn_;
    bool canHoldBack_;

    // A row end before this character of a word broken inside.
    std::int32_t breakAt_ = -1;
    // The characters of a rule that do not fit the row.
    std::int32_t dropFrom_ = -1;
    std::int32_t dropTo_ = -1;
};

void Layer::put(char c)
{
    out_[written_++] = c;
}

bool Layer::endRow(std::int32_t resumeAt)
{
    if (rows_ > 0 && canHoldBack_ && cursor_.rowsShown >= rows_ - 1) {
        written_ = rowStartOut_;
        cursor_.column = rowStartColumn_;
        return false;
    }
    put('\n');
    ++cursor_.rowsShown;
    cursor_.rowOpen = false;
    cursor_.column = 0;
    rowStartOut_ = written_;
    rowStartColumn_ = 0;
    rowStartIn_ = resumeAt;
    canHoldBack_ = true;
    return true;
}

std::int32_t Layer::wordEnd(std::int32_t at) const
{
    while (at < size_ && !isBlankOrEnd(text_[at])) {
        ++at;
    }
    return at;
}

std::int32_t Layer::breakInside(std::int32_t at, std::int32_t end,
                                std::int32_t room) const
{
    std::int32_t last = 0;
    for (std::int32_t i = at; i + 1 < end && i - at < room; ++i) {
        if (text_[i] == '/' ||
            (text_[i] == '.' && isAlphanumeric(text_[i + 1]))) {
            last = i + 1;
        }
    }
    return last;
}

bool Layer::startWord(std::int32_t at)
{
    const std::int32_t word = wordEnd(at);
    const std::int32_t end = unitEnd(text_, size_, word);
    std::int32_t needed = end - at;
    // A prompt's last word keeps its blanks, and a column for the answer.
    std::int32_t blanks = end;
    while (blanks < size_ && text_[blanks] == ' ') {
        ++blanks;
    }
    if (blanks == size_ && blanks > end) {
        needed += blanks - end + 1;
    }
    const std::int32_t room = width_ - cursor_.column;
    if (needed <= room) {
        return true;
    }
    if (isRule(text_ + at, text_ + word)) {
        // A rule is never wider than the row.
        if (cursor_.column > 0 && !endRow(at)) {
            return false;
        }
        dropFrom_ = at + width_;
        dropTo_ = word;
        return true;
    }
    // A word longer than a row, or one that would leave a short stub of
    // a row behind, breaks inside where it can; one longer than a row with
    // nowhere to break starts where it is and is cut at the edge.
    const bool longer = word - at > width_;
    if (longer || cursor_.column < width_ / 2) {
        const std::int32_t inside = breakInside(at, word, room);
        if (inside > 0) {
            breakAt_ = inside;
            return true;
        }
    }
    return longer || cursor_.column == 0 || endRow(at);
}

bool Layer::layCharacter(std::int32_t at)
{
    const char c = text_[at];
    if (c == '\n') {
        return endRow(at + 1);
    }
    if (c == '\f') {
        put(c);
        return true;
    }
    if (width_ <= 0) {
        put(c);
        ++cursor_.column;
        return true;
    }
    if (c == ' ') {
        // A blank past the edge would only start the next row.
        if (cursor_.column < width_) {
            put(c);
            ++cursor_.column;
        }
        return true;
    }
    if (at == breakAt_) {
        breakAt_ = -1;
        if (!endRow(at) || !startWord(at)) {
            return false;
        }
    } else if (at == from_ || isBlankOrEnd(text_[at - 1])) {
        if (!startWord(at)) {
            return false;
        }
    }
    if (at >= dropFrom_ && at < dropTo_) {
        return true;
    }
    // A word longer than the row, with nowhere to break.
    if (cursor_.column >= width_ && !endRow(at)) {
        return false;
    }
    put(c);
    ++cursor_.column;
    return true;
}

Laid Layer::run()
{
    for (std::int32_t at = from_; at < size_; ++at) {
        if (!layCharacter(at)) {
            return Laid{rowStartIn_ - from_, written_, true};
        }
    }
    for (std::int32_t i = rowStartOut_; i < written_; ++i) {
        if (out_[i] != '\f') {
            cursor_.rowOpen = true;
        }
    }
    return Laid{size_ - from_, written_, false};
}

}  // namespace

Laid lay(const char* text, std::int32_t size, std::int32_t from, Window window,
         Cursor& cursor, char* out)
{
    return Layer(text, size, from, window, cursor, out).run();
}

}  // namespace layout
