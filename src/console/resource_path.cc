#include "resource_path.h"

#include <string>

#include "operating_system.h"

namespace sakubun {

std::filesystem::path resource_path(std::string_view relative_path) {
  // Built from UTF-8 code units so that the names reach a file system that names files in
  // UTF-16 intact too.
  const std::u8string name(relative_path.begin(), relative_path.end());
  return os::current_directory() / std::filesystem::path(name);
}

}  // namespace sakubun
