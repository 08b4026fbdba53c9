// The tables expansion draws from: the keys of one definition file, each with the
// alternatives of the line that defines it, as views into the file's text.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "byte_buffer.h"

namespace sakubun {

/// One key of a definition file with the alternatives of the line that defines it. Both are
/// views into the text its table keeps.
struct definition_entry {
  std::string_view key;
  std::span<const std::string_view> alternatives;  ///< never empty
  std::size_t line_index = 0;  ///< 0-based line of the file that gave the alternatives
};

/// What the entries of a table point into: the text of the file and every alternative in it.
struct definition_text {
  byte_buffer text;
  std::vector<std::string_view> alternatives;
};

/// The keys of one definition file in the order of their first occurrence.
/// Built by load_definition_table (src/composition/definition_file.h).
struct definition_table {
  /// A line that defines a key again: its alternatives replace those of the earlier line.
  struct redefinition {
    std::size_t entry = 0;         ///< the key's entry
    std::size_t line_index = 0;    ///< 0-based line that defines it again
    std::size_t earlier_line = 0;  ///< 0-based line that defined it last before
  };

  std::string file_name;  ///< the file the entries came from, for diagnostics
  std::vector<definition_entry> entries;
  /// Every line that defines a key again, in the order of the file.
  std::vector<redefinition> redefinitions;
  /// Keeps what the entries view. Being unique, it makes the table move-only: a copy's views
  /// would point into the original.
  std::unique_ptr<const definition_text> source;
};

}  // namespace sakubun
