#include "output_writer.h"

#include "diagnostic.h"

namespace sakubun {
namespace {

// Large enough that a run makes few system calls, small enough to stay out of the way.
constexpr std::size_t batch_size = 1 << 16;

#ifdef _WIN32
constexpr std::string_view line_ending = "\r\n";
#else
constexpr std::string_view line_ending = "\n";
#endif

void append_with_line_endings(std::string& out, std::string_view line) {
  if constexpr (line_ending == "\n") {
    out += line;
  } else {
    for (const char c : line) {
      if (c == '\n') {
        out += line_ending;
      } else {
        out += c;
      }
    }
  }
}

}  // namespace

output_writer::output_writer(int echo_fd, unique_fd file, std::string file_name)
    : echo_fd_(echo_fd), file_(std::move(file)), file_name_(std::move(file_name)) {}

void output_writer::write_line(std::string_view line) {
  echo_batch_ += line;
  echo_batch_ += '\n';
  append_with_line_endings(file_batch_, line);
  line_ends_.emplace_back(echo_batch_.size(), file_batch_.size());
  if (echo_batch_.size() >= batch_size) write_out();
}

void output_writer::write_out() {
  std::size_t echoed = 0;
  const int echo_error = write_all(echo_fd_, echo_batch_, echoed);
  // Only the lines whose echo went out whole go on to the file.
  std::size_t file_bytes = 0;
  for (const auto& [echo_end, file_end] : line_ends_) {
    if (echo_end > echoed) break;
    file_bytes = file_end;
  }
  std::size_t written = 0;
  const int file_error =
      write_all(file_.get(), std::string_view(file_batch_).substr(0, file_bytes), written);
  echo_batch_.clear();
  file_batch_.clear();
  line_ends_.clear();
  if (echo_error != 0) {
    throw run_error(diagnostic{
        .file = {}, .message = "cannot write to standard output: " + system_reason(echo_error)});
  }
  if (file_error != 0) {
    throw run_error(
        diagnostic{.file = file_name_, .message = "cannot write: " + system_reason(file_error)});
  }
}

void output_writer::finish() {
  if (file_.get() < 0) return;
  try {
    write_out();
  } catch (...) {
    file_.close();
    throw;
  }
  if (const int error = file_.close(); error != 0) {
    throw run_error(
        diagnostic{.file = file_name_, .message = "cannot close: " + system_reason(error)});
  }
}

}  // namespace sakubun
