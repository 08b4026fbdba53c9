#include "bracket_pairs.h"

#include <cstdint>

namespace sakubun {
namespace {

constexpr std::array<bracket_pair, 8> japanese_pairs{{
    {"【", "】"},
    {"〈", "〉"},
    {"《", "》"},
    {"「", "」"},
    {"『", "』"},
    {"［", "］"},
    {"（", "）"},
    {"〔", "〕"},
}};
constexpr std::size_t no_pair = japanese_pairs.size();

// Each of those brackets is three bytes in UTF-8; as a number, the three bytes tell it from
// any other character in one comparison.
constexpr std::uint32_t three_bytes(std::string_view text) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(text[2]));
}

template <typename Bracket>
constexpr std::array<std::uint32_t, japanese_pairs.size()> brackets_as_numbers(Bracket bracket) {
  std::array<std::uint32_t, japanese_pairs.size()> numbers{};
  for (std::size_t i = 0; i < japanese_pairs.size(); ++i) {
    const std::string_view b = bracket(japanese_pairs[i]);
    if (b.size() != 3) throw "every bracket is three bytes";
    numbers[i] = three_bytes(b);
  }
  return numbers;
}

constexpr auto opening_numbers = brackets_as_numbers([](const bracket_pair& p) { return p.open; });
constexpr auto closing_numbers = brackets_as_numbers([](const bracket_pair& p) { return p.close; });

// The pair whose bracket, among `numbers`, is the three bytes of `key` from `at` on.
[[nodiscard]] std::size_t pair_at(std::string_view key, std::size_t at,
                                  const std::array<std::uint32_t, japanese_pairs.size()>& numbers) {
  const std::uint32_t bytes = three_bytes(key.substr(at));
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (numbers[i] == bytes) return i;
  }
  return no_pair;
}

// The pair whose opening bracket starts `key`.
[[nodiscard]] std::size_t opening_pair(std::string_view key) {
  return key.size() < 3 ? no_pair : pair_at(key, 0, opening_numbers);
}

// The pair whose closing bracket ends `key`.
[[nodiscard]] std::size_t closing_pair(std::string_view key) {
  return key.size() < 3 ? no_pair : pair_at(key, key.size() - 3, closing_numbers);
}

// An ASCII "]" or ")" that ends the key without opening one before it: the pattern takes it
// as an ordinary character, so it was most likely typed for the full-width one.
[[nodiscard]] bool ends_with_stray_ascii_close(std::string_view key) {
  return (key.ends_with(']') && key.find('[') == std::string_view::npos) ||
         (key.ends_with(')') && key.find('(') == std::string_view::npos);
}

}  // namespace

bracket_habits::bracket_habits(std::span<const std::string_view> keys) {
  for (const std::string_view key : keys) {
    const std::size_t pair = opening_pair(key);
    if (pair != no_pair && key.size() > japanese_pairs[pair].open.size() &&
        closing_pair(key) == pair) {
      ++enclosed_keys_[pair];
    }
  }
}

bracket_habits bracket_habits::with(const bracket_habits& other) const {
  bracket_habits both = *this;
  for (std::size_t i = 0; i < enclosed_keys_.size(); ++i) {
    both.enclosed_keys_[i] += other.enclosed_keys_[i];
  }
  return both;
}

std::optional<bracket_slip> bracket_habits::find_slip(std::string_view key) const {
  return find_slip(key, *this);
}

std::optional<bracket_slip> bracket_habits::find_slip(std::string_view key,
                                                      const bracket_habits& otherwise) const {
  const std::size_t open = opening_pair(key);
  // A key enclosed by one pair, as nearly every key is, closes its pair.
  if (open == no_pair) return std::nullopt;
  const std::size_t close = closing_pair(key);
  if (open == close) return std::nullopt;
  std::optional<bracket_slip> slip = slip_in(key, open, close);
  if (!slip && &otherwise != this) slip = otherwise.slip_in(key, open, close);
  return slip;
}

std::optional<bracket_slip> bracket_habits::slip_in(std::string_view key, std::size_t open,
                                                    std::size_t close) const {
  const bracket_pair& opened = japanese_pairs[open];
  // A key that closes its pair anywhere (「…」と) is written as meant.
  if (key.find(opened.close, opened.open.size()) != std::string_view::npos) return std::nullopt;
  if (close != no_pair) {
    const bracket_pair& closed = japanese_pairs[close];
    if (used(open)) {
      return bracket_slip{bracket_slip::kind::wrong_close, key.size() - closed.close.size(),
                          closed.close, opened.close, opened.open};
    }
    if (used(close)) {
      return bracket_slip{bracket_slip::kind::wrong_open, 0, opened.open, closed.open,
                          closed.close};
    }
    return std::nullopt;
  }
  if (!used(open)) return std::nullopt;
  if (ends_with_stray_ascii_close(key)) {
    return bracket_slip{bracket_slip::kind::wrong_close, key.size() - 1, key.substr(key.size() - 1),
                        opened.close, opened.open};
  }
  return bracket_slip{bracket_slip::kind::missing_close, key.size(), {}, opened.close, opened.open};
}

}  // namespace sakubun
