#include "search_budget.h"

#include <algorithm>

namespace sakubun {

bool search_budget::check() {
  const clock::time_point now = clock::now();
  if (!started_) {
    start_ = last_check_ = now;
    started_ = true;
    next_check_ = searches_ + interval_;
    return true;
  }
  if (now - start_ > allowed()) return false;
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
