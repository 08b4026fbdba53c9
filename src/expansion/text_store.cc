#include "text_store.h"

#include <algorithm>
#include <cstring>

namespace sakubun {
namespace {

// Blocks start small (first_block_size) and double up to this: the tables of a page's
// composition, made anew for each of a hundred compositions, hold a few hundred bytes, and a
// megabyte for each cost more than their work (under AddressSanitizer, a hundred times more).
constexpr std::size_t block_size = std::size_t{1} << 20;

// std::make_unique_for_overwrite, which the WebAssembly build's library lacks: the bytes are
// written before they are read.
std::unique_ptr<char[]> uninitialized_block(std::size_t size) {
  return std::unique_ptr<char[]>(new char[size]);
}

}  // namespace

text_store::text_store(text_store&& other) noexcept
    : blocks_(std::move(other.blocks_)),
      free_(other.free_),
      room_(other.room_),
      next_block_size_(other.next_block_size_) {
  // The blocks went along: the store left behind starts afresh.
  other.free_ = nullptr;
  other.room_ = 0;
  other.next_block_size_ = first_block_size;
}

text_store& text_store::operator=(text_store&& other) noexcept {
  blocks_ = std::move(other.blocks_);
  free_ = other.free_;
  room_ = other.room_;
  next_block_size_ = other.next_block_size_;
  other.free_ = nullptr;
  other.room_ = 0;
  other.next_block_size_ = first_block_size;
  return *this;
}

std::string_view text_store::keep(std::string_view text) {
  if (text.empty()) return {};
  if (text.size() > block_size / 4) {
    // A large text gets a block of its own, which leaves the current block as it is.
    blocks_.push_back(uninitialized_block(text.size()));
    std::memcpy(blocks_.back().get(), text.data(), text.size());
    return {blocks_.back().get(), text.size()};
  }
  if (text.size() > room_) {
    while (next_block_size_ < text.size()) next_block_size_ *= 2;
    blocks_.push_back(uninitialized_block(next_block_size_));
    free_ = blocks_.back().get();
    room_ = next_block_size_;
    next_block_size_ = std::min(block_size, 2 * next_block_size_);
  }
  std::memcpy(free_, text.data(), text.size());
  const std::string_view kept(free_, text.size());
  free_ += text.size();
  room_ -= text.size();
  return kept;
}

}  // namespace sakubun
