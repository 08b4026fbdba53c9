/*
 * Turns a text's size into a work allowance, and steers the next search's first window by the last
 * outcome.
 */
#include "search_budget.h"

#include <algorithm>

namespace sakubun {

search_budget::search_budget(std::size_t text_size, const search_limits& limits) {
  std::uint64_t for_size = 0;
  if (__builtin_mul_overflow(std::uint64_t{text_size}, limits.work_per_byte, &for_size) ||
      __builtin_add_overflow(limits.base_work, for_size, &allowed_)) {
    // Wrapping round instead could leave a huge text hardly any work.
    allowed_ = UINT64_MAX;
  }
  left_ = allowed_;
}

void search_budget::matched_after(std::size_t distance) {
  // A distance of 10 gives 64, not 20.
  window_ = std::clamp(2 * distance, smallest_window, largest_first_window);
}

void search_budget::found_nothing_in(std::size_t window) {
  window_ = std::min(2 * window, largest_first_window);
}

}  // namespace sakubun
