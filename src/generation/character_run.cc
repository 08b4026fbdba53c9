#include "character_run.h"

#include <algorithm>

namespace sakubun {
namespace {

// The first byte of a code point's UTF-8.
unsigned char first_utf8_byte(char32_t c) {
  if (c < 0x80) return static_cast<unsigned char>(c);
  if (c < 0x800) return static_cast<unsigned char>(0xC0 | c >> 6);
  if (c < 0x10000) return static_cast<unsigned char>(0xE0 | c >> 12);
  return static_cast<unsigned char>(0xF0 | c >> 18);
}

// The code point at `at` of valid UTF-8 and where the next one starts; `at` itself when the
// bytes end too soon or a continuation byte stands there.
std::pair<char32_t, std::size_t> decode_at(const unsigned char* bytes, std::size_t size,
                                           std::size_t at) {
  const unsigned char lead = bytes[at];
  if (lead < 0x80) return {lead, at + 1};
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || size - at < length) return {0, at};
  char32_t c = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) c = c << 6 | (bytes[at + k] & 0x3F);
  return {c, at + length};
}

}  // namespace

character_run::character_run(const character_ranges& members, std::size_t length)
    : ranges_(members.ranges()), length_(length) {
  for (const auto& [low, high] : ranges_) {
    // Every first byte between those of the range's ends starts some member.
    for (unsigned byte = first_utf8_byte(low); byte <= first_utf8_byte(high); ++byte) {
      first_bytes_[byte] = true;
    }
  }
  first_byte_ranges_ = byte_ranges::of(first_bytes_);
}

bool character_run::starts_at(const unsigned char* bytes, std::size_t size, std::size_t at,
                              std::size_t& end) const {
  std::size_t count = 0;
  end = at;
  while (end < size) {
    const auto [c, next] = decode_at(bytes, size, end);
    if (next == end) break;
    // Few ranges: a look at each is as quick as a binary search.
    const bool member = std::any_of(ranges_.begin(), ranges_.end(), [c = c](const auto& r) {
      return r.first <= c && c <= r.second;
    });
    if (!member) break;
    end = next;
    if (++count == length_) return true;
  }
  end = std::max(end, at + 1);
  return false;
}

bool character_run::occurs_in(std::string_view text) const {
  if (length_ == 0) return true;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  bool found = false;
  std::size_t resume = 0;  // the members of the last run looked at end here
  auto visit = [&](std::size_t at) {
    if (at < resume) return true;
    found = starts_at(bytes, size, at, resume);
    return !found;
  };
  if (first_byte_ranges_) {
    first_byte_ranges_->for_each(bytes, size, visit);
  } else {
    for (std::size_t at = 0; at < size && (!first_bytes_[bytes[at]] || visit(at)); ++at) {
    }
  }
  return found;
}

}  // namespace sakubun
