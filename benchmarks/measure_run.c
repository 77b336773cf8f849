// Runs one command with its standard output and standard error sent to files and prints what the
// operating system accounted for the finished child: "<exit> <cpu seconds> <wall seconds> <peak KiB>
// <minor page faults> <system seconds>"
// (cpu is user + system; a child killed by a signal shows as 128 + the signal). The system part is
// shown apart because on a virtual machine it holds the host's cost of handing out fresh memory,
// which can grow with peak memory faster than the compile's own work does.
// With --cpu-slot K the command runs on one processor only: the K-th (counted from 0, modulo their
// number) of those this process may run on. A virtual machine's processors can run the same work
// at speeds that differ by half and change from one minute to the next, so runs meant to be
// compared with each other are put on the same one. With --wait-busy SECONDS as well, it first
// keeps that processor busy for that long (computing, touching no new memory): a processor that
// idles through a pause often wakes at the other speed, one kept busy mostly keeps its own.
//   bench_measure_run [--cpu-slot K [--wait-busy SECONDS]] STDOUT_FILE STDERR_FILE COMMAND [ARG...]

#define _GNU_SOURCE
#include <fcntl.h>
#include <sched.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double seconds(struct timeval value) { return (double)value.tv_sec + (double)value.tv_usec / 1e6; }

// The processor set of the `slot`-th processor this process may run on; false when there is none.
static bool one_processor(unsigned long slot, cpu_set_t *chosen) {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return false;
  const int count = CPU_COUNT(&allowed);
  if (count == 0) return false;
  unsigned long wanted = slot % (unsigned long)count;
  for (int cpu = 0; cpu < CPU_SETSIZE; cpu++) {
    if (!CPU_ISSET(cpu, &allowed)) continue;
    if (wanted-- == 0) {
      CPU_ZERO(chosen);
      CPU_SET(cpu, chosen);
      return true;
    }
  }
  return false;
}

// Computes on this processor until `seconds` have passed.
static void wait_busy(double seconds) {
  struct timespec now, until;
  clock_gettime(CLOCK_MONOTONIC, &until);
  until.tv_sec += (time_t)seconds;
  until.tv_nsec += (long)((seconds - (double)(time_t)seconds) * 1e9);
  if (until.tv_nsec >= 1000000000L) {
    until.tv_sec += 1;
    until.tv_nsec -= 1000000000L;
  }
  volatile unsigned long sink = 0;
  do {
    for (unsigned long i = 0; i < 100000; i++) sink += i;
    clock_gettime(CLOCK_MONOTONIC, &now);
  } while (now.tv_sec < until.tv_sec || (now.tv_sec == until.tv_sec && now.tv_nsec < until.tv_nsec));
}

int main(int argc, char **argv) {
  const char *usage_text =
      "usage: bench_measure_run [--cpu-slot K [--wait-busy SECONDS]] STDOUT_FILE STDERR_FILE COMMAND [ARG...]\n";
  bool pinned = false;
  cpu_set_t processor;
  if (argc >= 3 && strcmp(argv[1], "--cpu-slot") == 0) {
    char *end = NULL;
    const unsigned long slot = strtoul(argv[2], &end, 10);
    if (argv[2][0] < '0' || argv[2][0] > '9' || *end != '\0' || !one_processor(slot, &processor)) {
      fputs(usage_text, stderr);
      return 2;
    }
    pinned = true;
    argc -= 2;
    argv += 2;
  }
  double busy_seconds = 0;
  if (argc >= 2 && strcmp(argv[1], "--wait-busy") == 0) {
    if (!pinned || argc < 3) {
      fputs(usage_text, stderr);
      return 2;
    }
    char *end = NULL;
    busy_seconds = strtod(argv[2], &end);
    if (end == argv[2] || *end != '\0' || !(busy_seconds >= 0 && busy_seconds <= 3600)) {
      fputs(usage_text, stderr);
      return 2;
    }
    argc -= 2;
    argv += 2;
  }
  if (argc < 4) {
    fputs(usage_text, stderr);
    return 2;
  }
  if (busy_seconds > 0) {
    // The wait runs here, on the processor the command gets; its time is not the command's.
    if (sched_setaffinity(0, sizeof processor, &processor) != 0) {
      perror("bench_measure_run: sched_setaffinity");
      return 2;
    }
    wait_busy(busy_seconds);
  }
  // The files are opened, and so emptied, after the wait, right before the command: emptying them
  // frees the last run's output, which this one's then takes again; freed before the wait, it would
  // be back with the host by the end of it.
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
    if (pinned && sched_setaffinity(0, sizeof processor, &processor) != 0) {
      perror("bench_measure_run: sched_setaffinity");
      _exit(127);
    }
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
