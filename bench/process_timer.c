/* Times whole processes: process_timer RUNS DIR -- COMMAND... [-- COMMAND...] runs each command
 * RUNS times in DIR, the commands taking turns, and prints one line per command with the median
 * and the fastest wall-clock time from fork to exit in microseconds. Standard output of the
 * commands goes to /dev/null; a command that fails ends the timing with status 1. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

static double Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

static int Compare(const void *a, const void *b) {
  double x = *(const double *)a, y = *(const double *)b;
  return x < y ? -1 : x > y;
}

int main(int argc, char **argv) {
  if (argc < 5 || strcmp(argv[3], "--") != 0) {
    fprintf(stderr, "usage: process_timer RUNS DIR -- COMMAND... [-- COMMAND...]\n");
    return 2;
  }
  int runs = atoi(argv[1]);
  if (chdir(argv[2]) != 0) return perror(argv[2]), 1;
  char **commands[16];
  int count = 0;
  for (int i = 3; i < argc && count < 16; ++i)
    if (strcmp(argv[i], "--") == 0) {
      argv[i] = NULL;
      commands[count++] = argv + i + 1;
    }
  double *times = calloc((size_t)(runs * count), sizeof *times);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  for (int r = 0; r < runs; ++r)
    for (int c = 0; c < count; ++c) {
      pid_t pid;
      double start = Now();
      if (posix_spawn(&pid, commands[c][0], &quiet, NULL, commands[c], environ) != 0) return perror(commands[c][0]), 1;
      int status;
      waitpid(pid, &status, 0);
      times[c * runs + r] = Now() - start;
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "%s failed (status %d)\n", commands[c][0], WEXITSTATUS(status));
        return 1;
      }
    }
  for (int c = 0; c < count; ++c) {
    qsort(times + c * runs, (size_t)runs, sizeof *times, Compare);
    printf("%.1f %.1f\n", times[c * runs + runs / 2], times[c * runs]);
  }
  return 0;
}
