#include "byte_search.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "simd.h"

namespace sakubun {

// Where `byte` first stands in `text` from `from` on, or npos. On Windows our own search:
// the C runtime that Windows programs get under Wine looks at a byte at a time. Elsewhere
// the C library's own search is the faster one. (The tests of find_line_feed hold both to a
// search a byte at a time.)
#if defined(_WIN32) && SAKUBUN_SSE2
std::size_t find_byte(std::string_view text, std::size_t from, char byte) {
  const char* const data = text.data();
  const std::size_t size = text.size();
  if (from >= size) return std::string_view::npos;
  const __m128i wanted = _mm_set1_epi8(byte);
  auto matches = [&](std::size_t at) {
    return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at)), wanted);
  };
  auto bits = [](__m128i found) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(found)));
  };
  std::size_t at = from;
  // Sixty-four bytes at a time, with one test for all of them: the byte is rare.
  for (; size - at >= 64; at += 64) {
    const __m128i a = matches(at);
    const __m128i b = matches(at + 16);
    const __m128i c = matches(at + 32);
    const __m128i d = matches(at + 48);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) == 0) continue;
    return at + static_cast<std::size_t>(
                    std::countr_zero(bits(a) | bits(b) << 16 | bits(c) << 32 | bits(d) << 48));
  }
  for (; size - at >= 16; at += 16) {
    if (const std::uint64_t found = bits(matches(at)); found != 0) {
      return at + static_cast<std::size_t>(std::countr_zero(found));
    }
  }
  for (; at < size; ++at) {
    if (data[at] == byte) return at;
  }
  return std::string_view::npos;
}
#else
std::size_t find_byte(std::string_view text, std::size_t from, char byte) {
  return text.find(byte, from);
}
#endif

std::size_t find_text_bytewise(std::string_view text, std::string_view needle, std::size_t from) {
  // Look for the needle's last byte first: in UTF-8 that is the byte that varies most,
  // where a first byte such as E3 would stop at almost every Japanese character.
  const std::size_t n = needle.size();
  const char last = needle.back();
  for (std::size_t i = from + n - 1; i < text.size();) {
    const void* hit = std::memchr(text.data() + i, last, text.size() - i);
    if (hit == nullptr) return std::string_view::npos;
    i = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
    if (n == 1 || std::memcmp(text.data() + i - (n - 1), needle.data(), n - 1) == 0) {
      return i - (n - 1);
    }
    ++i;
  }
  return std::string_view::npos;
}

#if SAKUBUN_SSE2
namespace {

// Whether `size` bytes at a and b are the same: the few bytes inside a Japanese word cost
// less compared here than in a call to memcmp.
inline bool same_bytes(const char* a, const char* b, std::size_t size) {
  if (size >= 4 && size <= 8) {
    std::uint32_t a_front = 0, b_front = 0, a_back = 0, b_back = 0;
    std::memcpy(&a_front, a, 4);
    std::memcpy(&b_front, b, 4);
    std::memcpy(&a_back, a + size - 4, 4);
    std::memcpy(&b_back, b + size - 4, 4);
    return ((a_front ^ b_front) | (a_back ^ b_back)) == 0;
  }
  if (size < 4) {
    for (std::size_t i = 0; i < size; ++i) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }
  return std::memcmp(a, b, size) == 0;
}

// The sixteen places from `base` on in `data` whose first, second and last bytes agree with
// those of a needle of `size` bytes (two or more), as bits. The second byte tells a
// three-byte needle, a single Japanese character, wholly: its places need no other look.
class agreeing_places {
 public:
  explicit agreeing_places(std::string_view needle)
      : size_(needle.size()),
        first_(_mm_set1_epi8(needle[0])),
        second_(_mm_set1_epi8(needle[1])),
        last_(_mm_set1_epi8(needle[size_ - 1])) {}

  [[nodiscard]] unsigned at(const char* data, std::size_t base) const {
    auto load = [&](std::size_t offset) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + base + offset));
    };
    const __m128i both =
        _mm_and_si128(_mm_cmpeq_epi8(load(0), first_), _mm_cmpeq_epi8(load(size_ - 1), last_));
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(both, _mm_cmpeq_epi8(load(1), second_))));
  }

  // Whether the needle stands at `place`, one of the places above.
  [[nodiscard]] bool holds(const char* data, std::size_t place, std::string_view needle) const {
    return size_ <= 3 || same_bytes(data + place + 2, needle.data() + 2, size_ - 3);
  }

 private:
  std::size_t size_;
  __m128i first_, second_, last_;
};

}  // namespace

std::size_t find_text(std::string_view text, std::string_view needle, std::size_t from) {
  const std::size_t n = needle.size();
  const std::size_t size = text.size();
  if (n == 1) return find_byte(text, from, needle[0]);
  if (from >= size || size - from < n) return std::string_view::npos;
  // A text too short for sixteen places is searched a byte at a time.
  if (size - from < n - 1 + 16) return find_text_bytewise(text, needle, from);
  const char* const data = text.data();
  const agreeing_places agreeing(needle);
  // Those that hold the needle among places that agree.
  auto first_holding = [&](std::size_t base, unsigned places) {
    for (; places != 0; places &= places - 1) {
      const std::size_t place = base + static_cast<std::size_t>(std::countr_zero(places));
      if (agreeing.holds(data, place, needle)) return place;
    }
    return std::string_view::npos;
  };
  std::size_t at = from;
  // Thirty-two places at a time while none agree, which is most of a text.
  for (; size - at >= n - 1 + 32; at += 32) {
    const unsigned low = agreeing.at(data, at);
    const unsigned high = agreeing.at(data, at + 16);
    if ((low | high) == 0) continue;
    if (const std::size_t place = first_holding(at, low); place != std::string_view::npos) {
      return place;
    }
    if (const std::size_t place = first_holding(at + 16, high); place != std::string_view::npos) {
      return place;
    }
  }
  for (; size - at >= n - 1 + 16; at += 16) {
    if (const std::size_t place = first_holding(at, agreeing.at(data, at));
        place != std::string_view::npos) {
      return place;
    }
  }
  if (at + n - 1 == size) return std::string_view::npos;
  // The last sixteen places, less those seen already.
  const std::size_t base = size - (n - 1) - 16;
  return first_holding(base, agreeing.at(data, base) & (~0u << (at - base)));
}

text_places::text_places(std::string_view text, std::string_view needle) noexcept
    : text_(text), needle_(needle) {}

std::size_t text_places::next() noexcept {
  const std::size_t n = needle_.size();
  const std::size_t size = text_.size();
  // One byte, or a text too short for sixteen places: as find_text does.
  if (n == 1 || size < n - 1 + 16) {
    if (from_ > size) return std::string_view::npos;
    const std::size_t place = find_text(text_, needle_, from_);
    from_ = place == std::string_view::npos ? size + 1 : place + n;
    return place;
  }
  const char* const data = text_.data();
  const agreeing_places agreeing(needle_);
  const std::size_t last_block = size - (n - 1) - 16;  // the last block that fits
  for (;;) {
    // Places before from_ lie inside the place found last.
    unsigned places = agreeing_;
    if (from_ > block_) places &= from_ - block_ >= 32 ? 0u : ~0u << (from_ - block_);
    for (; places != 0; places &= places - 1) {
      const std::size_t place = block_ + static_cast<std::size_t>(std::countr_zero(places));
      if (agreeing.holds(data, place, needle_)) {
        agreeing_ = places & (places - 1);
        from_ = place + n;
        return place;
      }
    }
    agreeing_ = 0;
    if (next_block_ > last_block + 16 - 1) return std::string_view::npos;
    const std::size_t start = std::max(next_block_, from_);
    if (start > last_block + 16 - 1) {
      next_block_ = start;
      return std::string_view::npos;
    }
    // Blocks until one agrees somewhere, thirty-two places at a time while none do; the last
    // block overlaps the one before it. Kept in locals, which the text's bytes cannot alias.
    std::size_t block = std::min(start, last_block);
    unsigned found = agreeing.at(data, block) & (~0u << (start - block));
    std::size_t next = block + 16;
    if (found == 0) {
      for (; next + 16 <= last_block; next += 32) {
        const unsigned low = agreeing.at(data, next);
        const unsigned high = agreeing.at(data, next + 16);
        if ((low | high) == 0) continue;
        block = next;
        found = low | high << 16;
        next += 32;
        break;
      }
    }
    for (; found == 0 && next <= last_block; next += 16) {
      block = next;
      found = agreeing.at(data, block);
    }
    block_ = block;
    agreeing_ = found;
    next_block_ = next;
  }
}
#else
std::size_t find_text(std::string_view text, std::string_view needle, std::size_t from) {
  return find_text_bytewise(text, needle, from);
}

text_places::text_places(std::string_view text, std::string_view needle) noexcept
    : text_(text), needle_(needle) {}

std::size_t text_places::next() noexcept {
  if (from_ > text_.size()) return std::string_view::npos;
  const std::size_t place = find_text_bytewise(text_, needle_, from_);
  from_ = place == std::string_view::npos ? text_.size() + 1 : place + needle_.size();
  return place;
}
#endif

std::size_t find_last_line_feed(std::string_view text, std::size_t before) {
  before = std::min(before, text.size());
  constexpr std::uint64_t ones = 0x0101010101010101;
  constexpr std::uint64_t highs = 0x8080808080808080;
  while (before >= 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + before - 8, 8);
    // Not zero exactly when a byte of `word` is an LF (a byte of `lf_zero` is zero); the
    // byte loop below then finds the last one within these eight bytes.
    const std::uint64_t lf_zero = word ^ (ones * '\n');
    const std::uint64_t found = (lf_zero - ones) & ~lf_zero & highs;
    if (found != 0) break;
    before -= 8;
  }
  while (before > 0) {
    if (text[--before] == '\n') return before;
  }
  return std::string_view::npos;
}
}  // namespace sakubun
