/* Runs a program and prints its peak resident set in KiB. A child spawned
   straight from a large process inherits that process's peak (the kernel
   keeps the larger of before and after exec), so the start benchmark takes
   its children's peaks through this small one.
     zo_peak_rss PROGRAM [ARG...]
   Exit status: the program's, or 127 when it did not run. */
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char **argv) {
  pid_t pid;
  int status = 0;
  struct rusage use;

  if (argc < 2) {
    fprintf(stderr, "usage: %s PROGRAM [ARG...]\n", argv[0]);
    return 127;
  }
  pid = fork();
  if (pid < 0) return 127;
  if (pid == 0) {
    execv(argv[1], argv + 1);
    _exit(127);
  }
  if (wait4(pid, &status, 0, &use) != pid) return 127;
  printf("%ld\n", use.ru_maxrss);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 127;
}
