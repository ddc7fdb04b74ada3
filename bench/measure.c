/* Times a game and its floor in turns, pinned to one processor: PAIRS
 * pairs of runs, each with standard input from INPUT and standard output
 * into a pipe that is drained, the game first in one pair and the floor
 * first in the next.  Prints "median_ratio game_ns floor_ns game_rss_kb
 * floor_rss_kb": the median of the pairs' game / floor wall times, the
 * median times, and the largest peak RSS of each.
 * Usage: measure PAIRS INPUT GAME FLOOR */
#define _GNU_SOURCE
#include <fcntl.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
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

/* One run: its wall time in nanoseconds; its peak RSS into *rss when
 * larger. */
static long long run(const char *input, char *program, long *rss)
{
    static char sink[1 << 16];
    char *argv[] = {program, NULL};
    struct rusage usage;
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
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        fprintf(stderr, "measure: %s failed\n", program);
        exit(1);
    }
    if (usage.ru_maxrss > *rss) {
        *rss = usage.ru_maxrss;
    }
    return now() - start;
}

int main(int argc, char **argv)
{
    double ratios[kMostPairs];
    double gameTimes[kMostPairs];
    double floorTimes[kMostPairs];
    long gameRss = 0;
    long floorRss = 0;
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
            game = run(argv[2], argv[3], &gameRss);
            floor = run(argv[2], argv[4], &floorRss);
        } else {
            floor = run(argv[2], argv[4], &floorRss);
            game = run(argv[2], argv[3], &gameRss);
        }
        ratios[i] = (double)game / (double)floor;
        gameTimes[i] = (double)game;
        floorTimes[i] = (double)floor;
    }
    printf("%.4f %.0f %.0f %ld %ld\n", median(ratios, pairs),
           median(gameTimes, pairs), median(floorTimes, pairs), gameRss,
           floorRss);
    return 0;
}
