/* Times a game and its floor in turns, pinned to one processor: PAIRS
 * pairs of runs, each with standard input from INPUT and standard output
 * into a pipe that is drained, the game first in one pair and the floor
 * first in the next.  Prints "median_ratio game_ns floor_ns": the median
 * of the pairs' game / floor wall times, and the median times.  (Peak
 * memory is peak.c's: a child's rusage counts this program's pages too.)
 * Usage: measure PAIRS INPUT GAME FLOOR */
#define _GNU_SOURCE
#include <fcntl.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { kMostPairs = 99 };

static long long now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static int compare(const void *a, const void *b)
{
    const double x = *(const double *)a;
    const double y = *(const double *)b;
    return x < y ? -1 : x > y;
}

static double median(double *values, int count)
{
    qsort(values, (size_t)count, sizeof values[0], compare);
    return values[count / 2];
}

/* One run: its wall time in nanoseconds. */
static long long run(const char *input, char *program)
{
    static char sink[1 << 16];
    char *argv[] = {program, NULL};
    long long start;
    int out[2];
    int status;
    pid_t pid;

    if (pipe(out) != 0) {
        exit(1);
    }
    start = now();
    pid = fork();
    if (pid == 0) {
        int in = open(input, O_RDONLY);
        if (in < 0) {
            _exit(127);
        }
        dup2(in, 0);
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        execv(program, argv);
        _exit(127);
    }
    close(out[1]);
    while (read(out[0], sink, sizeof sink) > 0) {
    }
    close(out[0]);
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        fprintf(stderr, "measure: %s failed\n", program);
        exit(1);
    }
    return now() - start;
}

int main(int argc, char **argv)
{
    double ratios[kMostPairs];
    double gameTimes[kMostPairs];
    double floorTimes[kMostPairs];
    cpu_set_t one;
    int pairs;
    int i;

    if (argc != 5 || (pairs = atoi(argv[1])) < 1 || pairs > kMostPairs) {
        fprintf(stderr, "usage: measure PAIRS INPUT GAME FLOOR\n");
        return 2;
    }
    /* Both run on the processor this started on, and nowhere else. */
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0) {
        perror("measure: sched_setaffinity");
        return 1;
    }
    for (i = 0; i < pairs; ++i) {
        long long game;
        long long floor;
        if (i % 2 == 0) {
            game = run(argv[2], argv[3]);
            floor = run(argv[2], argv[4]);
        } else {
            floor = run(argv[2], argv[4]);
            game = run(argv[2], argv[3]);
        }
        ratios[i] = (double)game / (double)floor;
        gameTimes[i] = (double)game;
        floorTimes[i] = (double)floor;
    }
    printf("%.4f %.0f %.0f\n", median(ratios, pairs),
           median(gameTimes, pairs), median(floorTimes, pairs));
    return 0;
}
