// Starts the built program in a directory, with its standard streams redirected, and waits
// for it: the same end-to-end tests then run on POSIX and, cross-built, on Windows.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sakubun::testing {

/// Where the program's standard output goes.
enum class echo_target {
  file,         ///< a file, read back afterwards
  closed_pipe,  ///< a pipe whose reading end is already closed
  closed,       ///< no standard output at all
#ifndef _WIN32
  full_device,  ///< /dev/full: every write fails with "no space"
#endif
};

struct run_result {
  int status = -1;  ///< exit status; -1 when the program did not end normally
  std::string out;
  std::string err;
};

/// Runs `program` with `arguments` in `directory`; standard input is empty, standard error
/// and (for echo_target::file) standard output go to files under `scratch`.
[[nodiscard]] run_result run_program(const std::filesystem::path& program,
                                     const std::vector<std::string>& arguments,
                                     const std::filesystem::path& directory,
                                     const std::filesystem::path& scratch, echo_target target);

/// The program under test, as this platform's file functions take its path.
[[nodiscard]] std::filesystem::path built_program();

/// Reads a file whole and removes it.
[[nodiscard]] std::string take_contents(const std::filesystem::path& path);

/// A fresh, empty directory for one test.
[[nodiscard]] std::filesystem::path make_scratch_directory();

/// Makes `link` a symbolic link to `target`; false when this system makes none (Wine's
/// CreateSymbolicLinkW reports success and does nothing).
[[nodiscard]] bool make_symbolic_link(const std::filesystem::path& target,
                                      const std::filesystem::path& link);

/// `text` with every LF as this platform's console programs write it to a file or pipe:
/// unchanged on POSIX, CR LF on Windows.
[[nodiscard]] std::string as_redirected(std::string_view text);

}  // namespace sakubun::testing
