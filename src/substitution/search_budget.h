// Bounds the work of applying one key to one text. PCRE2 limits each search, but a key can
// also need one long search per match (a*b|a on a long line of a: quadratic), which no single
// search's limit catches; the budget stops that within seconds instead of hours.
//
// The budget counts work, never time: the bytes each search was let see and the steps of
// the searches that needed many. So the same key and text end the same way, in a text or in
// the same fault, on a fast machine and a slow one, idle or busy.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sakubun {

struct search_limits {
  /// Backtracking steps one PCRE2 search may take (PCRE2's own default is ten million).
  std::uint32_t match_steps = 100'000'000;
  /// Work all searches of one key over one text may do: a base, and more for longer texts,
  /// far beyond what a linear search needs. A unit is a byte a search was let see, or a
  /// backtracking step; either is a nanosecond or a few on this kind of machine, so the
  /// base stops a runaway key within seconds.
  std::uint64_t base_work = std::uint64_t{3} << 30;
  std::uint64_t work_per_byte = 1024;
  /// Texts from a search's start to their end no longer than this are searched whole; a
  /// search of a longer one sees a window, which grows while the search needs more.
  std::size_t whole_text_bytes = std::size_t{32} << 10;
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
  search_budget(std::size_t text_size, const search_limits& limits);

  /// Takes `work` units; returns false once the searches have done more than allowed.
  [[nodiscard]] bool spend(std::uint64_t work) {
    if (work > left_) {
      left_ = 0;
      return false;
    }
    left_ -= work;
    return true;
  }

  [[nodiscard]] std::uint64_t allowed() const { return allowed_; }

  /// The bytes past its start the next search of a long text is let see at first: twice
  /// what the last match took from its search's start, so that keys whose matches stand
  /// close together pay for little more than what they pass over.
  [[nodiscard]] std::size_t next_window() const { return window_; }
  void matched_after(std::size_t distance);
  void found_nothing_in(std::size_t window);

  static constexpr std::size_t smallest_window = 64;
  static constexpr std::size_t largest_first_window = std::size_t{1} << 20;

 private:
  std::uint64_t allowed_;
  std::uint64_t left_;
  std::size_t window_ = 4096;
};

}  // namespace sakubun
