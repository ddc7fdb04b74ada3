/* Runs a program RUNS times with standard input from a file and standard
 * output into a pipe that it drains, and prints the median wall time in
 * nanoseconds and the largest peak RSS in kB: "median_ns max_rss_kb". */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static long long now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static int compare(const void *a, const void *b)
{
    long long x = *(const long long *)a;
    long long y = *(const long long *)b;
    return x < y ? -1 : x > y;
}

int main(int argc, char **argv)
{
    static char sink[1 << 16];
    long long times[64];
    long rss = 0;
    int runs;
    int i;

    if (argc < 4 || (runs = atoi(argv[1])) < 1 || runs > 64) {
        fprintf(stderr, "usage: measure RUNS INPUT PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    for (i = 0; i < runs; ++i) {
        int out[2];
        int status;
        struct rusage usage;
        long long start;
        pid_t pid;
        if (pipe(out) != 0) {
            return 1;
        }
        start = now();
        pid = fork();
        if (pid == 0) {
            int in = open(argv[2], O_RDONLY);
            if (in < 0) {
                _exit(127);
            }
            dup2(in, 0);
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            execv(argv[3], argv + 3);
            _exit(127);
        }
        close(out[1]);
        while (read(out[0], sink, sizeof sink) > 0) {
        }
        close(out[0]);
        if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            fprintf(stderr, "measure: %s failed\n", argv[3]);
            return 1;
        }
        times[i] = now() - start;
        if (usage.ru_maxrss > rss) {
            rss = usage.ru_maxrss;
        }
    }
    qsort(times, (size_t)runs, sizeof times[0], compare);
    printf("%lld %ld\n", times[runs / 2], rss);
    return 0;
}
