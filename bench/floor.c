/* The floor the game is measured against: a C program that makes exactly
 * the game's writes and nothing else.  The writes are the ones the game's
 * own console recorded (each a 4-byte little-endian length, then its
 * bytes), built into the program by trace.S: no file to read, no stdio,
 * no heap. */
#include <stdint.h>
#include <unistd.h>

extern const unsigned char floor_trace[];
extern const unsigned char floor_trace_end[];

int main(void)
{
    const unsigned char *at = floor_trace;
    while (at + 4 <= floor_trace_end) {
        const uint32_t length = (uint32_t)at[0] | (uint32_t)at[1] << 8 |
                                (uint32_t)at[2] << 16 | (uint32_t)at[3] << 24;
        const unsigned char *data = at + 4;
        size_t left = length;
        while (left > 0) {
            const ssize_t done = write(1, data, left);
            if (done <= 0) {
                return 1;
            }
            data += done;
            left -= (size_t)done;
        }
        at += 4 + length;
    }
    return 0;
}
