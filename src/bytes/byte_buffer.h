// The bytes of a file, in memory that is not cleared before they are read into it: a
// std::string would write zeros over a book-sized frame first, which is a whole pass over it
// (and on a fresh buffer, the pass that takes every page fault) for nothing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <utility>

namespace sakubun {

namespace byte_buffer_detail {
// Gives the room back: to the heap with the alignment it was taken with, or to whoever lent
// it (a view of a file the system maps, say).
struct release {
  std::align_val_t alignment{alignof(std::max_align_t)};
  void (*give_back)(char* bytes, void* lender) = nullptr;
  void* lender = nullptr;
  void operator()(char* bytes) const noexcept {
    if (give_back != nullptr) {
      give_back(bytes, lender);
    } else {
      ::operator delete[](bytes, alignment);
    }
  }
};
}  // namespace byte_buffer_detail

class byte_buffer {
  using release = byte_buffer_detail::release;
  using storage = std::unique_ptr<char[], release>;

 public:
  byte_buffer() = default;
  /// A copy of `bytes`.
  explicit byte_buffer(std::string_view bytes) {
    reserve(bytes.size());
    if (!bytes.empty()) std::memcpy(storage_.get(), bytes.data(), bytes.size());
    size_ = bytes.size();
  }

  /// Holds `size` bytes at `bytes` that something else lent, writable, and gives them back
  /// with `give_back(bytes, lender)` when done with them. Growing moves the bytes to the
  /// heap and gives the loan back at once.
  static byte_buffer borrow(char* bytes, std::size_t size, void (*give_back)(char*, void*),
                            void* lender) {
    byte_buffer borrowed;
    borrowed.storage_ = storage(bytes, release{.give_back = give_back, .lender = lender});
    borrowed.size_ = borrowed.capacity_ = size;
    return borrowed;
  }

  byte_buffer(byte_buffer&& other) noexcept
      : storage_(std::move(other.storage_)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  byte_buffer& operator=(byte_buffer&& other) noexcept {
    storage_ = std::move(other.storage_);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    return *this;
  }
  byte_buffer(const byte_buffer&) = delete;
  byte_buffer& operator=(const byte_buffer&) = delete;
  ~byte_buffer() = default;

  [[nodiscard]] char* data() noexcept { return storage_.get(); }
  [[nodiscard]] const char* data() const noexcept { return storage_.get(); }
  [[nodiscard]] std::size_t size() const noexcept { return size_; }
  [[nodiscard]] bool empty() const noexcept { return size_ == 0; }
  [[nodiscard]] std::size_t capacity() const noexcept { return capacity_; }
  [[nodiscard]] std::string_view view() const noexcept { return {storage_.get(), size_}; }
  operator std::string_view() const noexcept { return view(); }  // NOLINT: a view, as a string

  /// Room for at least `capacity` bytes; the contents stay, the room after them is not set.
  /// The room starts at a multiple of `alignment`, a power of two; a buffer that grows keeps
  /// the largest alignment it was ever given.
  void reserve(std::size_t capacity, std::size_t alignment = alignof(std::max_align_t)) {
    const auto current = static_cast<std::size_t>(storage_.get_deleter().alignment);
    if (capacity <= capacity_ && alignment <= current) return;
    capacity = std::max(capacity, capacity_);
    alignment = std::max(alignment, current);
    const std::align_val_t aligned{alignment};
    // operator new, not make_unique: the bytes are left unset, which is the point.
    storage larger(static_cast<char*>(::operator new[](capacity, aligned)), release{aligned});
    if (size_ != 0) std::memcpy(larger.get(), storage_.get(), size_);
    storage_ = std::move(larger);
    capacity_ = capacity;
  }

  /// Makes the first `size` bytes of the room the contents, after they have been written
  /// through data(). `size` must be within capacity().
  void resize_within(std::size_t size) noexcept { size_ = std::min(size, capacity_); }

 private:
  storage storage_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace sakubun
