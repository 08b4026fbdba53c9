// Finds the data files: always in the current working directory, never beside the program.
#pragma once

#include <filesystem>
#include <string_view>

namespace sakubun {

/// The full path of the data file `relative_path` (UTF-8): the current working directory,
/// made absolute at the time of the call, joined with the name.
[[nodiscard]] std::filesystem::path resource_path(std::string_view relative_path);

}  // namespace sakubun
