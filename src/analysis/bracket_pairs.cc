#include "bracket_pairs.h"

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

// The pair whose opening bracket starts `key`.
[[nodiscard]] std::size_t opening_pair(std::string_view key) {
  for (std::size_t i = 0; i < japanese_pairs.size(); ++i) {
    if (key.starts_with(japanese_pairs[i].open)) return i;
  }
  return no_pair;
}

// The pair whose closing bracket ends `key`.
[[nodiscard]] std::size_t closing_pair(std::string_view key) {
  for (std::size_t i = 0; i < japanese_pairs.size(); ++i) {
    if (key.ends_with(japanese_pairs[i].close)) return i;
  }
  return no_pair;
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

std::optional<bracket_slip> bracket_habits::find_slip(std::string_view key) const {
  const std::size_t open = opening_pair(key);
  const std::size_t close = closing_pair(key);
  if (open == no_pair) return std::nullopt;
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
  return bracket_slip{bracket_slip::kind::missing_close, key.size(), {}, opened.close,
                      opened.open};
}

}  // namespace sakubun
