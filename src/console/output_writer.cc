#include "output_writer.h"

#include "byte_search.h"
#include "diagnostic.h"
#include "message_format.h"
#include "translation.h"

namespace sakubun {
namespace {

// Large enough that a run makes few system calls, small enough to stay out of the way.
constexpr std::size_t batch_size = 1 << 16;

// Where the line that starts at `start` ends, its LF included.
std::size_t end_of_line(std::string_view lines, std::size_t start) {
  const std::size_t lf = find_line_feed(lines, start);
  return lf == std::string_view::npos ? lines.size() : lf + 1;
}

void append_with_line_endings(std::string& out, std::string_view text) {
  if constexpr (os::line_ending == "\n") {
    out += text;
    return;
  }
  std::size_t start = 0;
  for (std::size_t lf = find_line_feed(text, 0); lf != std::string_view::npos;
       lf = find_line_feed(text, start)) {
    out.append(text.substr(start, lf - start)).append(os::line_ending);
    start = lf + 1;
  }
  out.append(text.substr(start));
}

// The echo of whole lines where LF is the line ending: each line and one more LF.
void append_echo(std::string& out, std::string_view lines) {
  for (std::size_t start = 0; start < lines.size();) {
    const std::size_t end = end_of_line(lines, start);
    out.append(lines.substr(start, end - start)) += '\n';
    start = end;
  }
}

// The echo and the file's part of whole lines: each line as the file gets it, and for the
// echo one line ending more. One search for each line's end serves both.
void append_echo_and_file(std::string& echo, std::string& file, std::string_view lines) {
  if constexpr (os::line_ending == "\n") {
    append_echo(echo, lines);
    file += lines;
  } else {
    for (std::size_t start = 0; start < lines.size();) {
      const std::size_t lf = find_line_feed(lines, start);
      const std::size_t end = lf == std::string_view::npos ? lines.size() : lf;
      const std::string_view text = lines.substr(start, end - start);
      file.append(text);
      echo.append(text);
      if (lf != std::string_view::npos) {
        file.append(os::line_ending);
        echo.append(os::line_ending);
      }
      echo.append(os::line_ending);
      start = lf == std::string_view::npos ? lines.size() : lf + 1;
    }
  }
}

// How many bytes of `written`, lines as the file gets them, are the lines whose echo fits
// in `echo_budget` bytes.
std::size_t written_lines_echoed_whole(std::string_view written, std::size_t echo_budget) {
  std::size_t echo_end = 0;
  std::size_t done = 0;
  for (std::size_t start = 0; start < written.size();) {
    const std::size_t end = end_of_line(written, start);
    // The echo has the line as the file has it, and one line ending more.
    echo_end += end - start + os::line_ending.size();
    if (echo_end > echo_budget) break;
    done = start = end;
  }
  return done;
}

// The first whole lines of `lines` that make about `size` bytes, at least one line.
std::string_view lines_up_to(std::string_view lines, std::size_t size) {
  if (lines.size() <= size) return lines;
  const std::size_t lf = find_last_line_feed(lines, size);
  return lines.substr(0, lf != std::string_view::npos ? lf + 1 : end_of_line(lines, 0));
}

}  // namespace

output_writer::output_writer(echo_function echo, os::file file, std::string file_name)
    : echo_(std::move(echo)), file_(std::move(file)), file_name_(std::move(file_name)) {}

void output_writer::write_line(std::string_view line) {
  const std::size_t file_start = file_batch_.size();
  append_with_line_endings(file_batch_, line);
  const std::string_view as_written = std::string_view(file_batch_).substr(file_start);
  // Room made first: a line of many megabytes must not double the batch's room on its way.
  echo_batch_.reserve(echo_batch_.size() + as_written.size() + os::line_ending.size());
  echo_batch_.append(as_written).append(os::line_ending);
  queued_.push_back({.echo_end = echo_batch_.size(), .file_end = file_batch_.size()});
  if (echo_batch_.size() >= batch_size) write_out();
}

void output_writer::write_lines(std::string_view lines) {
  if (lines.size() < batch_size) {
    append_echo_and_file(echo_batch_, file_batch_, lines);
    queued_.push_back(
        {.echo_end = echo_batch_.size(), .file_end = file_batch_.size(), .stretch = true});
    if (echo_batch_.size() >= batch_size) write_out();
    return;
  }
  write_out();  // what came first goes out first
  while (!lines.empty()) {
    const std::string_view piece = lines_up_to(lines, batch_size);
    write_through(piece);
    lines.remove_prefix(piece.size());
  }
}

void output_writer::write_out() {
  std::size_t echoed = 0;
  const int echo_error = echo_(echo_batch_, echoed);
  // Only the lines whose echo went out whole go on to the file.
  std::size_t file_bytes = 0;
  std::size_t echo_start = 0;
  for (const queued_piece& piece : queued_) {
    if (piece.echo_end <= echoed) {
      file_bytes = piece.file_end;
      echo_start = piece.echo_end;
      continue;
    }
    if (piece.stretch) {
      file_bytes += written_lines_echoed_whole(
          std::string_view(file_batch_).substr(file_bytes, piece.file_end - file_bytes),
          echoed - echo_start);
    }
    break;
  }
  std::size_t written = 0;
  const int file_error =
      os::write_all(file_, std::string_view(file_batch_).substr(0, file_bytes), written);
  echo_batch_.clear();
  file_batch_.clear();
  queued_.clear();
  throw_if_failed(echo_error, file_error);
}

void output_writer::write_through(std::string_view lines) {
  echo_batch_.clear();
  file_batch_.clear();
  // The lines as the file gets them: as they are where LF is the line ending.
  std::string_view to_file = lines;
  if constexpr (os::line_ending == "\n") {
    append_echo(echo_batch_, lines);
  } else {
    append_echo_and_file(echo_batch_, file_batch_, lines);
    to_file = file_batch_;
  }
  std::size_t echoed = 0;
  const int echo_error = echo_(echo_batch_, echoed);
  echo_batch_.clear();
  // Only the lines whose echo went out whole go on to the file.
  if (echo_error != 0) to_file = to_file.substr(0, written_lines_echoed_whole(to_file, echoed));
  std::size_t written = 0;
  const int file_error = os::write_all(file_, to_file, written);
  file_batch_.clear();
  throw_if_failed(echo_error, file_error);
}

void output_writer::throw_if_failed(os::error_number echo_error,
                                    os::error_number file_error) const {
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
