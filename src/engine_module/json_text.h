// The little JSON the engine hands to JavaScript: strings, numbers, booleans, arrays, objects.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sakubun::web {

/// Appends `text` (UTF-8) as a JSON string, quotes included.
void append_json_string(std::string& out, std::string_view text);

}  // namespace sakubun::web
