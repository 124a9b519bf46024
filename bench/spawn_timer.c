/* Whole-process timing: runs two programs alternately, RUNS times each, with standard output
 * to /dev/null, and prints the median wall time of each and the ratio of the first to the second.
 * Usage: spawn_timer RUNS PROGRAM_A PROGRAM_B */
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static double run_once(const char* program, posix_spawn_file_actions_t* actions) {
  char* argv[] = {(char*)program, NULL};
  struct timespec start, stop;
  pid_t pid;
  int status;
  clock_gettime(CLOCK_MONOTONIC, &start);
  if (posix_spawn(&pid, program, actions, NULL, argv, environ) != 0) {
    perror(program);
    exit(1);
  }
  waitpid(pid, &status, 0);
  clock_gettime(CLOCK_MONOTONIC, &stop);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "%s: exit status %d\n", program, WEXITSTATUS(status));
    exit(1);
  }
  return (stop.tv_sec - start.tv_sec) * 1e3 + (stop.tv_nsec - start.tv_nsec) / 1e6;
}

static int by_value(const void* a, const void* b) {
  double x = *(const double*)a, y = *(const double*)b;
  return x < y ? -1 : x > y;
}

static double median(double* v, int n) {
  qsort(v, n, sizeof *v, by_value);
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: %s RUNS PROGRAM_A PROGRAM_B\n", argv[0]);
    return 2;
  }
  int runs = atoi(argv[1]);
  if (runs < 1) return 2;
  double* a = malloc(runs * sizeof *a);
  double* b = malloc(runs * sizeof *b);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  for (int i = 0; i < 5; ++i) { /* warm the page cache and the caches of the process table */
    run_once(argv[2], &actions);
    run_once(argv[3], &actions);
  }
  for (int i = 0; i < runs; ++i) {
    a[i] = run_once(argv[2], &actions);
    b[i] = run_once(argv[3], &actions);
  }
  double ma = median(a, runs), mb = median(b, runs);
  printf("%-12s median %.3f ms\n%-12s median %.3f ms\nratio %.3f\n", "page", ma, "floor", mb,
         ma / mb);
  return 0;
}
