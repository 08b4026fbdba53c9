#include "character_run.h"

#include <algorithm>
#include <bit>
#include <cstdint>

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

// The pairs of ranges that the first two bytes of the members' UTF-8 make, when no member is
// ASCII and there are few enough.
std::optional<byte_pairs> first_two_bytes(const std::vector<character_ranges::range>& ranges) {
  // For each lead byte, the second bytes (less their top bits) of the members it starts.
  std::array<std::uint64_t, 256> seconds{};
  for (const auto& [low, high] : ranges) {
    if (low < 0x80) return std::nullopt;
    // The second byte changes every code point for two-byte characters, every 64 for three
    // bytes, every 4,096 for four.
    for (char32_t c = low; c <= high;) {
      const char32_t step = c < 0x800 ? 1 : c < 0x10000 ? 64 : 4096;
      const unsigned second = c < 0x800 ? c & 0x3F : c < 0x10000 ? c >> 6 & 0x3F : c >> 12 & 0x3F;
      seconds[first_utf8_byte(c)] |= std::uint64_t{1} << second;
      c = (c / step + 1) * step;
    }
  }
  std::vector<byte_pairs::pair> pairs;
  for (unsigned lead = 0xC0; lead < 256; ++lead) {
    const std::uint64_t set = seconds[lead];
    if (set == 0) continue;
    const int low = std::countr_zero(set);
    const int high = 63 - std::countl_zero(set);
    // A set with a gap would need a pair for each stretch, and a lead byte followed by any
    // second byte is found as well by a search for lead bytes alone: neither is worth it.
    if (std::popcount(set) != high - low + 1 || (low == 0 && high == 63)) return std::nullopt;
    const byte_pairs::range second{static_cast<unsigned char>(0x80 + low),
                                   static_cast<unsigned char>(0x80 + high)};
    if (!pairs.empty() && pairs.back().first.high + 1u == lead &&
        pairs.back().second.low == second.low && pairs.back().second.high == second.high) {
      pairs.back().first.high = static_cast<unsigned char>(lead);
    } else {
      pairs.push_back(
          {{static_cast<unsigned char>(lead), static_cast<unsigned char>(lead)}, second});
    }
  }
  return byte_pairs::of(pairs);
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
  first_byte_pairs_ = first_two_bytes(ranges_);
  const bool three_bytes_each = std::all_of(ranges_.begin(), ranges_.end(), [](const auto& r) {
    return r.first >= 0x800 && r.second <= 0xFFFF;
  });
  if (three_bytes_each && length_ >= 2) stride_ = 3 * length_;
}

bool character_run::occurs_every_stride(const unsigned char* bytes, std::size_t size) const {
  // Whether the character of three bytes at `at` (a first byte, or not) is a member.
  auto member_at = [&](std::size_t at) {
    if (size - at < 3 || (bytes[at] & 0xF0) != 0xE0) return false;
    const char32_t c =
        (bytes[at] & 0x0Fu) << 12 | (bytes[at + 1] & 0x3Fu) << 6 | (bytes[at + 2] & 0x3Fu);
    for (const auto& [low, high] : ranges_) {
      if (low <= c && c <= high) return true;
    }
    return false;
  };
  for (std::size_t look = stride_ - 1; look < size;) {
    // The character that holds this byte: valid UTF-8 has its first byte at most two back.
    std::size_t at = look;
    while (at > 0 && look - at < 3 && (bytes[at] & 0xC0) == 0x80) --at;
    if (!member_at(at)) {
      // No run holds this byte; one that starts after it holds the byte a stride on.
      look += stride_;
      continue;
    }
    // The members in a row around it.
    std::size_t start = at;
    while (start >= 3 && member_at(start - 3)) start -= 3;
    std::size_t end = at + 3;
    while (end < size && member_at(end)) end += 3;
    if (end - start >= stride_) return true;
    // A run that starts after these members holds the byte a stride less one past them.
    look = end + stride_ - 1;
  }
  return false;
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
  if (stride_ != 0) return occurs_every_stride(bytes, size);
  bool found = false;
  std::size_t resume = 0;  // the members of the last run looked at end here
  auto visit = [&](std::size_t at) {
    if (at < resume) return true;
    found = starts_at(bytes, size, at, resume);
    return !found;
  };
  if (first_byte_pairs_) {
    first_byte_pairs_->for_each(bytes, size, visit);
  } else if (first_byte_ranges_) {
    first_byte_ranges_->for_each(bytes, size, visit);
  } else {
    for (std::size_t at = 0; at < size && (!first_bytes_[bytes[at]] || visit(at)); ++at) {
    }
  }
  return found;
}

}  // namespace sakubun
