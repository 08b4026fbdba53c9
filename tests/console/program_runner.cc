// The parts of starting the program that are the same on every platform.
#include "program_runner.h"

#include <fstream>
#include <iterator>

namespace sakubun::testing {

std::string take_contents(const std::filesystem::path& path) {
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::remove(path);
  return bytes;
}

}  // namespace sakubun::testing
