// The definition files: one "key:alternative,alternative,..." per line, read into an ordered
// table of keys with their alternatives.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "definition_table.h"
#include "input_lines.h"

namespace sakubun {

/// Builds the table of one definition file from its lines, taking over their text: keys and
/// alternatives are views into it. Each line is split at every ":" and must have exactly two
/// fields; the second loses its LF and is split at every ",", empty pieces included. A key
/// defined again keeps its place and takes the new alternatives; the line is listed among the
/// table's redefinitions. Throws run_error at the
/// first malformed line, naming its 0-based position and field count.
[[nodiscard]] definition_table load_definition_table(std::string_view file_name, line_buffer lines);

/// As above, for lines held one by one.
[[nodiscard]] definition_table load_definition_table(std::string_view file_name,
                                                     const std::vector<std::string>& lines);

/// The line that defined the entry as written, without its LF. Splitting loses nothing but
/// the LF, so the line is put back together rather than kept.
[[nodiscard]] std::string definition_line(const definition_entry& entry);

/// The 0-based character column at which alternative `choice` starts in definition_line.
[[nodiscard]] std::size_t alternative_column(const definition_entry& entry, std::size_t choice);

}  // namespace sakubun
