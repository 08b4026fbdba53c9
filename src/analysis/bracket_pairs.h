// Keys marked with a pair of Japanese brackets (【花】, 〈題〉), and keys whose pair is broken:
// one bracket typed from another pair, or the closing one left out.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace sakubun {

/// One pair of full-width or Japanese brackets. The ASCII brackets are not among them: in a
/// key they are the pattern's own syntax.
struct bracket_pair {
  std::string_view open;
  std::string_view close;
};

/// How a key's brackets fail to pair up, and where.
struct bracket_slip {
  enum class kind {
    wrong_close,    ///< opens with a pair's bracket, ends with another pair's closing one
    wrong_open,     ///< ends with a pair's closing bracket, opens with another pair's one
    missing_close,  ///< opens with a pair's bracket and never closes it
  };
  kind what = kind::wrong_close;
  std::size_t offset = 0;      ///< byte offset in the key of the bracket at fault (or its end)
  std::string_view written;    ///< the bracket at fault, as written; empty when missing
  std::string_view expected;   ///< the bracket the writer's other keys have there
  std::string_view other_end;  ///< the key's other bracket, which is taken to be right
};

/// Which pairs the keys of the files use, as the writer's habit to measure a key against.
class bracket_habits {
 public:
  /// Counts, for each pair, the keys that are enclosed by it: they start with its opening
  /// bracket and end with its closing one.
  explicit bracket_habits(std::span<const std::string_view> keys);

  /// The habits of these keys and of `other`'s together.
  [[nodiscard]] bracket_habits with(const bracket_habits& other) const;

  /// The broken pair in `key`, if the key starts or ends with a bracket whose pair other keys
  /// use properly and the key does not; nothing for a key that pairs up or uses no pair that
  /// others use.
  [[nodiscard]] std::optional<bracket_slip> find_slip(std::string_view key) const;

  /// As above; where these habits find no slip, those of `otherwise`.
  [[nodiscard]] std::optional<bracket_slip> find_slip(std::string_view key,
                                                      const bracket_habits& otherwise) const;

 private:
  // Whether a key other than one being checked (which is never enclosed by its pair) uses
  // the pair.
  [[nodiscard]] bool used(std::size_t pair) const { return enclosed_keys_[pair] > 0; }

  // The slip in `key`, which opens with pair `open` and ends with pair `close` (or none),
  // which differ.
  [[nodiscard]] std::optional<bracket_slip> slip_in(std::string_view key, std::size_t open,
                                                    std::size_t close) const;

  std::array<std::size_t, 8> enclosed_keys_{};
};

}  // namespace sakubun
