// tests/messages/sample.po compiled in both byte orders (see CMakeLists.txt).
#pragma once

#include <span>

namespace sakubun::testing {

[[nodiscard]] std::span<const unsigned char> sample_catalog_little_endian() noexcept;
[[nodiscard]] std::span<const unsigned char> sample_catalog_big_endian() noexcept;

}  // namespace sakubun::testing
