#include "byte_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace sakubun {
namespace {

bool starts_at_multiple_of(const byte_buffer& bytes, std::size_t alignment) {
  return reinterpret_cast<std::uintptr_t>(bytes.data()) % alignment == 0;
}

// Growing moves the bytes to new room: what was written must come along, and room taken at
// an alignment must keep it when it grows without being asked again.
TEST(byte_buffer, keeps_its_bytes_and_its_alignment_as_it_grows) {
  constexpr std::size_t huge = std::size_t{2} << 20;
  byte_buffer bytes(std::string_view("first bytes"));
  bytes.reserve(3 * huge, huge);
  EXPECT_TRUE(starts_at_multiple_of(bytes, huge));
  EXPECT_GE(bytes.capacity(), 3 * huge);
  EXPECT_EQ(bytes.view(), "first bytes");

  bytes.data()[bytes.size()] = '!';
  bytes.resize_within(bytes.size() + 1);
  bytes.reserve(5 * huge);
  EXPECT_TRUE(starts_at_multiple_of(bytes, huge));
  EXPECT_GE(bytes.capacity(), 5 * huge);
  EXPECT_EQ(bytes.view(), "first bytes!");

  // A larger alignment alone moves the bytes too, though the room is already large enough.
  bytes.reserve(huge, 2 * huge);
  EXPECT_TRUE(starts_at_multiple_of(bytes, 2 * huge));
  EXPECT_GE(bytes.capacity(), 5 * huge);
  EXPECT_EQ(bytes.view(), "first bytes!");

  byte_buffer moved(std::move(bytes));
  EXPECT_EQ(moved.view(), "first bytes!");
  EXPECT_TRUE(bytes.empty());
}

}  // namespace
}  // namespace sakubun
