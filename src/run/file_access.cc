/*
 * Opens, reads and creates files through the os layer and turns its error numbers into run_errors,
 * so callers get a usable result or an exception. An error number of 0 means success.
 */
#include "file_access.h"

#include <string_view>

#include "diagnostic.h"

namespace sakubun {
namespace {

// The file field stays empty because the fault concerns no line in a file; the path goes into the
// message instead.
[[noreturn]] void fail_on_path(std::string_view what, const std::filesystem::path& path,
                               os::error_number error) {
  throw run_error(diagnostic{
      .file = {},
      .message = std::string(what) + " \"" + os::display_path(path) +
                 "\": " + os::describe_error(error),
  });
}

}  // namespace

os::file open_input(const std::filesystem::path& path) {
  os::opened input = os::open_for_reading(path);
  if (input.error != 0) fail_on_path("cannot open", path, input.error);
  // A member of a local is not moved implicitly on return, hence the std::move.
  return std::move(input.handle);
}

std::string read_whole(const os::file& file, const std::filesystem::path& path) {
  std::string bytes;
  if (const os::error_number error = os::read_all(file, bytes); error != 0) {
    fail_on_path("cannot read", path, error);
  }
  return bytes;
}

os::file create_output(const std::filesystem::path& path) {
  os::opened output = os::create_or_empty(path);
  if (output.error != 0) fail_on_path("cannot create or empty", path, output.error);
  return std::move(output.handle);
}

}  // namespace sakubun
