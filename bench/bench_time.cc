// Runs one command and reports its wall time, processor times and peak memory,
// for the benchmark script.
//
//   bench_time STDOUT_FILE COMMAND [ARGS...]
//
// The command's standard output goes to STDOUT_FILE (for instance /dev/null);
// its standard error is left alone. On standard output the tool prints one
// line: "SECONDS USER_SECONDS SYSTEM_SECONDS MAX_RSS_KIB EXIT_CODE". The
// figures are taken from the child alone (wait4), so the tool's own start-up
// is not counted in the memory figure.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

double Seconds(const timespec& t) { return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9; }
double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_time STDOUT_FILE COMMAND [ARGS...]\n");
    return 2;
  }
  const int out = ::open(argv[1], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) {
    std::fprintf(stderr, "bench_time: cannot open %s: %s\n", argv[1], std::strerror(errno));
    return 2;
  }
  timespec start;
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  const pid_t child = ::fork();
  if (child < 0) {
    std::fprintf(stderr, "bench_time: fork: %s\n", std::strerror(errno));
    return 2;
  }
  if (child == 0) {
    ::dup2(out, STDOUT_FILENO);
    ::execvp(argv[2], argv + 2);
    std::fprintf(stderr, "bench_time: cannot run %s: %s\n", argv[2], std::strerror(errno));
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  while (::wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      std::fprintf(stderr, "bench_time: wait4: %s\n", std::strerror(errno));
      return 2;
    }
  }
  timespec stop;
  ::clock_gettime(CLOCK_MONOTONIC, &stop);
  ::close(out);
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::printf("%.4f %.4f %.4f %ld %d\n", Seconds(stop) - Seconds(start), Seconds(usage.ru_utime),
              Seconds(usage.ru_stime), usage.ru_maxrss, code);
  return 0;
}
