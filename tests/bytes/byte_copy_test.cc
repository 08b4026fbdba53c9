#include "byte_copy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sakubun {
namespace {

// Every length up to past the short copies, and a few long ones, between places that lie
// apart or overlap by every amount either way: the result must be what copying through a
// separate buffer gives, with the bytes around the target untouched.
TEST(copy_bytes, copies_as_memmove_does_at_every_length_and_overlap) {
  std::vector<std::size_t> lengths;
  for (std::size_t length = 0; length <= 80; ++length) lengths.push_back(length);
  for (const std::size_t length : {95, 96, 97, 255, 256, 1000, 4097}) lengths.push_back(length);
  std::string area(9000, '\0');
  for (std::size_t i = 0; i < area.size(); ++i) area[i] = static_cast<char>(i * 131 + i / 251);
  const std::size_t source = 1000;
  for (const std::size_t length : lengths) {
    for (int shift = -40; shift <= 40; ++shift) {
      for (const int apart : {0, 2000}) {
        const std::size_t target = source + static_cast<std::size_t>(shift + apart);
        std::string expected = area;
        const std::string moved = area.substr(source, length);
        expected.replace(target, length, moved);
        std::string actual = area;
        void* returned = copy_bytes(actual.data() + target, actual.data() + source, length);
        if (actual != expected || returned != actual.data() + target) {
          ADD_FAILURE() << length << " bytes to " << shift + apart << " from their place";
          return;
        }
      }
    }
  }
}

}  // namespace
}  // namespace sakubun
