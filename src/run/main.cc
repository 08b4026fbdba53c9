// The entry point: arguments, environment and standard input are not used.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

#include "run.h"

int main() {
  // A closed pipe on standard output is reported as a failed echo, not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
  // A standard descriptor that was closed at start is held by a read-only /dev/null, so the
  // data files cannot take its number and an echo fails as it should.
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) (void)::open("/dev/null", O_RDONLY);
  }
  return sakubun::run();
}
