#include "text_store.h"

#include <cstring>

namespace sakubun {
namespace {

constexpr std::size_t block_size = std::size_t{1} << 20;

// std::make_unique_for_overwrite, which the WebAssembly build's library lacks: the bytes are
// written before they are read.
std::unique_ptr<char[]> uninitialized_block(std::size_t size) {
  return std::unique_ptr<char[]>(new char[size]);
}

}  // namespace

text_store::text_store(text_store&& other) noexcept
    : blocks_(std::move(other.blocks_)), free_(other.free_), room_(other.room_) {
  // The blocks went along: the store left behind starts afresh.
  other.free_ = nullptr;
  other.room_ = 0;
}

text_store& text_store::operator=(text_store&& other) noexcept {
  blocks_ = std::move(other.blocks_);
  free_ = other.free_;
  room_ = other.room_;
  other.free_ = nullptr;
  other.room_ = 0;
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
    blocks_.push_back(uninitialized_block(block_size));
    free_ = blocks_.back().get();
    room_ = block_size;
  }
  std::memcpy(free_, text.data(), text.size());
  const std::string_view kept(free_, text.size());
  free_ += text.size();
  room_ -= text.size();
  return kept;
}

}  // namespace sakubun
