#include "output_writer.h"

#include "diagnostic.h"
#include "line_reader.h"
#include "message_format.h"
#include "translation.h"

namespace sakubun {
namespace {

// Large enough that a run makes few system calls, small enough to stay out of the way.
constexpr std::size_t batch_size = 1 << 16;

void append_with_line_endings(std::string& out, std::string_view line) {
  if (os::line_ending == "\n") {
    out += line;
    return;
  }
  std::size_t start = 0;
  for (std::size_t lf = find_line_feed(line, 0); lf != std::string_view::npos;
       lf = find_line_feed(line, start)) {
    out.append(line.substr(start, lf - start)).append(os::line_ending);
    start = lf + 1;
  }
  out.append(line.substr(start));
}

}  // namespace

output_writer::output_writer(echo_function echo, os::file file, std::string file_name)
    : echo_(std::move(echo)), file_(std::move(file)), file_name_(std::move(file_name)) {}

void output_writer::write_line(std::string_view line) {
  echo_batch_ += line;
  echo_batch_ += '\n';
  append_with_line_endings(file_batch_, line);
  line_ends_.emplace_back(echo_batch_.size(), file_batch_.size());
  if (echo_batch_.size() >= batch_size) write_out();
}

void output_writer::write_out() {
  std::size_t echoed = 0;
  const int echo_error = echo_(echo_batch_, echoed);
  // Only the lines whose echo went out whole go on to the file.
  std::size_t file_bytes = 0;
  for (const auto& [echo_end, file_end] : line_ends_) {
    if (echo_end > echoed) break;
    file_bytes = file_end;
  }
  std::size_t written = 0;
  const int file_error =
      os::write_all(file_, std::string_view(file_batch_).substr(0, file_bytes), written);
  echo_batch_.clear();
  file_batch_.clear();
  line_ends_.clear();
  if (echo_error != 0) {
    throw run_error(diagnostic{.file = {},
                               // TRANSLATORS: {0} is the system's reason, in its own words.
                               // xgettext:python-brace-format
                               .message = format_message(tr("cannot write to standard output: {0}"),
                                                         {os::describe_error(echo_error)})});
  }
  if (file_error != 0) {
    throw run_error(diagnostic{
        .file = file_name_,
        // TRANSLATORS: {0} is the system's reason, in its own words.
        // xgettext:python-brace-format
        .message = format_message(tr("cannot write: {0}"), {os::describe_error(file_error)})});
  }
}

void output_writer::finish() {
  if (!file_.is_open()) return;
  try {
    write_out();
  } catch (...) {
    file_.close();
    throw;
  }
  if (const int error = file_.close(); error != 0) {
    throw run_error(diagnostic{
        .file = file_name_,
        // TRANSLATORS: {0} is the system's reason, in its own words.
        // xgettext:python-brace-format
        .message = format_message(tr("cannot close: {0}"), {os::describe_error(error)})});
  }
}

}  // namespace sakubun
