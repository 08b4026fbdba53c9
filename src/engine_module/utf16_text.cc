#include "utf16_text.h"

#include <cstdint>
#include <cstring>

namespace sakubun::web {
namespace {

constexpr char16_t replacement = u'\uFFFD';

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

std::size_t utf16_length(std::string_view text) {
  std::size_t units = 0;
  for (const char byte : text) {
    const auto c = static_cast<unsigned char>(byte);
    if (!is_continuation(c)) ++units;
    if (c >= 0xF0) ++units;
  }
  return units;
}

void append_utf16(std::u16string& out, std::string_view text) {
  const auto* const data = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  const std::size_t first = out.size();
  out.resize(first + utf16_length(text));
  char16_t* to = out.data() + first;
  std::size_t at = 0;
  while (at < size) {
    // Runs of ASCII, eight bytes at a time: the frame's markup, digits and Latin text.
    std::uint64_t word;
    if (size - at >= 8 && (std::memcpy(&word, data + at, 8), (word & 0x8080808080808080u) == 0)) {
      for (int i = 0; i < 8; ++i) *to++ = data[at + i];
      at += 8;
      continue;
    }
    const unsigned char lead = data[at++];
    if (lead < 0x80) {
      *to++ = lead;
      continue;
    }
    if (is_continuation(lead)) continue;  // a stray one: utf16_length counts no unit for it
    const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    char32_t code = lead & (0x7F >> length);
    int taken = 1;
    for (; taken < length && at < size && is_continuation(data[at]); ++taken, ++at) {
      code = code << 6 | (data[at] & 0x3F);
    }
    // Malformed: too short, an overlong form, a surrogate or beyond U+10FFFF. Continuation
    // bytes after it count for nothing, as in utf16_length.
    const char32_t lowest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    const bool valid = taken == length && code >= lowest && code <= 0x10FFFF &&
                       (code < 0xD800 || code > 0xDFFF) && lead < 0xF8;
    if (length == 4) {
      if (valid) {
        code -= 0x10000;
        *to++ = static_cast<char16_t>(0xD800 + (code >> 10));
        *to++ = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
      } else {
        *to++ = replacement;
        *to++ = replacement;
      }
    } else {
      *to++ = valid ? static_cast<char16_t>(code) : replacement;
    }
  }
}

}  // namespace sakubun::web
