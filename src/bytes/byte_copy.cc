#include "byte_copy.h"

#include <cstdint>

#include "simd.h"

// Nothing here may become a call to memcpy or memmove: on Windows they are copy_bytes
// itself. The build keeps the compiler from turning the loops into such calls, and the
// fixed-size copies below are single loads and stores.

namespace sakubun {
namespace {

using byte = unsigned char;

#if SAKUBUN_SSE2

__m128i load(const byte* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
void store(byte* at, __m128i bytes) { _mm_storeu_si128(reinterpret_cast<__m128i*>(at), bytes); }

// From one to two words' worth: two words, loaded before either is stored, and overlapping
// each other as the length calls for. Overlap of source and target does no harm either.
template <typename word>
void copy_two_words(byte* to, const byte* from, std::size_t count) {
  word head;
  word tail;
  __builtin_memcpy(&head, from, sizeof(word));
  __builtin_memcpy(&tail, from + count - sizeof(word), sizeof(word));
  __builtin_memcpy(to, &head, sizeof(word));
  __builtin_memcpy(to + count - sizeof(word), &tail, sizeof(word));
}

// Up to 32 bytes.
void copy_short(byte* to, const byte* from, std::size_t count) {
  if (count >= 16) {
    copy_two_words<__m128i>(to, from, count);
  } else if (count >= 8) {
    copy_two_words<std::uint64_t>(to, from, count);
  } else if (count >= 4) {
    copy_two_words<std::uint32_t>(to, from, count);
  } else if (count > 0) {
    const byte first = from[0];
    const byte middle = from[count / 2];
    const byte last = from[count - 1];
    to[0] = first;
    to[count / 2] = middle;
    to[count - 1] = last;
  }
}

// More than 32 bytes, sixteen at a time in the direction that never reads a byte after it
// has been overwritten: upwards when the target lies below the source (or apart from it),
// downwards when above. The block at the far end is loaded first and stored last, so that
// the blocks need not fit the length.
void copy_long(byte* to, const byte* from, std::size_t count) {
  if (reinterpret_cast<std::uintptr_t>(to) - reinterpret_cast<std::uintptr_t>(from) >= count) {
    const __m128i last = load(from + count - 16);
    std::size_t at = 0;
    for (; count - at > 16; at += 16) store(to + at, load(from + at));
    store(to + count - 16, last);
  } else {
    const __m128i first = load(from);
    std::size_t end = count;
    for (; end > 16; end -= 16) store(to + end - 16, load(from + end - 16));
    store(to, first);
  }
}

#else

void copy_short(byte* to, const byte* from, std::size_t count) {
  if (reinterpret_cast<std::uintptr_t>(to) - reinterpret_cast<std::uintptr_t>(from) >= count) {
    for (std::size_t at = 0; at < count; ++at) to[at] = from[at];
  } else {
    for (std::size_t at = count; at > 0; --at) to[at - 1] = from[at - 1];
  }
}

void copy_long(byte* to, const byte* from, std::size_t count) { copy_short(to, from, count); }

#endif

}  // namespace

void* copy_bytes(void* to, const void* from, std::size_t count) noexcept {
  auto* const target = static_cast<byte*>(to);
  const auto* const source = static_cast<const byte*>(from);
  if (count <= 32) {
    copy_short(target, source, count);
  } else {
    copy_long(target, source, count);
  }
  return to;
}

}  // namespace sakubun
