// The data files as the run needs them: opened, read whole or created, with a diagnostic that
// names the full path and the system's reason when that fails.
#pragma once

#include <filesystem>
#include <string>

#include "operating_system.h"

namespace sakubun {

/// Opens an input file for reading; run_error with the full path and the system's reason.
[[nodiscard]] os::file open_input(const std::filesystem::path& path);

/// Reads an open file whole; run_error with the full path and the system's reason.
[[nodiscard]] byte_buffer read_whole(const os::file& file, const std::filesystem::path& path);

/// Creates the output file or empties it; run_error with the full path and the reason.
[[nodiscard]] os::file create_output(const std::filesystem::path& path);

}  // namespace sakubun
