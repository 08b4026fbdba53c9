// The folder listing of the operating-system interface, the same on both systems: the C++
// library reads the folder and gives the names in UTF-8 (from UTF-16 on Windows).
#include <system_error>

#include "operating_system.h"

namespace sakubun::os {

std::vector<std::string> names_in_folder(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::u8string name = entry->path().filename().u8string();
    names.emplace_back(name.begin(), name.end());
  }
  return names;
}

}  // namespace sakubun::os
