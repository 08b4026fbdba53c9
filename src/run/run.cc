#include "run.h"

#include <array>
#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bom_warning.h"
#include "definition_table.h"
#include "diagnostic.h"
#include "expansion.h"
#include "expansion_diagnostic.h"
#include "file_access.h"
#include "line_reader.h"
#include "operating_system.h"
#include "output_writer.h"
#include "resource_path.h"
#include "substitution.h"
#include "system_random.h"

namespace sakubun {
namespace {

constexpr std::string_view word_file_name = "文字列.txt";
constexpr std::string_view phrase_file_name = "構文.txt";
constexpr std::string_view frame_file_name = "構文２.txt";
constexpr std::string_view output_file_name = "出力.txt";

void report(std::string_view text) {
  std::size_t written = 0;
  (void)os::write_standard(os::standard_stream::error, text, written);
}

os::error_number echo(std::string_view text, std::size_t& written) {
  return os::write_standard(os::standard_stream::output, text, written);
}

// One input file from opening to its lines.
struct input_file {
  std::string_view name;
  std::filesystem::path path;
  os::file file;

  explicit input_file(std::string_view file_name)
      : name(file_name), path(resource_path(file_name)), file(open_input(path)) {}

  // A file can be a whole book or a dictionary: its lines share one buffer.
  [[nodiscard]] line_buffer read_buffer() {
    line_buffer lines = read_line_buffer(name, read_whole(file, path));
    file.close();
    return lines;
  }
};

// Emptying the output file would destroy an input that is the same file under another name
// (a hard link, a symbolic link) before it is read; so that is refused before anything else.
void refuse_input_as_output(const std::filesystem::path& output_path,
                            const std::array<const input_file*, 3>& inputs) {
  for (const input_file* input : inputs) {
    if (os::is_same_file(input->file, output_path)) {
      throw run_error(diagnostic{
          .file = output_file_name,
          .message = "is the same file as " + std::string(input->name) +
                     " (a link to it); writing it would destroy the input, so nothing was done",
      });
    }
  }
}

// Everything after the output file is open: a fault here leaves it created. Returns the
// warnings to give once the output is complete.
std::string compose(input_file& word_file, input_file& phrase_file, input_file& frame_file,
                    output_writer& writer, const random_bits& random) {
  // Each file in one buffer, which the tables then keep: their keys and alternatives are
  // views into it.
  line_buffer word_lines = word_file.read_buffer();
  line_buffer phrase_lines = phrase_file.read_buffer();
  const line_buffer frame_lines = frame_file.read_buffer();

  const definition_table word_table = load_definition_table(word_file.name, std::move(word_lines));
  const definition_table phrase_table =
      load_definition_table(phrase_file.name, std::move(phrase_lines));

  substitution_engine engine;
  expansion_table expansions;
  try {
    expansions = expand_phrases(phrase_table, word_table, engine, random);
  } catch (const expansion_error& error) {
    throw run_error(describe_expansion_fault(error, word_table, phrase_table, std::nullopt));
  }
  std::string text;  // one buffer for every line
  std::size_t index = 0;
  // The lines that end before this are left as they are: no key occurs in them. Searching
  // the frame as a whole spares the work of a line for each line.
  const std::string_view frame = frame_lines.text();
  std::size_t unchanged_until = 0;
  for (const std::string_view line : frame_lines) {
    try {
      const auto start = static_cast<std::size_t>(line.data() - frame.data());
      if (start >= unchanged_until) {
        unchanged_until = start + first_possible_rewrite(frame.substr(start), expansions, engine);
      }
      if (start + line.size() <= unchanged_until) {
        writer.write_line(line);
        ++index;
        continue;
      }
      text.assign(line);
      rewrite_line_in_place(text, expansions, engine);
      writer.write_line(text);
    } catch (const expansion_error& error) {
      throw run_error(describe_expansion_fault(error, word_table, phrase_table,
                                               frame_line{frame_file.name, index, line}));
    }
    ++index;
  }
  return byte_order_mark_warning(word_table, word_key_matched(expansions, 0)) +
         byte_order_mark_warning(phrase_table, phrase_key_matched(expansions, 0));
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

    const std::string warnings = compose(word_file, phrase_file, frame_file, *writer, random);
    writer->finish();
    if (!warnings.empty()) report(warnings);
    return 0;
  } catch (const run_error& fault) {
    report(fault.what());
  } catch (const std::exception& fault) {
    // Out of memory, no random device: faults tied to no file.
    report(format_diagnostic(diagnostic{.message = fault.what()}));
  }
  // The output file keeps what was written before the fault.
  if (writer) {
    try {
      writer->finish();
    } catch (const run_error& fault) {
      report(fault.what());
    }
  }
  return 1;
}

}  // namespace sakubun
