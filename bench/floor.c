/* The floor the game is measured against: a C program that makes exactly
 * the game's writes and nothing else, as a table walked in order.  The
 * bytes the game's own console recorded are built in by trace.S, their
 * lengths by the table the recorder wrote (LENGTHS): nothing to decode, no
 * file to read, no stdio, no heap. */
#include <stddef.h>
#include <unistd.h>

#include LENGTHS

extern const char floor_trace[];

int main(void)
{
    const char *at = floor_trace;
    for (size_t i = 0; i < sizeof floor_lengths / sizeof floor_lengths[0];
         ++i) {
        if (write(1, at, floor_lengths[i]) != (ssize_t)floor_lengths[i]) {
            return 1;
        }
        at += floor_lengths[i];
    }
    return 0;
}
