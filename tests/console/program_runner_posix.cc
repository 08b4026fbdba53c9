/*
 * Starts a program in a child process by fork and execv and collects how it ended and what it
 * wrote. The parent names two files in the scratch directory, the child points descriptors 0, 1
 * and 2 at their targets before execv, and the parent reads the files back once waitpid has
 * returned. The remaining functions supply the program's path, a new directory, a symbolic link
 * and the line-ending conversion, which changes nothing here.
 */
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "program_runner.h"

namespace sakubun::testing {

std::filesystem::path built_program() { return SAKUBUN_EXECUTABLE; }

std::filesystem::path make_scratch_directory() {
  char pattern[] = "/tmp/sakubun_test.XXXXXX";
  // mkdtemp writes the chosen name over the X's, so the pattern must be a writable array. On
  // failure the caller gets an empty path.
  if (::mkdtemp(pattern) == nullptr) return {};
  return std::filesystem::canonical(pattern);
}

bool make_symbolic_link(const std::filesystem::path& target, const std::filesystem::path& link) {
  std::filesystem::create_symlink(target, link);
  return true;
}

std::string as_redirected(std::string_view text) { return std::string(text); }

run_result run_program(const std::filesystem::path& program,
                       const std::vector<std::string>& arguments,
                       const std::filesystem::path& directory, const std::filesystem::path& scratch,
                       echo_target target) {
  const std::filesystem::path out_path = scratch / "stdout";
  const std::filesystem::path err_path = scratch / "stderr";
  int pipe_ends[2] = {-1, -1};
  // The reading end is closed before the fork, so neither process holds it and the child's writes
  // to the pipe cannot succeed.
  if (target == echo_target::closed_pipe) {
    if (::pipe(pipe_ends) != 0) return {};
    ::close(pipe_ends[0]);
  }
  const pid_t child = ::fork();
  if (child == 0) {
    // _exit, unlike exit, leaves alone the stdio buffers and exit handlers copied from the parent.
    if (::chdir(directory.c_str()) != 0) ::_exit(127);
    const int in = ::open("/dev/null", O_RDONLY);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    int out = -1;
    switch (target) {
      case echo_target::file:
        out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        break;
      case echo_target::full_device:
        out = ::open("/dev/full", O_WRONLY);
        break;
      case echo_target::closed_pipe:
        out = pipe_ends[1];
        break;
      case echo_target::closed:
        break;
    }
    ::dup2(in, STDIN_FILENO);
    ::dup2(err, STDERR_FILENO);
    // For closed, out is still -1, and descriptor 1 inherited from the parent must be shut.
    if (out >= 0) {
      ::dup2(out, STDOUT_FILENO);
    } else {
      ::close(STDOUT_FILENO);
    }
    // argv points into these strings, so the vector is filled completely before any pointer is
    // taken.
    std::vector<std::string> copies{program.string()};
    copies.insert(copies.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  if (pipe_ends[1] >= 0) ::close(pipe_ends[1]);
  int status = 0;
  ::waitpid(child, &status, 0);
  run_result result;
  // An exit with code 3 gives 3; a child ended by a signal has no exit code and gives -1.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // Where standard output did not go to the file, there is nothing to open or remove and the
  // result is an empty string.
  result.out = take_contents(out_path);
  result.err = take_contents(err_path);
  return result;
}

}  // namespace sakubun::testing
