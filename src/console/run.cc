#include "run.h"

#include <array>
#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "composition.h"
#include "diagnostic.h"
#include "diagnostic_text.h"
#include "file_access.h"
#include "message_format.h"
#include "operating_system.h"
#include "output_writer.h"
#include "resource_path.h"
#include "slip_checks.h"
#include "system_random.h"
#include "translation.h"

namespace sakubun {
namespace {

// The one place where the run's diagnostics become text: on standard error, as they come.
void report(const diagnostic_list& faults) {
  std::size_t written = 0;
  (void)os::write_standard(os::standard_stream::error, format_diagnostics(faults), written);
}

os::error_number echo(std::string_view text, std::size_t& written) {
  return os::write_standard_output_as_is(text, written);
}

// One input file from opening to its bytes.
struct input_file {
  std::string_view name;
  std::filesystem::path path;
  os::file file;

  explicit input_file(std::string_view file_name)
      : name(file_name), path(resource_path(file_name)), file(open_input(path)) {}

  [[nodiscard]] byte_buffer read_bytes() {
    byte_buffer bytes = read_whole(file, path);
    file.close();
    return bytes;
  }
};

// Emptying the output file would destroy an input that is the same file under another name
// (a hard link, a symbolic link) before it is read; so that is refused before anything else.
void refuse_input_as_output(const std::filesystem::path& output_path,
                            const std::array<const input_file*, 3>& inputs) {
  for (const input_file* input : inputs) {
    if (os::is_same_file(input->file, output_path)) {
      throw run_error(diagnostic{
          .file = std::string(output_file_name),
          // TRANSLATORS: the output file's name comes before this, {0} is an input file's name.
          // xgettext:python-brace-format
          .message = format_message(tr("is the same file as {0} (a link to it); writing it "
                                       "would destroy the input, so nothing was done"),
                                    {input->name}),
      });
    }
  }
}

}  // namespace

int run() { return run(system_random()); }

int run(const random_bits& random) {
  std::optional<output_writer> writer;
  try {
    input_file word_file(word_file_name);
    input_file phrase_file(phrase_file_name);
    input_file frame_file(frame_file_name);
    const std::filesystem::path output_path = resource_path(output_file_name);
    refuse_input_as_output(output_path, {&word_file, &phrase_file, &frame_file});
    writer.emplace(echo, create_output(output_path), std::string(output_file_name));

    // Everything after the output file is open: a fault here leaves it created.
    const diagnostic_list warnings =
        compose({.words = [&] { return word_file.read_bytes(); },
                 .phrases = [&] { return phrase_file.read_bytes(); },
                 .frame = [&] { return frame_file.read_bytes(); }},
                {.line = [&](std::string_view line) { writer->write_line(line); },
                 .lines = [&](std::string_view lines) { writer->write_lines(lines); }},
                random, nullptr, os::side_by_side,
                // The notes the page shows on its check, told after the text.
                [](const composition_parts& parts) {
                  return find_slips(parts.words, parts.phrases, parts.frame, parts.engine,
                                    &parts.expansions);
                });
    writer->finish();
    if (!warnings.empty()) report(warnings);
    return 0;
  } catch (const run_error& fault) {
    report(fault.diagnostics());
  } catch (const std::exception& fault) {
    // Out of memory, no random device: faults tied to no file.
    report({diagnostic{.message = fault.what()}});
  }
  // The output file keeps what was written before the fault.
  if (writer) {
    try {
      writer->finish();
    } catch (const run_error& fault) {
      report(fault.diagnostics());
    }
  }
  return 1;
}

}  // namespace sakubun
