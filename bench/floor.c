/* The floor the game is measured against: a C program that makes exactly
 * the game's writes, replayed from a trace the game's own console recorded
 * (each write a 4-byte little-endian length, then its bytes). */
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    int fd;
    struct stat info;
    unsigned char *trace;
    size_t size = 0;
    size_t at = 0;

    if (argc != 2 || (fd = open(argv[1], O_RDONLY)) < 0 ||
        fstat(fd, &info) != 0) {
        fprintf(stderr, "usage: floor TRACE\n");
        return 2;
    }
    trace = malloc((size_t)info.st_size + 1);
    while (trace != NULL && size < (size_t)info.st_size) {
        ssize_t got = read(fd, trace + size, (size_t)info.st_size - size);
        if (got <= 0) {
            return 1;
        }
        size += (size_t)got;
    }
    while (at + 4 <= size) {
        uint32_t length = (uint32_t)trace[at] | (uint32_t)trace[at + 1] << 8 |
                          (uint32_t)trace[at + 2] << 16 |
                          (uint32_t)trace[at + 3] << 24;
        at += 4;
        if (write(1, trace + at, length) != (ssize_t)length) {
            return 1;
        }
        at += length;
    }
    return 0;
}
