#include "file_access.h"

#include <string_view>

#include "diagnostic.h"
#include "message_format.h"
#include "translation.h"

namespace sakubun {
namespace {

// `message` holds the path as {0} and the system's reason as {1}.
[[noreturn]] void fail_on_path(std::string_view message, const std::filesystem::path& path,
                               os::error_number error) {
  throw run_error(diagnostic{
      .file = {},
      .message = format_message(message, {os::display_path(path), os::describe_error(error)}),
  });
}

}  // namespace

os::file open_input(const std::filesystem::path& path) {
  os::opened input = os::open_for_reading(path);
  if (input.error !=
      0)  // TRANSLATORS: {0} is the full path of a file, {1} the system's reason, in its own words.
    // xgettext:python-brace-format
    fail_on_path(tr("cannot open \"{0}\": {1}"), path, input.error);
  return std::move(input.handle);
}

byte_buffer read_whole(const os::file& file, const std::filesystem::path& path) {
  byte_buffer bytes;
  if (const os::error_number error = os::read_all(file, bytes); error != 0) {
    // TRANSLATORS: {0} is the full path of a file, {1} the system's reason, in its own words.
    // xgettext:python-brace-format
    fail_on_path(tr("cannot read \"{0}\": {1}"), path, error);
  }
  return bytes;
}

os::file create_output(const std::filesystem::path& path) {
  os::opened output = os::create_or_empty(path);
  if (output.error != 0) {
    // TRANSLATORS: {0} is the full path of a file, {1} the system's reason, in its own words.
    // xgettext:python-brace-format
    fail_on_path(tr("cannot create or empty \"{0}\": {1}"), path, output.error);
  }
  return std::move(output.handle);
}

}  // namespace sakubun
