// Runs one command with its standard output and standard error sent to files and prints what the
// operating system accounted for the finished child: "<exit> <cpu seconds> <wall seconds> <peak KiB>
// <minor page faults> <system seconds>"
// (cpu is user + system; a child killed by a signal shows as 128 + the signal). The system part is
// shown apart because on a virtual machine it holds the host's cost of handing out fresh memory,
// which can grow with peak memory faster than the compile's own work does.
//   bench_measure_run STDOUT_FILE STDERR_FILE COMMAND [ARG...]

#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double seconds(struct timeval value) { return (double)value.tv_sec + (double)value.tv_usec / 1e6; }

int main(int argc, char **argv) {
  if (argc < 4) {
    fputs("usage: bench_measure_run STDOUT_FILE STDERR_FILE COMMAND [ARG...]\n", stderr);
    return 2;
  }
  int out = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  int err = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (out < 0 || err < 0 || in < 0) {
    perror("bench_measure_run: open");
    return 2;
  }
  struct timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t child = fork();
  if (child < 0) {
    perror("bench_measure_run: fork");
    return 2;
  }
  if (child == 0) {
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execvp(argv[3], argv + 3);
    perror("bench_measure_run: exec");
    _exit(127);
  }
  int wait_status = 0;
  struct rusage usage;
  if (wait4(child, &wait_status, 0, &usage) < 0) {
    perror("bench_measure_run: wait4");
    return 2;
  }
  clock_gettime(CLOCK_MONOTONIC, &end);
  int code = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  double wall = (double)(end.tv_sec - start.tv_sec) + (double)(end.tv_nsec - start.tv_nsec) / 1e9;
  printf("%d %.6f %.6f %ld %ld %.6f\n", code, seconds(usage.ru_utime) + seconds(usage.ru_stime), wall,
         usage.ru_maxrss, usage.ru_minflt, seconds(usage.ru_stime));
  return 0;
}
