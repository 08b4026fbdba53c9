#include "search_budget.h"

#include <algorithm>

namespace sakubun {

search_budget::search_budget(std::size_t text_size, const search_limits& limits)
    : allowed_(limits.base_time + limits.time_per_byte * static_cast<double>(text_size)),
      start_(clock::now()),
      last_check_(start_) {}

bool search_budget::check() {
  const clock::time_point now = clock::now();
  if (now - start_ > allowed_) return false;
  // Quick searches (most texts, most keys) soon leave the clock alone for thousands of
  // searches; slow ones keep it close.
  if (now - last_check_ < std::chrono::milliseconds(10)) {
    interval_ = std::min<std::uint64_t>(interval_ * 2, 1 << 16);
  } else {
    interval_ = std::max<std::uint64_t>(interval_ / 2, 1);
  }
  last_check_ = now;
  next_check_ = searches_ + interval_;
  return true;
}

}  // namespace sakubun
