/* The peak resident memory of one run of a program, its own: stopped at
 * its exit (ptrace), before its memory goes, its VmHWM is read.  The
 * rusage of a child would also count the pages of the forked copy of
 * this program from before the exec.  Addresses are not randomized, so
 * that runs compare page for page.  Standard input from INPUT, standard
 * output into /dev/null.  Prints the peak in kB.
 * Usage: peak INPUT PROGRAM */
#define _GNU_SOURCE
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/personality.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

static long highWater(pid_t pid)
{
    char path[64];
    char line[256];
    long kb = -1;
    FILE *status;

    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    status = fopen(path, "r");
    if (status == NULL) {
        return -1;
    }
    while (fgets(line, sizeof line, status) != NULL) {
        if (strncmp(line, "VmHWM:", 6) == 0) {
            kb = strtol(line + 6, NULL, 10);
        }
    }
    fclose(status);
    return kb;
}

int main(int argc, char **argv)
{
    char *args[3];
    long kb = -1;
    int status;
    pid_t pid;

    if (argc != 3) {
        fprintf(stderr, "usage: peak INPUT PROGRAM\n");
        return 2;
    }
    pid = fork();
    if (pid == 0) {
        int in = open(argv[1], O_RDONLY);
        int out = open("/dev/null", O_WRONLY);
        if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
            ptrace(PTRACE_TRACEME, 0, NULL, NULL) != 0) {
            _exit(127);
        }
        /* The same addresses every run, so that the same pages are
         * touched. */
        personality(ADDR_NO_RANDOMIZE);
        args[0] = argv[2];
        args[1] = NULL;
        execv(argv[2], args);
        _exit(127);
    }
    /* Stopped at the exec: from now on, stop at the exit too. */
    if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status) ||
        ptrace(PTRACE_SETOPTIONS, pid, NULL,
               (void *)(long)PTRACE_O_TRACEEXIT) != 0) {
        fprintf(stderr, "peak: %s did not start\n", argv[2]);
        return 1;
    }
    ptrace(PTRACE_CONT, pid, NULL, NULL);
    while (waitpid(pid, &status, 0) == pid && !WIFEXITED(status) &&
           !WIFSIGNALED(status)) {
        int deliver = 0;
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
            kb = highWater(pid);
        } else if (WIFSTOPPED(status) && WSTOPSIG(status) != SIGTRAP) {
            deliver = WSTOPSIG(status);
        }
        ptrace(PTRACE_CONT, pid, NULL, (void *)(long)deliver);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || kb < 0) {
        fprintf(stderr, "peak: %s failed\n", argv[2]);
        return 1;
    }
    printf("%ld\n", kb);
    return 0;
}
