#include "run.h"

#include <unistd.h>

#include <array>
#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "definition_table.h"
#include "diagnostic.h"
#include "expansion.h"
#include "expansion_diagnostic.h"
#include "file_access.h"
#include "line_reader.h"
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
  (void)write_all(STDERR_FILENO, text, written);
}

// Emptying the output file would destroy an input that is the same file under another name
// (a hard link, a symbolic link) before it is read; so that is refused before anything else.
void refuse_input_as_output(const std::filesystem::path& output_path,
                            const std::array<const unique_fd*, 3>& inputs,
                            const std::array<std::string_view, 3>& input_names) {
  const std::optional<file_identity> output = identity_at(output_path);
  if (!output) return;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    if (identity_of(*inputs[i]) == *output) {
      throw run_error(diagnostic{
          .file = output_file_name,
          .message = "is the same file as " + std::string(input_names[i]) +
                     " (a link to it); writing it would destroy the input, so nothing was done",
      });
    }
  }
}

// The run after the output file is open: everything whose fault leaves it created.
void compose(unique_fd word_file, unique_fd phrase_file, unique_fd frame_file,
             output_writer& writer) {
  const std::vector<std::string> word_lines =
      read_lines(word_file_name, read_whole(word_file, resource_path(word_file_name)));
  const std::vector<std::string> phrase_lines =
      read_lines(phrase_file_name, read_whole(phrase_file, resource_path(phrase_file_name)));
  const std::vector<std::string> frame_lines =
      read_lines(frame_file_name, read_whole(frame_file, resource_path(frame_file_name)));
  word_file.close();
  phrase_file.close();
  frame_file.close();

  const definition_table word_table = load_definition_table(word_file_name, word_lines);
  const definition_table phrase_table = load_definition_table(phrase_file_name, phrase_lines);

  substitution_engine engine;
  expansion_table expansions;
  try {
    expansions = expand_phrases(phrase_table, word_table, engine, system_random());
  } catch (const expansion_error& error) {
    throw std::runtime_error(describe_expansion_fault(error, word_table, phrase_table, {}));
  }
  for (std::size_t i = 0; i < frame_lines.size(); ++i) {
    try {
      writer.write_line(rewrite_line(frame_lines[i], expansions, engine));
    } catch (const expansion_error& error) {
      throw std::runtime_error(describe_expansion_fault(
          error, word_table, phrase_table, frame_line{frame_file_name, i, frame_lines[i]}));
    }
  }
}

}  // namespace

int run() {
  std::optional<output_writer> writer;
  try {
    const std::filesystem::path word_path = resource_path(word_file_name);
    const std::filesystem::path phrase_path = resource_path(phrase_file_name);
    const std::filesystem::path frame_path = resource_path(frame_file_name);
    const std::filesystem::path output_path = resource_path(output_file_name);

    unique_fd word_file = open_input(word_path);
    unique_fd phrase_file = open_input(phrase_path);
    unique_fd frame_file = open_input(frame_path);
    refuse_input_as_output(output_path, {&word_file, &phrase_file, &frame_file},
                           {word_file_name, phrase_file_name, frame_file_name});
    writer.emplace(STDOUT_FILENO, create_output(output_path), std::string(output_file_name));

    compose(std::move(word_file), std::move(phrase_file), std::move(frame_file), *writer);
    writer->finish();
    return 0;
  } catch (const std::exception& fault) {
    // run_error and the expansion faults arrive complete; anything else (out of memory,
    // no random device) gets the program's name in front.
    const std::string_view text = fault.what();
    if (text.empty() || text.back() != '\n') {
      report("sakubun: error: " + std::string(text) + "\n");
    } else {
      report(text);
    }
  }
  // The output file keeps what was written before the fault.
  if (writer) {
    try {
      writer->finish();
    } catch (const std::exception& fault) {
      report(fault.what());
    }
  }
  return 1;
}

}  // namespace sakubun
