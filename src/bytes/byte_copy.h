// Copies bytes as memmove does, quickly for the short copies that a run makes by the million
// (a line into a batch, a line ending after it).
#pragma once

#include <cstddef>

namespace sakubun {

/// Copies `count` bytes from `from` to `to`, which may overlap, and returns `to`.
///
/// The Windows program takes this for its memcpy and memmove (c_runtime_copies_windows.cc):
/// the C runtime it would get otherwise, msvcrt and Wine's version of it, spends as long
/// setting up each copy as on dozens of bytes of it.
void* copy_bytes(void* to, const void* from, std::size_t count) noexcept;

}  // namespace sakubun
