// Keeps texts for the rest of a run in a few large blocks, so that a million short texts
// cost their bytes rather than an allocation each.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace sakubun {

class text_store {
 public:
  text_store() = default;
  text_store(text_store&& other) noexcept;
  text_store& operator=(text_store&& other) noexcept;

  /// A copy of `text` that stays where it is as long as the store lives.
  [[nodiscard]] std::string_view keep(std::string_view text);

 private:
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_ = nullptr;  ///< where the next text goes in the current block
  std::size_t room_ = 0;  ///< bytes left there
  static constexpr std::size_t first_block_size = std::size_t{1} << 12;
  std::size_t next_block_size_ = first_block_size;
};

}  // namespace sakubun
