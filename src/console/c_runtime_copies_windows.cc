// The Windows program's memcpy and memmove, in place of the C runtime's: every copy in the
// program, the standard library's included, comes here. See byte_copy.h for why.
#include <cstddef>

#include "byte_copy.h"

extern "C" void* memcpy(void* to, const void* from, std::size_t count) {
  return sakubun::copy_bytes(to, from, count);
}

extern "C" void* memmove(void* to, const void* from, std::size_t count) {
  return sakubun::copy_bytes(to, from, count);
}
