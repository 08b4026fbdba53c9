// Echoes every finished line on standard output and writes it to the output file, in
// batches, so that a line whose echo failed never reaches the file.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "operating_system.h"

namespace sakubun {

/// Where the echo goes: writes all of `text`, whose line endings are the platform's, or fails,
/// like os::write_standard_output_as_is.
using echo_function = std::function<os::error_number(std::string_view text, std::size_t& written)>;

class output_writer {
 public:
  /// `file` is closed by finish(). `file_name` names it in diagnostics.
  output_writer(echo_function echo, os::file file, std::string file_name);

  /// Queues one line: the file gets the line with every LF written as the platform's line
  /// ending, the echo gets the same and one line ending more. Writes out once enough has
  /// gathered.
  void write_line(std::string_view line);

  /// As write_line for each of several lines, each ending with its LF (the last perhaps
  /// without). A long stretch is written straight from `lines`, not copied for the file.
  void write_lines(std::string_view lines);

  /// Writes out what is queued and closes the file. Safe to call more than once. Throws
  /// run_error when the echo or the file cannot be written or the file cannot be closed;
  /// the file is closed all the same, holding every line whose echo succeeded.
  void finish();

 private:
  void write_out();
  void write_through(std::string_view lines);
  void throw_if_failed(os::error_number echo_error, os::error_number file_error) const;

  echo_function echo_;
  os::file file_;
  std::string file_name_;
  std::string echo_batch_;
  std::string file_batch_;
  // Where each queued piece ends in the echo batch and in the file batch: one line, or a
  // stretch of whole lines, whose lines are told apart only when an echo fails within it.
  struct queued_piece {
    std::size_t echo_end = 0;
    std::size_t file_end = 0;
    bool stretch = false;
  };
  std::vector<queued_piece> queued_;
};

}  // namespace sakubun
