/*
 * Derives a work allowance from the text's size and adapts a search window to the distance of
 * recent matches.
 */
#include "search_budget.h"

#include <algorithm>

namespace sakubun {

search_budget::search_budget(std::size_t text_size, const search_limits& limits) {
  const std::uint64_t per_byte = limits.work_per_byte;
  const std::uint64_t size = text_size;
  // Dividing tests for overflow before the product is formed: an allowance beyond 64 bits becomes
  // UINT64_MAX instead of wrapping to a small one.
  allowed_ = per_byte != 0 && size > (UINT64_MAX - limits.base_work) / per_byte
                 ? UINT64_MAX
                 : limits.base_work + size * per_byte;
  left_ = allowed_;
}

void search_budget::matched_after(std::size_t distance) {
  window_ = std::clamp(2 * distance, smallest_window, largest_first_window);
}

void search_budget::found_nothing_in(std::size_t window) {
  window_ = std::min(2 * window, largest_first_window);
}

}  // namespace sakubun
