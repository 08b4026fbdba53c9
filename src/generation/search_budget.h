// Bounds the work of applying one key to one text. PCRE2 limits each search, but a key can
// also need one long search per match (a*b|a on a long line of a: quadratic), which no single
// search's limit catches; the budget stops that within seconds instead of hours.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace sakubun {

struct search_limits {
  /// Backtracking steps one PCRE2 search may take (PCRE2's own default is ten million).
  std::uint32_t match_steps = 100'000'000;
  /// Time all searches of one key over one text may take: a base, and more for longer texts,
  /// far beyond what a linear search needs.
  std::chrono::duration<double> base_time{5.0};
  std::chrono::duration<double> time_per_byte{1e-6};
  /// Bytes that substitution may add to one text: keys whose replacements copy their match
  /// (x:\g<0>\g<0>) double a text with every key, and would take all memory. A text is
  /// built in two buffers at most this much larger than it, so a run stays within its
  /// inputs plus 1 GiB; 128 MiB still lets a 100 MB frame line double.
  std::size_t max_growth = std::size_t{128} << 20;
};

/// The size a text of `size` bytes may grow to when `growth` more are allowed.
[[nodiscard]] constexpr std::size_t grown_size_limit(std::size_t size, std::size_t growth) {
  return growth > SIZE_MAX - size ? SIZE_MAX : size + growth;
}

class search_budget {
 public:
  /// Reads no clock: most keys search a text once or a few times, and for them the clock
  /// would cost more than the searches.
  search_budget(std::size_t text_size, const search_limits& limits)
      : text_size_(text_size), limits_(&limits) {}

  /// Counts one search; returns false once the searches have used up the time allowed.
  /// The first few searches are not timed: each is bounded by PCRE2's step limit, and a key
  /// that needs more of them starts the clock. From then on the clock is read rarely while
  /// searches are quick, often once they are slow.
  [[nodiscard]] bool after_search() {
    if (++searches_ < next_check_) return true;
    return check();
  }

  [[nodiscard]] std::chrono::duration<double> allowed() const {
    return limits_->base_time + limits_->time_per_byte * static_cast<double>(text_size_);
  }

  /// Searches of one key over one text that run before the clock is first read.
  static constexpr std::uint64_t untimed_searches = 16;

 private:
  bool check();

  using clock = std::chrono::steady_clock;
  std::size_t text_size_;
  const search_limits* limits_;
  clock::time_point start_;
  clock::time_point last_check_;
  std::uint64_t searches_ = 0;
  std::uint64_t next_check_ = untimed_searches;
  std::uint64_t interval_ = 1;
  bool started_ = false;
};

}  // namespace sakubun
