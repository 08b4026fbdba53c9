// A JSON string, quoted and escaped: for the results the engine hands to JavaScript
// (json_writer) and the file names written into the module (file_names_module).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sakubun::web {

/// Appends `text` (UTF-8) as a JSON string, quotes included.
void append_json_string(std::string& out, std::string_view text);

}  // namespace sakubun::web
