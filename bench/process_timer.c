/* Times whole processes: process_timer RUNS DIR [--prep SHELL-COMMAND] -- COMMAND... [-- COMMAND...]
 * runs each command RUNS times in DIR, the commands taking turns, and prints one line per command:
 * the median and the fastest wall-clock time from spawn to exit in microseconds, and the median of
 * the ratios of the first command's runs to this one's run by run (each pair run back to back, so
 * that a drift of the machine's speed touches both alike; 1 for the first command). With --prep,
 * the shell command runs (untimed, in DIR) before every timed run: to put back what a command
 * changes. Standard output of the commands goes to /dev/null; a command that fails ends the timing
 * with status 1. */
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

static double Median(double *v, int n) {
  qsort(v, (size_t)n, sizeof *v, Compare);
  return v[n / 2];
}

int main(int argc, char **argv) {
  int first = 3;
  const char *prep = NULL;
  if (argc > 4 && strcmp(argv[3], "--prep") == 0) {
    prep = argv[4];
    first = 5;
  }
  if (argc < first + 2 || strcmp(argv[first], "--") != 0) {
    fprintf(stderr, "usage: process_timer RUNS DIR [--prep SHELL-COMMAND] -- COMMAND... [-- COMMAND...]\n");
    return 2;
  }
  int runs = atoi(argv[1]);
  if (runs < 1) runs = 1;
  if (chdir(argv[2]) != 0) return perror(argv[2]), 1;
  char **commands[16];
  int count = 0;
  for (int i = first; i < argc && count < 16; ++i)
    if (strcmp(argv[i], "--") == 0) {
      argv[i] = NULL;
      commands[count++] = argv + i + 1;
    }
  double *times = calloc((size_t)(runs * count), sizeof *times);
  double *ratios = calloc((size_t)runs, sizeof *ratios);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  for (int r = 0; r < runs; ++r)
    for (int c = 0; c < count; ++c) {
      if (prep != NULL && system(prep) != 0) {
        fprintf(stderr, "the preparation failed: %s\n", prep);
        return 1;
      }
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
  double paired[16];
  for (int c = 0; c < count; ++c) {  /* before the times are sorted, while run r is still run r */
    for (int r = 0; r < runs; ++r) ratios[r] = times[r] / times[c * runs + r];
    paired[c] = Median(ratios, runs);
  }
  for (int c = 0; c < count; ++c) {
    double median = Median(times + c * runs, runs);
    printf("%.1f %.1f %.4f\n", median, times[c * runs], paired[c]);
  }
  return 0;
}
